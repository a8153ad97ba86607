/*
 * Resets the SYS password of one registered account set from the server's own command line,
 * returning exit code 1 with a message for each refusal or failure and 0 with a message on
 * success.
 */
#include "server/app/sysreset.h"

#include "server/service/accountdbadmin.h"
#include "server/service/accountdbusers.h"
#include "server/service/datafolder.h"
#include "wire/remoteerror.h"

#include <QFileInfo>

namespace zq::serverapp
{

int resetSysPassword(const QString &dataFolder, const QString &accountNo, const QString &newPassword,
                     QString *message)
{
    const service::DataFolder folder(dataFolder);
    // Only a registered account set, named by its number: never a path from the command line.
    if (!service::DataFolder::isPlainAccountNo(accountNo) || !QFileInfo(folder.systemDbPath()).isFile() ||
        !service::accountdb::isRegistered(folder, accountNo)) {
        *message = QStringLiteral("account set \"%1\" is not registered in %2").arg(accountNo, dataFolder);
        return 1;
    }
    // Failures from the account database end as a message rather than an exception.
    // wire::RemoteError is caught before std::exception so that its own message is what the
    // operator sees.
    try {
        if (!service::accountdb::resetSysPassword(folder.accountDbPath(accountNo), newPassword)) {
            *message = QStringLiteral("account set \"%1\" has no user SYS").arg(accountNo);
            return 1;
        }
    } catch (const wire::RemoteError &e) {
        *message = QStringLiteral("account set \"%1\": %2").arg(accountNo, e.message());
        return 1;
    } catch (const std::exception &e) {
        *message = QStringLiteral("account set \"%1\": %2").arg(accountNo, QString::fromLocal8Bit(e.what()));
        return 1;
    }
    *message = QStringLiteral("the password of SYS in account set \"%1\" is reset").arg(accountNo);
    return 0;
}

} // namespace zq::serverapp
