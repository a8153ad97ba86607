#include "server/service/accountdbadmin.h"

#include "schema/seeds.h"
#include "schema/tabledef.h"
#include "server/service/accountdbusers.h"
#include "server/service/clienterror.h"
#include "server/service/datafolder.h"
#include "server/service/providervalues.h"
#include "server/storage/connection.h"
#include "wire/types.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>

namespace zq::service::accountdb
{

using wire::RemoteError;

namespace
{

// What a client is told of an engine failure here: never the server's paths behind it.
QString told(const storage::StorageError &e)
{
    return clientError(std::make_exception_ptr(e)).message();
}

// The registry of account sets; its path stays on the server.
std::unique_ptr<storage::Connection> openRegistry(const QString &path)
{
    try {
        return std::make_unique<storage::Connection>(path, false);
    } catch (const storage::StorageError &) {
        throw RemoteError(QStringLiteral("帐套登记库不存在或无法打开"));
    }
}

bool registered(storage::Connection &reg, const QString &no)
{
    return !reg.scalar(QStringLiteral("SELECT 1 FROM Act_ZQSys WHERE AccountNo = ?"), {no}).isNull();
}

void requireName(const QString &name)
{
    if (name.trimmed().isEmpty())
        throw RemoteError(QStringLiteral("帐套名称不能为空"));
}

// Most characters the registry column holds (0: no limit known).
int registryWidth(const char *column)
{
    const schema::TableDef *td = schema::findTable(schema::Database::System, QStringLiteral("Act_ZQSys"));
    const schema::ColumnDef *cd = td ? td->column(QString::fromLatin1(column)) : nullptr;
    return cd ? cd->width : 0;
}

void requireFits(const QString &value, const char *column, const QString &caption)
{
    const int width = registryWidth(column);
    if (width > 0 && value.size() > width)
        throw RemoteError(QStringLiteral("%1不能超过 %2 个字符").arg(caption).arg(width));
}

// Everything a new registry row needs, checked before anything is written to the disk: a
// refused account set leaves no folder and no file behind.
void requireNewAccount(storage::Connection &reg, const QString &no, const QString &name,
                       const QString &companyName)
{
    requirePlainNo(no);
    requireFits(no, "AccountNo", QStringLiteral("帐套代码"));
    requireName(name);
    requireFits(name, "AccountName", QStringLiteral("帐套名称"));
    requireFits(companyName, "CompanyName", QStringLiteral("单位名称"));
    if (registered(reg, no))
        throw RemoteError(QStringLiteral("帐套代码 %1 已存在").arg(no));
}

// What a creation put on the disk, removed again unless it is kept: the database file (with
// its journal files) and the folder when this creation made them.
class CreatedFiles
{
public:
    explicit CreatedFiles(const QString &dbPath) : m_dbPath(dbPath), m_dir(QFileInfo(dbPath).absolutePath())
    {
    }
    ~CreatedFiles()
    {
        if (m_kept)
            return;
        if (m_madeFile) {
            for (const char *suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(m_dbPath + QLatin1String(suffix));
        }
        if (m_madeDir)
            QDir(m_dir).removeRecursively();
    }
    CreatedFiles(const CreatedFiles &) = delete;
    CreatedFiles &operator=(const CreatedFiles &) = delete;

    // Makes the folder; false when it cannot.
    bool makeDir()
    {
        m_madeDir = !QFileInfo::exists(m_dir);
        return QDir().mkpath(m_dir);
    }
    void fileMade() { m_madeFile = true; }
    void keep() { m_kept = true; }

private:
    QString m_dbPath;
    QString m_dir;
    bool m_madeDir = false;
    bool m_madeFile = false;
    bool m_kept = false;
};

// Copies source to target in steps, telling progress the bytes copied after each; a stop
// throws cancelledCall() (the caller removes the partial target).
void copyWithProgress(const QString &source, const QString &target, const CallProgress &progress,
                      const QString &text)
{
    const auto failed = [] { return RemoteError(QStringLiteral("帐套恢复出错！无法复制备份文件")); };
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw failed();
    const qint64 total = in.size();
    constexpr qint64 kStepBytes = 1 << 20;
    QByteArray chunk;
    qint64 done = 0;
    for (;;) {
        chunk = in.read(kStepBytes);
        if (chunk.isEmpty()) {
            if (in.error() != QFileDevice::NoError)
                throw failed();
            break;
        }
        if (out.write(chunk) != chunk.size())
            throw failed();
        done += chunk.size();
        if (progress && !progress(done, total, text))
            throw cancelledCall();
    }
    if (!out.flush())
        throw failed();
}

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(QChar(0));
}

// The name a client gave for a file, without any folders it put before it.
QString fileNamePart(const QString &given)
{
    const qsizetype cut = std::max(given.lastIndexOf(u'/'), given.lastIndexOf(u'\\'));
    return given.mid(cut + 1).left(100);
}

} // namespace

QString requirePlainNo(const QString &no)
{
    if (no.trimmed().isEmpty())
        throw RemoteError(QStringLiteral("帐套代码不能为空"));
    for (const QChar c : no) {
        if (c.category() == QChar::Other_Control)
            throw RemoteError(QStringLiteral("帐套代码不能含有控制字符"));
    }
    if (!DataFolder::isPlainAccountNo(no))
        throw RemoteError(
            QStringLiteral("帐套代码不能含有“/”或“\\”，也不能是“.”、“..”、“Backup”或“Deleted”"));
    return no;
}

bool isRegistered(const DataFolder &folder, const QString &no)
{
    if (!DataFolder::isPlainAccountNo(no))
        return false;
    try {
        storage::Connection reg(folder.systemDbPath(), false);
        return registered(reg, no);
    } catch (const storage::StorageError &) {
        return false;
    }
}

void createAccount(const DataFolder &folder, const QString &no, const QString &name,
                   const QString &companyName)
{
    requirePlainNo(no);
    auto reg = openRegistry(folder.systemDbPath());
    try {
        requireNewAccount(*reg, no, name, companyName);
        const QString target = folder.accountDbPath(no);
        CreatedFiles created(target);
        if (!created.makeDir())
            throw RemoteError(QStringLiteral("新建帐套出错！无法建立帐套目录"));
        // An existing database stays as it is; a missing template leaves the folder empty.
        if (!QFileInfo::exists(target) && QFileInfo::exists(folder.templateDbPath())) {
            created.fileMade();
            storage::Connection source(folder.templateDbPath());
            source.backupTo(target);
        }
        reg->exec(QStringLiteral("INSERT INTO Act_ZQSys (CompanyCode, AccountNo, AccountName, CompanyName) "
                                 "VALUES (?, ?, ?, ?)"),
                  {QString::fromLatin1(schema::kCompanyCode), no, name, companyName});
        created.keep();
    } catch (const storage::StorageError &e) {
        throw RemoteError(QStringLiteral("新建帐套出错！%1").arg(told(e)));
    }
}

void renameAccount(const DataFolder &folder, const QString &no, const QString &name)
{
    requireName(name);
    auto reg = openRegistry(folder.systemDbPath());
    try {
        if (reg->exec(QStringLiteral("UPDATE Act_ZQSys SET AccountName = ? WHERE AccountNo = ?"),
                      {name, no}) == 0)
            throw RemoteError(QStringLiteral("帐套 %1 不存在").arg(no));
    } catch (const storage::StorageError &e) {
        throw RemoteError(told(e));
    }
}

void deleteAccount(const DataFolder &folder, const QString &no, const QString &sysPassword)
{
    requirePlainNo(no);
    auto reg = openRegistry(folder.systemDbPath());
    try {
        if (!registered(*reg, no))
            throw RemoteError(QStringLiteral("帐套 %1 不存在").arg(no));
        const QString dbPath = folder.accountDbPath(no);
        if (QFileInfo::exists(dbPath) && !checkSysPassword(dbPath, sysPassword))
            throw RemoteError(QStringLiteral("无效的密码, 请重新输入!"));
        // The folder is moved aside rather than destroyed, so a mistaken deletion can be undone
        // by hand and sessions still holding the file open keep working on it.
        const QString accountDir = QFileInfo(dbPath).absolutePath();
        if (QFileInfo::exists(accountDir)) {
            const QString trash = folder.root() + QStringLiteral("/Deleted");
            QDir().mkpath(trash);
            QString aside = trash + u'/' + no + u'_' + serverNow().toString(QStringLiteral("yyyyMMddHHmmss"));
            for (int i = 2; QFileInfo::exists(aside); ++i)
                aside = trash + u'/' + no + u'_' + serverNow().toString(QStringLiteral("yyyyMMddHHmmss")) +
                        u'_' + QString::number(i);
            if (!QDir().rename(accountDir, aside))
                throw RemoteError(QStringLiteral("删除帐套出错！帐套的目录无法移走"));
        }
        reg->exec(QStringLiteral("DELETE FROM Act_ZQSys WHERE AccountNo = ?"), {no});
    } catch (const storage::StorageError &e) {
        throw RemoteError(QStringLiteral("删除帐套出错！%1").arg(told(e)));
    }
}

QString backupAccount(const DataFolder &folder, storage::Connection &source, const QString &no,
                      const CallProgress &progress)
{
    requirePlainNo(no);
    QDir().mkpath(folder.backupDir());
    const QString stem = no + u'_' + serverNow().toString(QStringLiteral("yyyyMMdd"));
    QString name = stem + QStringLiteral("_ZqData.db");
    // An existing backup is never overwritten: later ones of the day get a number.
    for (int i = 2; QFileInfo::exists(folder.backupDir() + u'/' + name); ++i)
        name = stem + QStringLiteral("_%1_ZqData.db").arg(i);
    bool stopped = false;
    const QString text = QStringLiteral("正在备份帐套 %1").arg(no);
    storage::Connection::BackupProgress pages;
    if (progress) {
        pages = [&](qint64 done, qint64 total) {
            stopped = !progress(done, total, text);
            return !stopped;
        };
    }
    try {
        source.backupTo(folder.backupDir() + u'/' + name, pages);
    } catch (const storage::StorageError &) {
        // The copy removed its partial file either way.
        if (stopped)
            throw cancelledCall();
        throw RemoteError(QStringLiteral("备份出错！帐套 %1 无法写入备份文件 %2").arg(no, name));
    }
    return name;
}

void restoreAccount(const DataFolder &folder, const QString &file, const QString &no, const QString &name,
                    const CallProgress &progress)
{
    if (!isPlainFileName(file) || !QFileInfo(folder.backupDir() + u'/' + file).isFile())
        throw RemoteError(QStringLiteral("备份文件“%1”不存在").arg(fileNamePart(file)));
    requirePlainNo(no);
    auto reg = openRegistry(folder.systemDbPath());
    try {
        requireNewAccount(*reg, no, name, QString());
        const QString target = folder.accountDbPath(no);
        if (QFileInfo::exists(target))
            throw RemoteError(QStringLiteral("帐套恢复出错！帐套 %1 的目录中已有数据库").arg(no));
        CreatedFiles created(target);
        if (!created.makeDir())
            throw RemoteError(QStringLiteral("帐套恢复出错！无法复制备份文件"));
        created.fileMade();
        copyWithProgress(folder.backupDir() + u'/' + file, target, progress,
                         QStringLiteral("正在恢复帐套 %1").arg(no));
        try {
            // The copy must be a readable account database.
            storage::Connection check(target, false);
            check.scalar(QStringLiteral("SELECT count(*) FROM AppUser"));
        } catch (const storage::StorageError &) {
            throw RemoteError(QStringLiteral("帐套恢复出错！备份文件“%1”不是帐套数据库").arg(file));
        }
        reg->exec(QStringLiteral("INSERT INTO Act_ZQSys (CompanyCode, AccountNo, AccountName, CompanyName) "
                                 "VALUES (?, ?, ?, '')"),
                  {QString::fromLatin1(schema::kCompanyCode), no, name});
        created.keep();
    } catch (const storage::StorageError &e) {
        throw RemoteError(QStringLiteral("帐套恢复出错！%1").arg(told(e)));
    }
}

QVariantList listBackups(const DataFolder &folder)
{
    QVariantList out;
    const QFileInfoList files = QDir(folder.backupDir()).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &fi : files) {
        out << QVariantMap{{QStringLiteral("file"), fi.fileName()},
                           {QStringLiteral("accountNo"), fi.fileName().section(u'_', 0, 0)},
                           {QStringLiteral("size"), fi.size()},
                           {QStringLiteral("time"), fi.lastModified()}};
    }
    return out;
}

} // namespace zq::service::accountdb
