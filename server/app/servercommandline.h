#pragma once

#include "server/app/appsettings.h"

#include <QCommandLineParser>
#include <QHostAddress>
#include <QString>
#include <QStringList>

namespace zq::serverapp
{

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
    // The account number of --reset-sys-password (empty when not given): the program then
    // resets that account set's "SYS" password to a line read from standard input and ends.
    QString resetSysPasswordAccount() const;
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
