/*
 * Defines ZqServer's options and turns them, together with an optional INI file, into AppSettings.
 * resolve() layers three sources in order: built-in defaults, the [server] group of the settings
 * file, then the command line. Each later source overwrites only the values it actually sets. The
 * three integer limits are table-driven: kLimits pairs each settings key with its option, bounds
 * and target member, so the constructor, the file loop and the option loop all read one list. Each
 * value is checked as it is read, and the first bad one ends resolve() with a message naming its
 * source and text.
 */
#include "server/app/servercommandline.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace zq::serverapp
{

namespace
{

// Option names are given without dashes, as QCommandLineParser expects; the user types them as
// --config, --data and so on.
const QString kConfig = QStringLiteral("config");
const QString kData = QStringLiteral("data");
const QString kPort = QStringLiteral("port");
const QString kBind = QStringLiteral("bind");
const QString kDemo = QStringLiteral("demo");
const QString kHeadless = QStringLiteral("headless");
const QString kResetSys = QStringLiteral("reset-sys-password");

// Group and keys read from the settings file; a key is looked up as server/Port and so on inside
// the group.
const QString kGroup = QStringLiteral("server");
const QString kKeyDataFolder = QStringLiteral("DataFolder");
const QString kKeyPort = QStringLiteral("Port");
const QString kKeyBind = QStringLiteral("BindAddress");

// The data service's limits: the same name in the settings file and (spelt with dashes) on the
// command line, each a whole number within sane bounds.
struct Limit {
    const char *key;    // settings file key
    const char *option; // command line option
    int min;
    int max;
    // Member pointer into AppSettings; the loops write through s.*field, so one table entry serves
    // both the file and the command line.
    int AppSettings::*field;
    const char *help;
};

// Example: MaxFrameBytes=1073741825 in the file is rejected, because the bound is 1024*1024*1024 =
// 1073741824.
const Limit kLimits[] = {
    {"MaxConnections", "max-connections", 1, 100000, &AppSettings::maxConnections,
     "Connections served at a time (default 512); one more is answered with an error and closed."},
    {"FrameTimeoutMs", "frame-timeout-ms", 100, 3600000, &AppSettings::frameTimeoutMs,
     "Milliseconds from the first to the last byte of one request frame (default 30000); a peer "
     "that stalls longer is disconnected."},
    {"MaxFrameBytes", "max-frame-bytes", 4096, 1024 * 1024 * 1024, &AppSettings::maxFrameBytes,
     "Largest request frame in bytes (default 67108864 = 64 MiB); a larger one closes the connection."},
};

// A relative path resolves against base and an absolute one stays. cleanPath then folds "..": base
// /opt/zq with "data/../x" gives /opt/zq/x.
QString absoluteFrom(const QString &base, const QString &path)
{
    return QDir::cleanPath(QDir(base).absoluteFilePath(path));
}

} // namespace

bool parsePort(const QString &text, quint16 *port)
{
    bool ok = false;
    // Trimming lets " 211 " parse. "70000" passes toUInt but fails the 65535 bound, and text or
    // signs fail toUInt itself.
    const uint value = text.trimmed().toUInt(&ok);
    if (!ok || value > 65535)
        return false;
    *port = static_cast<quint16>(value);
    return true;
}

bool parseBindAddress(const QString &text, QHostAddress *address)
{
    const QString t = text.trimmed();
    // "*" is the only non-numeric text accepted; it maps to QHostAddress::Any, which covers IPv4
    // and IPv6.
    if (t == QLatin1String("*")) {
        *address = QHostAddress(QHostAddress::Any);
        return true;
    }
    QHostAddress a;
    // setAddress accepts only literal IP addresses, so a host name such as "localhost" is rejected
    // here.
    if (!a.setAddress(t))
        return false;
    *address = a;
    return true;
}

bool parseBoundedInt(const QString &text, int min, int max, int *value)
{
    bool ok = false;
    // Parsing as 64-bit first means a value beyond int range, such as 5000000000, fails the bounds
    // check instead of wrapping. Any value that passes fits in int for the cast.
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < min || v > max)
        return false;
    *value = int(v);
    return true;
}

ServerCommandLine::ServerCommandLine()
{
    m_parser.setApplicationDescription(QStringLiteral(
        "ZqServer: the application server of the suite. Serves the account sets of one data folder "
        "to clients over TCP.\nSettings come from ZqServer.ini beside the program ([server] DataFolder, "
        "Port, BindAddress, MaxConnections, FrameTimeoutMs, MaxFrameBytes); the options below "
        "override them."));
    m_parser.addHelpOption();
    m_parser.addOptions({
        {kConfig, QStringLiteral("Read the settings from <file> instead of ZqServer.ini beside the program."),
         QStringLiteral("file")},
        {kData,
         QStringLiteral("Data folder (default: \"data\" beside the program). A relative path is taken "
                        "relative to the current folder."),
         QStringLiteral("dir")},
        {kPort, QStringLiteral("TCP port (default 211; 0 = any free port)."), QStringLiteral("port")},
        {kBind,
         QStringLiteral("Address to listen on (default 0.0.0.0, every IPv4 interface; \"*\" = every "
                        "interface)."),
         QStringLiteral("address")},
        {kDemo, QStringLiteral("Create the demo account set \"001\" when it is missing.")},
        {kHeadless, QStringLiteral("Run without window or tray icon (also chosen when there is no display "
                                   "or no notification area).")},
        {kResetSys,
         QStringLiteral("Reset the password of SYS in the account set <account> of the data folder to the "
                        "first line read from standard input (an empty line: no password), then end. "
                        "Works while the server runs."),
         QStringLiteral("account")},
    });
    // Each limit becomes a value option with the placeholder "n", taking its help text from the
    // table.
    for (const Limit &l : kLimits)
        m_parser.addOption({QString::fromLatin1(l.option), QString::fromLatin1(l.help), QStringLiteral("n")});
}

