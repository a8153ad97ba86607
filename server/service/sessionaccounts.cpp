#include "server/service/accountdbadmin.h"
#include "server/service/accountdbusers.h"
#include "server/service/clienterror.h"
#include "server/service/datafolder.h"
#include "server/service/servertransaction.h"
#include "server/service/sessionimpl.h"

namespace zq::service
{

using schema::Module;
using wire::RemoteError;

namespace
{

// A refused creation or deletion of an account set answers a message a user can be shown as it
// is, opened by what failed, and a code saying why (account-refused where nothing more precise).
template <typename F> QVariant administer(const QString &failed, F &&f)
{
    try {
        f();
        return {};
    } catch (...) {
        const RemoteError e = clientError(std::current_exception());
        const QString message =
            e.message().startsWith(failed) ? e.message() : failed + QStringLiteral("！\n") + e.message();
        throw RemoteError(message,
                          e.code() == wire::ErrorCode::Failed ? wire::ErrorCode::AccountRefused : e.code());
    }
}

} // namespace

QVariant Session::Impl::createAccount(const QVariantList &args)
{
    return administer(QStringLiteral("新建帐套出错"), [&] {
        if (args.size() != 3)
            throw RemoteError(QStringLiteral("新建帐套需要三个参数：帐套代码、帐套名称和公司名称"),
                              wire::ErrorCode::BadRequest);
        accountdb::createAccount(folder, args.at(0).toString(), args.at(1).toString(), args.at(2).toString());
    });
}

QVariant Session::Impl::renameAccount(const QVariantList &args)
{
    if (args.size() != 2)
        throw RemoteError(QStringLiteral("修改帐套名称需要两个参数：帐套代码和新名称"),
                          wire::ErrorCode::BadRequest);
    accountdb::renameAccount(folder, args.at(0).toString(), args.at(1).toString());
    return {};
}

QVariant Session::Impl::deleteAccount(const QVariantList &args)
{
    return administer(QStringLiteral("删除帐套出错"), [&] {
        if (args.size() != 2)
            throw RemoteError(QStringLiteral("删除帐套需要两个参数：帐套代码和该帐套系统管理员的密码"),
                              wire::ErrorCode::BadRequest);
        const QString no = accountdb::requirePlainNo(args.at(0).toString());
        // Refused while this session is bound to the set, or any session works in it.
        if (no == accountNo)
            throw RemoteError(QStringLiteral("删除帐套出错，帐套正在使用！"), wire::ErrorCode::AccountInUse);
        accountdb::deleteAccount(folder, no, args.at(1).toString());
    });
}

void Session::Impl::requireAccountRight(const QStringList &objects, const QString &what)
{
    if (!accountdb::holdsRight(folder.accountDbPath(accountNo), userId, objects))
        throw RemoteError(QStringLiteral("没有%1的权限").arg(what), wire::ErrorCode::NotPermitted);
}

QVariant Session::Impl::backupAccount(const QVariantList &args)
{
    requireLogin();
    // The account-set manager's rights, as the menu grants them.
    requireAccountRight({QStringLiteral("mnuBackup"), QStringLiteral("mnuAcount")},
                        QStringLiteral("备份数据"));
    const QString no = args.isEmpty() || args.at(0).toString().isEmpty() ? accountNo : args.at(0).toString();
    if (no != accountNo)
        throw RemoteError(QStringLiteral("只能备份当前进入的帐套"), wire::ErrorCode::BadRequest);
    storage::Connection &source = account();
    drainCursors();
    // The copy holds a read transaction of its own.
    const CallProgress listener = progress ? *progress : CallProgress();
    return ServerTransaction::run([&] { return accountdb::backupAccount(folder, source, no, listener); });
}

QVariant Session::Impl::restoreAccount(const QVariantList &args)
{
    requireLogin();
    requireAccountRight({QStringLiteral("mnuRestore"), QStringLiteral("mnuAcount")},
                        QStringLiteral("恢复数据"));
    // Three arguments restore as a new account set; a fourth, the SYS password of an existing
    // one, replaces that set.
    if (args.size() != 3 && args.size() != 4)
        throw RemoteError(QStringLiteral("恢复帐套需要三个参数：备份文件名、新帐套代码和新帐套名称"),
                          wire::ErrorCode::BadRequest);
    const bool replace = args.size() == 4;
    accountdb::restoreAccount(folder, args.at(0).toString(), args.at(1).toString(), args.at(2).toString(),
                              progress ? *progress : CallProgress(), replace,
                              replace ? args.at(3).toString() : QString());
    return {};
}

QVariant Session::Impl::listBackups()
{
    requireLogin();
    requireAccountRight({QStringLiteral("mnuRestore"), QStringLiteral("mnuAcount")},
                        QStringLiteral("恢复数据"));
    return accountdb::listBackups(folder);
}

} // namespace zq::service
