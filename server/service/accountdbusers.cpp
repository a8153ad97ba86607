/*
 * Reads and updates the AppUser table of an account database for login, password change, password
 * reset by a user or by the server operator, the SYS password check and group rights. Each public
 * function opens its own connection through open() with triggers off. It finds the user by code or
 * ID through readUser and writes passwords only through storeHash. Open failures become
 * UnknownAccount, and engine failures inside are turned by clientError into what the client is
 * told.
 */
#include "server/service/accountdbusers.h"

#include "server/service/clienterror.h"
#include "server/service/passwords.h"
#include "server/storage/connection.h"
#include "wire/types.h"

#include <memory>

namespace zq::service::accountdb
{

using wire::RemoteError;

namespace
{

const QString kBadCode = QStringLiteral("无效的用户代码,请重新输入!");
const QString kBadPassword = QStringLiteral("无效的密码, 请重新输入!");

// Only the first row of st is read. Its columns must come in the order both lookups select them:
// ID, code, name, group, stored password. No row gives nullopt.
std::optional<UserRow> readUser(storage::Statement &st)
{
    if (!st.step())
        return std::nullopt;
    return UserRow{st.value(0).toLongLong(), st.value(1).toString(), st.value(2).toString(),
                   st.value(3).toString(), st.value(4).toString()};
}

// The user table is read and written on a connection of its own, without the client
// authorizer (it reads the hashes) and with triggers off: no trigger in the file, whoever made
// it, runs while a password or its hash is in hand.
std::unique_ptr<storage::Connection> open(const QString &dbPath)
{
    try {
        auto db = std::make_unique<storage::Connection>(dbPath, false);
        db->setTriggersEnabled(false);
        return db;
    } catch (const storage::StorageError &) {
        // The path and the engine's words stay on the server.
        throw RemoteError(QStringLiteral("帐套数据库不存在或无法打开"), wire::ErrorCode::UnknownAccount);
    }
}

void checkNewPassword(const QString &newPassword)
{
    // The length is counted by QString::size, so a nine-character password is refused before any
    // database is opened.
    if (newPassword.size() > 8)
        throw RemoteError(QStringLiteral("新密码最多8个字符"), wire::ErrorCode::InvalidValue);
}

// The one way a new password is stored: its hash, never the text.
void storeHash(storage::Connection &db, qint64 userId, const QString &password)
{
    db.exec(QStringLiteral("UPDATE AppUser SET uPassword = ? WHERE ID = ?"),
            {passwords::hash(password), userId});
}

bool isSys(const QString &code)
{
    // The comparison ignores case, so a user stored as "sys" or "Sys" counts as SYS for the rights
    // and reset checks.
    return code.compare(QLatin1String("SYS"), Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<UserRow> findUserByCode(storage::Connection &db, const QString &code)
{
    // Codes match without regard to case. When several rows match, the ORDER BY puts first a row
    // for which uCode = ? holds under the column's collation, then the lowest ID, and LIMIT 1
    // keeps only that row.
    storage::Statement st = db.prepare(QStringLiteral(
        "SELECT ID, uCode, uName, gName, uPassword FROM AppUser WHERE uCode = ? COLLATE NOCASE "
        "ORDER BY (uCode = ?) DESC, ID LIMIT 1"));
    // The code is bound twice: once for the WHERE match and once for the ORDER BY preference.
    st.bindAll({code, code});
    return readUser(st);
}

std::optional<UserRow> findUserById(storage::Connection &db, qint64 id)
{
    storage::Statement st =
        db.prepare(QStringLiteral("SELECT ID, uCode, uName, gName, uPassword FROM AppUser WHERE ID = ?"));
    st.bindAll({id});
    return readUser(st);
}

UserRow login(const QString &dbPath, const QString &code, const QString &password)
{
    auto db = open(dbPath);
    try {
        const std::optional<UserRow> u = findUserByCode(*db, code);
        if (!u)
            throw RemoteError(kBadCode, wire::ErrorCode::WrongUser);
        // verify gets the stored value as read, which may be a hash or a legacy plain text. The
        // legacy form is rewritten only after this check passes.
        if (!passwords::verify(password, u->stored))
            throw RemoteError(kBadPassword, wire::ErrorCode::WrongPassword);
        // The extra uPassword = ? condition leaves the row alone if its stored value changed after
        // it was read. The returned row still holds the value read before any rehash.
        if (!u->stored.isEmpty() && !passwords::isHashed(u->stored)) {
            // A legacy plain password is replaced by its hashed form on first use.
            db->exec(QStringLiteral("UPDATE AppUser SET uPassword = ? WHERE ID = ? AND uPassword = ?"),
                     {passwords::hash(password), u->id, u->stored});
        }
        return *u;
    } catch (const storage::StorageError &) {
        // Only engine errors are converted here; the RemoteErrors thrown above pass through
        // unchanged.
        throw clientError(std::current_exception());
    }
}

void changePassword(const QString &dbPath, qint64 userId, const QString &oldPassword,
                    const QString &newPassword)
{
    checkNewPassword(newPassword);
    auto db = open(dbPath);
    try {
        const std::optional<UserRow> u = findUserById(*db, userId);
        if (!u)
            throw RemoteError(kBadCode, wire::ErrorCode::WrongUser);
        // The user is found by ID, so the old password is checked against the same row that
        // storeHash then updates.
        if (!passwords::verify(oldPassword, u->stored))
            throw RemoteError(QStringLiteral("原口令输入错误，不能成功修改！"),
                              wire::ErrorCode::WrongPassword);
        storeHash(*db, u->id, newPassword);
    } catch (const storage::StorageError &) {
        throw clientError(std::current_exception());
    }
}

namespace
{

// Whether a group holds the right to one of the window objects (a Sys_GroupFuncRight row).
bool groupHoldsRight(storage::Connection &db, const QString &group, const QStringList &objects)
{
    // One object with a matching row is enough. An empty list gives false, and only rows with
    // CompanyCode 'ZQ' count.
    for (const QString &object : objects)
        if (db.scalar(QStringLiteral("SELECT count(*) FROM Sys_GroupFuncRight WHERE UserGroupNo = ? "
                                     "AND ObjectName = ? AND CompanyCode = 'ZQ'"),
                      {group, object})
                .toLongLong() > 0)
            return true;
    return false;
}

} // namespace

bool holdsRight(const QString &dbPath, qint64 userId, const QStringList &objects)
{
    auto db = open(dbPath);
    try {
        const std::optional<UserRow> user = findUserById(*db, userId);
        if (!user)
            return false;
        // SYS holds every right without any Sys_GroupFuncRight row, and an ID with no user row
        // holds none.
        return isSys(user->code) || groupHoldsRight(*db, user->group, objects);
    } catch (const storage::StorageError &) {
        throw clientError(std::current_exception());
    }
}

void resetPassword(const QString &dbPath, qint64 callerId, qint64 targetId, const QString &newPassword)
{
    checkNewPassword(newPassword);
    auto db = open(dbPath);
    try {
        const std::optional<UserRow> caller = findUserById(*db, callerId);
        if (!caller)
            throw RemoteError(kBadCode, wire::ErrorCode::WrongUser);
        const std::optional<UserRow> target = findUserById(*db, targetId);
        if (!target)
            throw RemoteError(QStringLiteral("要重设密码的用户不存在"), wire::ErrorCode::WrongUser);
        // SYS may reset anyone's password, its own included. Any other caller needs the group
        // right and still gets NotPermitted when the target is SYS.
        if (!isSys(caller->code)) {
            // The right is the group's right to the user administration, read here and not
            // taken from the client, which could claim anything.
            if (!groupHoldsRight(*db, caller->group, {kUserAdminObject}))
                throw RemoteError(QStringLiteral("没有用户管理的权限，不能重设密码"),
                                  wire::ErrorCode::NotPermitted);
            if (isSys(target->code))
                throw RemoteError(QStringLiteral("只有系统管理员才能重设 'SYS' 的密码"),
                                  wire::ErrorCode::NotPermitted);
        }
        storeHash(*db, target->id, newPassword);
    } catch (const storage::StorageError &) {
        throw clientError(std::current_exception());
    }
}

bool resetSysPassword(const QString &dbPath, const QString &newPassword)
{
    checkNewPassword(newPassword);
    auto db = open(dbPath);
    try {
        // Returning false rather than throwing when there is no SYS row lets the command-line
        // reset report it as a refusal with exit code 1.
        const std::optional<UserRow> sys = findUserByCode(*db, QStringLiteral("SYS"));
        if (!sys)
            return false;
        storeHash(*db, sys->id, newPassword);
        return true;
    } catch (const storage::StorageError &) {
        throw clientError(std::current_exception());
    }
}

bool checkSysPassword(const QString &dbPath, const QString &password)
{
    auto db = open(dbPath);
    try {
        const std::optional<UserRow> sys = findUserByCode(*db, QStringLiteral("SYS"));
        // A missing SYS row gives false, the same as a wrong password, so deleting or replacing an
        // account set whose database has no SYS user is refused.
        return sys && passwords::verify(password, sys->stored);
    } catch (const storage::StorageError &) {
        throw clientError(std::current_exception());
    }
}

} // namespace zq::service::accountdb
