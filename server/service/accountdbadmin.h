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
// Requires the SYS password of that account set (when its database exists) and that no session
// of this server uses it (nor starts to meanwhile). The folder is moved to
// <root>/Deleted/<no>_<yyyyMMddHHmmss> and the registry row removed.
void deleteAccount(const DataFolder &folder, const QString &no, const QString &sysPassword);
// Online backup of source (the account set no) to Backup/<no>_<yyyyMMdd>_ZqData.db, or
// <no>_<yyyyMMdd>_<n>_ZqData.db when that exists. Returns the file name. progress hears the
// pages copied; when it says stop, no backup file is left and cancelledCall() is thrown.
QString backupAccount(const DataFolder &folder, storage::Connection &source, const QString &no,
                      const CallProgress &progress = {});
// The backup file (a plain name in Backup/) restored as account set no. The copy is made beside
// the set's database and takes its place only after SQLite's integrity check and a check that
// every table and column of an account set is there; a damaged or foreign file is refused and
// nothing changes. Without replace, no is a new account set registered as name. With replace,
// no is an existing account set that nobody uses (sysPassword is its SYS password): its old
// database is moved to <root>/Deleted/<no>_<yyyyMMddHHmmss>/ and the copy renamed into its
// place; a non-empty name renames it. progress hears the bytes copied; when it says stop,
// nothing changes and cancelledCall() is thrown.
void restoreAccount(const DataFolder &folder, const QString &file, const QString &no, const QString &name,
                    const CallProgress &progress = {}, bool replace = false, const QString &sysPassword = {});
// One map per file in Backup/: file, accountNo (text before the first "_"), size, time.
QVariantList listBackups(const DataFolder &folder);

// Throws unless no is a non-empty plain folder name without control characters.
QString requirePlainNo(const QString &no);

// True when no is a plain account number listed in the registry: the only account sets a
// session may bind to (a folder the registry does not list is never served). False also when
// the registry cannot be read.
bool isRegistered(const DataFolder &folder, const QString &no);

} // namespace zq::service::accountdb
