#pragma once

#include <QString>

namespace zq::session
{

// Where the client keeps its three settings files and the rules for reading them.
// The files live in the program's folder; when that folder is not writable (an installed
// program), they live in the user's configuration folder instead
// (QStandardPaths::AppConfigLocation). Tests point the folder elsewhere with setBaseDir.
class ClientSettings
{
public:
    static QString baseDir();
    static void setBaseDir(const QString &dir); // empty: back to the automatic choice

    static QString sysConfigPath(); // SysConfig.ini
    static QString loginIniPath();  // System/Login.ini
    static QString systemSetPath(); // System/SystemSet.ini
    static bool ensureSystemFolder();

    // Server host from SysConfig.ini: the value of the first "HostName" line anywhere in the
    // file (any section, any case). Empty when the file or the line is missing.
    static QString readHost();
    // Writes the host where readHost finds it: into the first "HostName" line of the file, or,
    // when there is none, under [hostname] hostname=.
    static bool writeHost(const QString &host);

    // "host" or "host:port" (the port is our addition for non-standard server ports);
    // returns false for a port that is not a number from 1 to 65535.
    static bool splitHostPort(const QString &text, QString *host, quint16 *port, quint16 defaultPort);

    // Last user code entered on a computer (System/Login.ini, section = computer name).
    static QString readLastUserCode(const QString &computerName);
    static bool writeLastUserCode(const QString &computerName, const QString &code);
};

} // namespace zq::session
