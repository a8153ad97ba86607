#pragma once

#include "server/service/callprogress.h"

#include <QString>
#include <QVariantList>

namespace zq::storage
{
class Connection;
}

namespace zq::service
{
class DataFolder;
}

// Account-set administration in the server's data folder: every path is built from a
// validated plain account number or backup file name, never from client text as such.
// Failures are thrown as wire::RemoteError with the account manager's texts.
namespace zq::service::accountdb
{

// Copies the template into <no>/ZqData.db (an existing database stays; a missing template
// leaves the folder empty) and registers the account set. Every value is checked against the
// registry (plain number, widths, not yet registered) before the disk is touched, and a
// failure after that removes the folder and file this call made.
void createAccount(const DataFolder &folder, const QString &no, const QString &name,
                   const QString &companyName);
void renameAccount(const DataFolder &folder, const QString &no, const QString &name);
// Requires the SYS password of that account set (when its database exists). The folder is
// moved to <root>/Deleted/<no>_<yyyyMMddHHmmss> and the registry row removed.
void deleteAccount(const DataFolder &folder, const QString &no, const QString &sysPassword);
// Online backup of source (the account set no) to Backup/<no>_<yyyyMMdd>_ZqData.db, or
// <no>_<yyyyMMdd>_<n>_ZqData.db when that exists. Returns the file name. progress hears the
// pages copied; when it says stop, no backup file is left and cancelledCall() is thrown.
QString backupAccount(const DataFolder &folder, storage::Connection &source, const QString &no,
                      const CallProgress &progress = {});
// A new account set no from the backup file (a plain name in Backup/). progress hears the
// bytes copied; when it says stop, nothing of the new account set is left and cancelledCall()
// is thrown.
void restoreAccount(const DataFolder &folder, const QString &file, const QString &no, const QString &name,
                    const CallProgress &progress = {});
// One map per file in Backup/: file, accountNo (text before the first "_"), size, time.
QVariantList listBackups(const DataFolder &folder);

// Throws unless no is a non-empty plain folder name without control characters.
QString requirePlainNo(const QString &no);

// True when no is a plain account number listed in the registry: the only account sets a
// session may bind to (a folder the registry does not list is never served). False also when
// the registry cannot be read.
bool isRegistered(const DataFolder &folder, const QString &no);

} // namespace zq::service::accountdb
