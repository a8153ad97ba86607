#include "server/service/datafolder.h"

#include "schema/seeds.h"
#include "schema/tabledef.h"
#include "server/storage/connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <functional>

namespace zq::service
{

using storage::StorageError;

namespace
{

const QString kSystemDb = QStringLiteral("ZqSys.db");
const QString kAccountDb = QStringLiteral("ZqData.db");

void removeDatabaseFiles(const QString &path)
{
    for (const QString &suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
}

void makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        throw StorageError(QStringLiteral("cannot create folder %1").arg(path));
}

// Builds a database beside `target` under a temporary name and renames it into place, so
// that a crash never leaves a half-made file under the real name. `fill` writes into the
// temporary file (created empty by the caller's choice of start). An existing target is
// never replaced: if one appeared meanwhile the new file is dropped.
void buildAtomically(const QString &target, const std::function<void(const QString &tempPath)> &start,
                     const std::function<void(storage::Connection &)> &fill)
{
    const QString temp =
        target + QStringLiteral(".new-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    try {
        start(temp);
        {
            storage::Connection conn(temp, true);
            conn.begin(true);
            try {
                fill(conn);
                conn.commit();
            } catch (...) {
                conn.rollback();
                throw;
            }
            // Leave one self-contained file (no -wal beside it) before it is renamed.
            conn.scalar(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
        if (!QFile::rename(temp, target) && !QFileInfo::exists(target))
            throw StorageError(QStringLiteral("cannot move %1 into place as %2").arg(temp, target));
    } catch (...) {
        removeDatabaseFiles(temp);
        throw;
    }
    removeDatabaseFiles(temp); // only left over when another process created the target first
}

void runAll(storage::Connection &conn, const QStringList &statements)
{
    for (const QString &sql : statements)
        conn.exec(sql);
}

void startEmpty(const QString &) {}

} // namespace

DataFolder::DataFolder(const QString &root) : m_root(root) {}

QString DataFolder::systemDbPath() const
{
    return QDir(m_root).filePath(kSystemDb);
}

QString DataFolder::templateDbPath() const
{
    return QDir(m_root).filePath(kAccountDb);
}

QString DataFolder::accountDbPath(const QString &accountNo) const
{
    return QDir(QDir(m_root).filePath(accountNo)).filePath(kAccountDb);
}

QString DataFolder::backupDir() const
{
    return QDir(m_root).filePath(QStringLiteral("Backup"));
}

void DataFolder::ensure()
{
    if (m_root.isEmpty())
        throw StorageError(QStringLiteral("no data folder given"));
    makeFolder(m_root);
    makeFolder(backupDir());
    if (!QFileInfo::exists(systemDbPath())) {
        buildAtomically(systemDbPath(), startEmpty, [](storage::Connection &conn) {
            runAll(conn, schema::createStatements(schema::Database::System));
        });
    }
    if (!QFileInfo::exists(templateDbPath())) {
        buildAtomically(templateDbPath(), startEmpty, [](storage::Connection &conn) {
            runAll(conn, schema::createStatements(schema::Database::Account));
            runAll(conn, schema::accountSeedStatements());
        });
    }
}

void DataFolder::ensureDemoAccount()
{
    ensure();
    const QString accountNo = QString::fromLatin1(schema::kDemoAccountNo);
    storage::Connection registry(systemDbPath());
    if (registry.scalar(QStringLiteral("SELECT count(*) FROM Act_ZQSys WHERE AccountNo = ?1"), {accountNo})
            .toInt() > 0)
        return;

    // An account database already on disk (say, from a registry row deleted by hand) is kept
    // as it is; only the missing registry row is added.
    const QString dbPath = accountDbPath(accountNo);
    if (!QFileInfo::exists(dbPath)) {
        makeFolder(QFileInfo(dbPath).absolutePath());
        const QString templatePath = templateDbPath();
        buildAtomically(
            dbPath,
            [&templatePath](const QString &temp) {
                storage::Connection source(templatePath);
                source.backupTo(temp);
            },
            [](storage::Connection &conn) { runAll(conn, schema::demoAccountStatements()); });
    }

    registry.exec(QStringLiteral("INSERT INTO Act_ZQSys (CompanyCode, AccountNo, AccountName, CompanyName)"
                                 " SELECT ?1, ?2, ?3, ?4"
                                 " WHERE NOT EXISTS (SELECT 1 FROM Act_ZQSys WHERE AccountNo = ?2)"),
                  {QString::fromLatin1(schema::kCompanyCode), accountNo,
                   QString::fromUtf8(schema::kDemoAccountName), schema::demoCompanyName()});
}

bool DataFolder::isPlainAccountNo(const QString &accountNo)
{
    if (accountNo.isEmpty() || accountNo == QLatin1String(".") || accountNo == QLatin1String(".."))
        return false;
    // The server's own folders beside the account sets: an account set of that name would put
    // its database among the backups, and deleting it would move every backup (or the trash) aside.
    for (const char *own : {"Backup", "Deleted"}) {
        if (accountNo.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return false;
    }
    for (const QChar c : accountNo) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0))
            return false;
    }
    return true;
}

} // namespace zq::service