bool ServerCommandLine::parse(const QStringList &arguments)
{
    // Stray positional arguments are reported by resolve(), which can say what they were.
    return m_parser.parse(arguments);
}

bool ServerCommandLine::helpRequested() const
{
    return m_parser.isSet(QStringLiteral("help")) || m_parser.isSet(QStringLiteral("help-all"));
}

bool ServerCommandLine::headlessRequested() const
{
    // A password reset runs without window or tray icon even when --headless is absent.
    return m_parser.isSet(kHeadless) || m_parser.isSet(kResetSys);
}

QString ServerCommandLine::resetSysPasswordAccount() const
{
    return m_parser.isSet(kResetSys) ? m_parser.value(kResetSys) : QString();
}

bool ServerCommandLine::resolve(const QString &programDir, AppSettings *settings, QString *error) const
{
    AppSettings s;
    // Default data folder: "data" beside the program. The file or --data may replace it below.
    s.dataFolder = absoluteFrom(programDir, QStringLiteral("data"));

    // Checked before any file is read, so a stray argument is reported even when the settings file
    // is also unusable.
    if (!m_parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument \"%1\" (see --help)")
                     .arg(m_parser.positionalArguments().first());
        return false;
    }

    QString file;
    if (m_parser.isSet(kConfig)) {
        // --config is taken relative to the current folder. DataFolder inside the file is taken
        // relative to the program folder.
        file = QDir::cleanPath(QDir::current().absoluteFilePath(m_parser.value(kConfig)));
        // An explicitly named file must exist. A missing default file just means defaults, as the
        // else branch shows.
        if (!QFileInfo(file).isFile()) {
            *error = QStringLiteral("settings file %1 not found").arg(file);
            return false;
        }
    } else {
        const QString beside = absoluteFrom(programDir, defaultSettingsFileName());
        if (QFileInfo(beside).isFile())
            file = beside;
    }

    if (!file.isEmpty()) {
        QSettings ini(file, QSettings::IniFormat);
        // Status is checked right after construction, before any value is trusted; an unreadable
        // or malformed file stops resolution.
        if (ini.status() != QSettings::NoError) {
            *error = QStringLiteral("settings file %1 cannot be read (%2)")
                         .arg(file, ini.status() == QSettings::FormatError ? QStringLiteral("format error")
                                                                           : QStringLiteral("access error"));
            return false;
        }
        ini.beginGroup(kGroup);
        const QString folder = ini.value(kKeyDataFolder).toString().trimmed();
        if (!folder.isEmpty())
            s.dataFolder = absoluteFrom(programDir, folder);
        // contains() keeps the default when the key is absent. A present but empty "Port=" still
        // reaches parsePort and fails.
        if (ini.contains(kKeyPort) && !parsePort(ini.value(kKeyPort).toString(), &s.port)) {
            *error = QStringLiteral("settings file %1: Port \"%2\" is not a port number (0-65535)")
                         .arg(file, ini.value(kKeyPort).toString());
            return false;
        }
        if (ini.contains(kKeyBind) && !parseBindAddress(ini.value(kKeyBind).toString(), &s.bindAddress)) {
            *error = QStringLiteral("settings file %1: BindAddress \"%2\" is not an IP address")
                         .arg(file, ini.value(kKeyBind).toString());
            return false;
        }
        for (const Limit &l : kLimits) {
            const QString key = QString::fromLatin1(l.key);
            // The parsed value goes straight into the AppSettings member the table entry names.
            if (ini.contains(key) &&
                !parseBoundedInt(ini.value(key).toString(), l.min, l.max, &(s.*l.field))) {
                *error = QStringLiteral("settings file %1: %2 \"%3\" is not a whole number in %4..%5")
                             .arg(file, key, ini.value(key).toString())
                             .arg(l.min)
                             .arg(l.max);
                return false;
            }
        }
        ini.endGroup();
        // Recorded only when a file was actually read; it stays unchanged when no file was found.
        s.settingsFile = file;
    }

    if (m_parser.isSet(kData)) {
        const QString folder = m_parser.value(kData).trimmed();
        // An empty --data is an error, whereas an empty DataFolder in the file is silently
        // ignored.
        if (folder.isEmpty()) {
            *error = QStringLiteral("--data needs a folder");
            return false;
        }
        s.dataFolder = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    }
    if (m_parser.isSet(kPort) && !parsePort(m_parser.value(kPort), &s.port)) {
        *error = QStringLiteral("--port \"%1\" is not a port number (0-65535)").arg(m_parser.value(kPort));
        return false;
    }
    if (m_parser.isSet(kBind) && !parseBindAddress(m_parser.value(kBind), &s.bindAddress)) {
        *error = QStringLiteral("--bind \"%1\" is not an IP address").arg(m_parser.value(kBind));
        return false;
    }
    // The same table as the file loop, so a command line value replaces the file's value for that
    // limit.
    for (const Limit &l : kLimits) {
        const QString option = QString::fromLatin1(l.option);
        if (m_parser.isSet(option) && !parseBoundedInt(m_parser.value(option), l.min, l.max, &(s.*l.field))) {
            *error = QStringLiteral("--%1 \"%2\" is not a whole number in %3..%4")
                         .arg(option, m_parser.value(option))
                         .arg(l.min)
                         .arg(l.max);
            return false;
        }
    }
    // demo and headless come only from the command line; the settings file has no keys for them.
    s.demo = m_parser.isSet(kDemo);
    s.headless = m_parser.isSet(kHeadless);
    *settings = s;
    return true;
}

} // namespace zq::serverapp
