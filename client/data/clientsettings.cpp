/*
 * Decides where the client's ini files live and reads and writes the few values kept in them.
 * baseDir picks the folder once per process: a writable program folder first, otherwise the
 * per-user config folder. A setBaseDir override is checked on every call and wins while it is
 * non-empty. Each path helper builds on baseDir, and the host and user-code helpers open a fresh
 * IniFile per call.
 */
#include "client/data/clientsettings.h"

#include "client/data/inifile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zq::session
{

namespace
{

QString &overrideDir()
{
    // This holds the override set by setBaseDir; an empty value means the automatic choice.
    static QString dir;
    return dir;
}

bool isWritableDir(const QString &dir)
{
    const QFileInfo fi(dir);
    return fi.isDir() && fi.isWritable();
}

} // namespace

QString ClientSettings::baseDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    // The automatic choice is made on the first call only; later permission changes do not move
    // it, and clearing the override returns to this same choice.
    static const QString chosen = [] {
        const QString programDir = QCoreApplication::applicationDirPath();
        if (!programDir.isEmpty() && isWritableDir(programDir))
            return programDir;
        const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        // The config folder is created so that later writes into it can succeed.
        QDir().mkpath(config);
        return config;
    }();
    return chosen;
}

void ClientSettings::setBaseDir(const QString &dir)
{
    overrideDir() = dir;
}

QString ClientSettings::sysConfigPath()
{
    return baseDir() + QStringLiteral("/SysConfig.ini");
}

QString ClientSettings::loginIniPath()
{
    return baseDir() + QStringLiteral("/System/Login.ini");
}

QString ClientSettings::systemSetPath()
{
    return baseDir() + QStringLiteral("/System/SystemSet.ini");
}

bool ClientSettings::ensureSystemFolder()
{
    return QDir().mkpath(baseDir() + QStringLiteral("/System"));
}

QString ClientSettings::readHost()
{
    return IniFile(sysConfigPath()).lookupValue(QStringLiteral("HostName"));
}

bool ClientSettings::writeHost(const QString &host)
{
    // The host line the lookup reads first is the one that changes: a hand-edited file may hold
    // an earlier HostName line in another section, and the typed address must win over it.
    return IniFile(sysConfigPath())
        .writeLookupValue(QStringLiteral("hostname"), host, QStringLiteral("hostname"));
}

bool ClientSettings::splitHostPort(const QString &text, QString *host, quint16 *port, quint16 defaultPort)
{
    const QString t = text.trimmed();
    // "srv:8080" gives srv and 8080, while "srv" and "fe80::1" give the whole text and
    // defaultPort. "srv:0", "srv:70000" and "srv:" return false and leave host and port untouched.
    const int colon = t.lastIndexOf(QLatin1Char(':'));
    // One colon only: a bare IPv6 address has several and carries no port.
    if (colon < 0 || t.indexOf(QLatin1Char(':')) != colon) {
        *host = t;
        *port = defaultPort;
        return true;
    }
    bool ok = false;
    const uint p = t.mid(colon + 1).trimmed().toUInt(&ok);
    if (!ok || p == 0 || p > 65535)
        return false;
    *host = t.left(colon).trimmed();
    *port = quint16(p);
    return true;
}

QString ClientSettings::readLastUserCode(const QString &computerName)
{
    return IniFile(loginIniPath()).readString(computerName, QStringLiteral("uCode"));
}

bool ClientSettings::writeLastUserCode(const QString &computerName, const QString &code)
{
    // The System folder may not exist yet; this result is not checked, and the write's own result
    // reports any failure.
    ensureSystemFolder();
    return IniFile(loginIniPath()).writeString(computerName, QStringLiteral("uCode"), code);
}

} // namespace zq::session
