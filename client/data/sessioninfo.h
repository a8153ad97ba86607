#pragma once

#include <QString>

namespace zq::session
{

// The process-wide session state: filled once during start-up and read by every window.
// It never holds the user's password.
struct SessionInfo {
    QString serverHost;
    quint16 serverPort = 211;
    // The server was given on the command line (--server host:port): the address dialog is
    // skipped and SysConfig.ini is neither read nor written for the host.
    bool hostFromCommandLine = false;
    QString accountNo;
    QString accountName;
    QString computerName;
    qint64 userId = 0;
    QString userCode;
    QString userName;
    QString userGroup;

    // Work area recorded by the main window; list and document windows size themselves from it.
    int workTop = 0;
    int workLeft = 0;
    int workHeight = 0;
    int workWidth = 0;

    // Session defaults read when the main window is first shown.
    qint64 defaultWarehouseId = 0;
    qint64 defaultSupplierId = 0;
    qint64 defaultCustomerId = 0;
    QString defaultEmployeeName;

    // "SYS" in any case is the built-in administrator.
    bool isAdministrator() const;

    static SessionInfo &instance();
    static void reset(); // back to an empty session (tests)
};

// Shorthand used by the windows.
inline SessionInfo &sessionInfo()
{
    return SessionInfo::instance();
}

} // namespace zq::session
