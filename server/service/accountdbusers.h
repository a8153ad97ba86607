#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace zq::storage
{
class Connection;
}

namespace zq::service::accountdb
{

// A row of AppUser as the server's own login work needs it (stored = uPassword).
struct UserRow {
    qint64 id = 0;
    QString code, name, group, stored;
};

// Codes are unique without regard to case; an exact match is preferred. Throw StorageError.
std::optional<UserRow> findUserByCode(storage::Connection &db, const QString &code);
std::optional<UserRow> findUserById(storage::Connection &db, qint64 id);

// The work below runs on a private connection to the account database at dbPath, never on
// a session's client connection (which cannot see or set password hashes). Failures are
// thrown as wire::RemoteError with the login dialog's texts.

// Checks code and password; a legacy plain password that matches is replaced by its hash.
UserRow login(const QString &dbPath, const QString &code, const QString &password);
// Checks the old password of user userId and stores the hash of the new one.
void changePassword(const QString &dbPath, qint64 userId, const QString &oldPassword,
                    const QString &newPassword);
// An administrator's reset of user targetId's password, without the old one. The caller
// (callerId, the session's user) must be "SYS" or belong to a group that holds the right to
// the user administration (a Sys_GroupFuncRight row for "mnuUser"); only "SYS" resets the
// password of "SYS". Refusals: wire::ErrorCode::NotPermitted.
void resetPassword(const QString &dbPath, qint64 callerId, qint64 targetId, const QString &newPassword);
// The operator's reset of the "SYS" password on the server's own computer (a command of the
// server program): no session, no old password. Returns false when the set has no "SYS" user.
bool resetSysPassword(const QString &dbPath, const QString &newPassword);
// True when user userId is "SYS" or belongs to a group holding the right to one of the window
// objects (a Sys_GroupFuncRight row), read on the server rather than taken from the client.
bool holdsRight(const QString &dbPath, qint64 userId, const QStringList &objects);
// The object name of the user administration window, whose right allows a reset.
inline const QString kUserAdminObject = QStringLiteral("mnuUser");

// True when password is that of the account set's "SYS" user.
bool checkSysPassword(const QString &dbPath, const QString &password);

} // namespace zq::service::accountdb
