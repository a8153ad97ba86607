#pragma once

#include <QCommandLineParser>
#include <QHostAddress>
#include <QString>
#include <QStringList>

namespace zq::serverapp
{

// Everything the server program needs to know before it starts serving.
struct AppSettings {
    QString dataFolder; // absolute path
    QHostAddress bindAddress{QHostAddress::AnyIPv4};
    quint16 port = 211;    // 0 = any free port
    bool demo = false;     // create the demo account set when missing
    bool headless = false; // --headless given
    QString settingsFile;  // the settings file that was read, empty if none

    // Limits of the data service (see docs/protocol.md for what each one does on the wire).
    int maxConnections = 512;             // connections at a time; more are refused
    int frameTimeoutMs = 30000;           // first to last byte of one request frame
    int maxFrameBytes = 64 * 1024 * 1024; // largest request frame
};

// The command line of ZqServer. Values given here override the settings file, which overrides
// the built-in defaults.
class ServerCommandLine
{
public:
    ServerCommandLine();

    // arguments[0] is the program. False with errorText() on unknown options or missing values.
    bool parse(const QStringList &arguments);
    QString errorText() const { return m_parser.errorText(); }
    bool helpRequested() const;
    bool headlessRequested() const;
    QCommandLineParser &parser() { return m_parser; }

    // Reads the settings file (--config, else ZqServer.ini in programDir when present) and applies
    // the command line on top. Relative data folders of the settings file are taken relative to
    // programDir, those of the command line relative to the current folder. False with a clear
    // message in *error when a value is unusable; nothing is started then.
    bool resolve(const QString &programDir, AppSettings *settings, QString *error) const;

    static QString defaultSettingsFileName() { return QStringLiteral("ZqServer.ini"); }

private:
    QCommandLineParser m_parser;
};

// Port text -> port; false unless it is a whole number 0..65535.
bool parsePort(const QString &text, quint16 *port);
// Bind address text -> address; "*" means every interface, IPv4 and IPv6.
bool parseBindAddress(const QString &text, QHostAddress *address);
// Whole number text in [min, max] -> value; false otherwise.
bool parseBoundedInt(const QString &text, int min, int max, int *value);

} // namespace zq::serverapp
