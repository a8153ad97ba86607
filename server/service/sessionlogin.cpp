#include "server/service/accountdbadmin.h"
#include "server/service/accountdbusers.h"
#include "server/service/datafolder.h"
#include "server/service/sessionimpl.h"

namespace zq::service
{

using schema::Module;
using wire::RemoteError;

QVariant Session::Impl::getAccounts()
{
    try {
        storage::Connection &c = system();
        const QVariant n = c.scalar(QStringLiteral("SELECT count(*) FROM Act_ZQSys"));
        return n.toLongLong() > 0 ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

QVariant Session::Impl::connectAct(const QVariantList &args)
{
    if (args.size() < 2)
        return -1;
    const QString no = args.at(1).toString();
    // Only account sets of the registry: a folder the registry does not list (left by hand or
    // by a failed creation) is never served.
    if (!accountdb::isRegistered(folder, no))
        return -1;
    if (no == accountNo)
        return 0;
    if (acct)
        return -1; // open on another account set: the session keeps it
    accountNo = no;
    loggedIn = false;
    return 0;
}

QVariant Session::Impl::login(const QVariantList &args)
{
    if (args.size() != 2)
        throw RemoteError(QStringLiteral("登录需要两个参数：操作员代码和密码"), wire::ErrorCode::BadRequest);
    loggedIn = false; // a failed attempt leaves nobody logged in
    account();        // bound, and the file opens
    const accountdb::UserRow u =
        accountdb::login(folder.accountDbPath(accountNo), args.at(0).toString(), args.at(1).toString());
    loggedIn = true;
    userId = u.id;
    return QVariantMap{{QStringLiteral("ID"), u.id},
                       {QStringLiteral("uCode"), u.code},
                       {QStringLiteral("uName"), u.name},
                       {QStringLiteral("gName"), u.group}};
}

QVariant Session::Impl::changePassword(const QVariantList &args)
{
    requireLogin();
    if (args.size() != 2)
        throw RemoteError(QStringLiteral("修改密码需要两个参数：原密码和新密码"),
                          wire::ErrorCode::BadRequest);
    accountdb::changePassword(folder.accountDbPath(accountNo), userId, args.at(0).toString(),
                              args.at(1).toString());
    return true;
}

QVariant Session::Impl::resetPassword(const QVariantList &args)
{
    requireLogin();
    bool ok = false;
    const qint64 target = args.size() == 2 ? args.at(0).toLongLong(&ok) : 0;
    if (!ok)
        throw RemoteError(QStringLiteral("重设密码需要两个参数：用户编号和新密码"),
                          wire::ErrorCode::BadRequest);
    accountdb::resetPassword(folder.accountDbPath(accountNo), userId, target, args.at(1).toString());
    return true;
}

} // namespace zq::service
