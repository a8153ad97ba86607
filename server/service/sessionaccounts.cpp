#include "server/service/accountdbadmin.h"
#include "server/service/datafolder.h"
#include "server/service/servertransaction.h"
#include "server/service/sessionimpl.h"

namespace zq::service
{

using schema::Module;
using wire::RemoteError;

QVariant Session::Impl::createAccount(const QVariantList &args)
{
    if (args.size() != 3)
        throw RemoteError(
            QStringLiteral("CreateAccount expects (account number, account name, company name)"));
    accountdb::createAccount(folder, args.at(0).toString(), args.at(1).toString(), args.at(2).toString());
    return {};
}

QVariant Session::Impl::renameAccount(const QVariantList &args)
{
    if (args.size() != 2)
        throw RemoteError(QStringLiteral("RenameAccount expects (account number, new name)"));
    accountdb::renameAccount(folder, args.at(0).toString(), args.at(1).toString());
    return {};
}

QVariant Session::Impl::deleteAccount(const QVariantList &args)
{
    if (args.size() != 2)
        throw RemoteError(QStringLiteral("DeleteAccount expects (account number, SYS password)"));
    const QString no = accountdb::requirePlainNo(args.at(0).toString());
    if (no == accountNo)
        throw RemoteError(QStringLiteral("删除帐套出错，帐套正在使用！"));
    accountdb::deleteAccount(folder, no, args.at(1).toString());
    return {};
}

QVariant Session::Impl::backupAccount(const QVariantList &args)
{
    requireLogin();
    const QString no = args.isEmpty() || args.at(0).toString().isEmpty() ? accountNo : args.at(0).toString();
    if (no != accountNo)
        throw RemoteError(
            QStringLiteral("只能备份当前帐套 (only the account set of this session can be backed up)"));
    storage::Connection &source = account();
    drainCursors();
    // The copy holds a read transaction of its own.
    const CallProgress listener = progress ? *progress : CallProgress();
    return ServerTransaction::run([&] { return accountdb::backupAccount(folder, source, no, listener); });
}

QVariant Session::Impl::restoreAccount(const QVariantList &args)
{
    requireLogin();
    if (args.size() != 3)
        throw RemoteError(
            QStringLiteral("RestoreAccount expects (backup file, new account number, new account name)"));
    accountdb::restoreAccount(folder, args.at(0).toString(), args.at(1).toString(), args.at(2).toString(),
                              progress ? *progress : CallProgress());
    return {};
}

QVariant Session::Impl::listBackups()
{
    requireLogin();
    return accountdb::listBackups(folder);
}

} // namespace zq::service
