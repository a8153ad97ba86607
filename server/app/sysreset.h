#pragma once

#include <QString>

namespace zq::serverapp
{

// The operator's way back into an account set whose "SYS" password is lost: run on the server's
// computer (ZqServer --reset-sys-password <account number>), it stores the hash of the new
// password for "SYS" of that account set in the data folder. Returns the program's exit code
// (0 done, 1 refused) with what to tell the operator in *message.
int resetSysPassword(const QString &dataFolder, const QString &accountNo, const QString &newPassword,
                     QString *message);

} // namespace zq::serverapp
