#include "server/service/accountdbadmin.h"

#include "schema/seeds.h"
#include "schema/tabledef.h"
#include "server/service/accountdbusers.h"
#include "server/service/accountuse.h"
#include "server/service/clienterror.h"
#include "server/service/datafolder.h"
#include "server/service/providervalues.h"
#include "server/storage/connection.h"
#include "server/storage/statement.h"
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

// A backup being written (see backupAccount).
const QString kPartialSuffix = QStringLiteral(".partial");

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.endsWith(kPartialSuffix) && name != u"." && name != u".." &&
           !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

// The name a client gave for a file, without any folders it put before it.
QString fileNamePart(const QString &given)
{
    const qsizetype cut = std::max(given.lastIndexOf(u'/'), given.lastIndexOf(u'\\'));
    return given.mid(cut + 1).left(100);
}

const QString kInUse = QStringLiteral("删除帐套出错，帐套正在使用！");

// Sole use of an account set's database, or the refusal a user is shown while anyone works in it.
std::unique_ptr<AccountUse::Exclusive> soleUse(const DataFolder &folder, const QString &no,
                                               const QString &refusal)
{
    std::unique_ptr<AccountUse::Exclusive> sole = AccountUse::exclusive(folder.accountDbPath(no));
    if (!sole)
        throw RemoteError(refusal, wire::ErrorCode::AccountInUse);
    return sole;
}

// A free name in <root>/Deleted for what is moved out of account set no's place.
QString asideName(const DataFolder &folder, const QString &no)
{
    const QString trash = folder.root() + QStringLiteral("/Deleted");
    QDir().mkpath(trash);
    const QString stamp = serverNow().toString(QStringLiteral("yyyyMMddHHmmss"));
    QString aside = trash + u'/' + no + u'_' + stamp;
    for (int i = 2; QFileInfo::exists(aside); ++i)
        aside = trash + u'/' + no + u'_' + stamp + u'_' + QString::number(i);
    return aside;
}

const char *const kDbSuffixes[] = {"", "-wal", "-shm", "-journal"};

// A database file and its journal files, removed when the scope ends unless kept.
class TempDb
{
public:
    explicit TempDb(QString path) : m_path(std::move(path)) {}
    ~TempDb()
    {
        if (!m_kept) {
            for (const char *suffix : kDbSuffixes)
                QFile::remove(m_path + QLatin1String(suffix));
        }
    }
    TempDb(const TempDb &) = delete;
    TempDb &operator=(const TempDb &) = delete;
    const QString &path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

// Throws unless path holds a sound account database: SQLite's own integrity check passes and
// every table of an account set is there with every column this program reads and writes.
// file is the backup's name as the user knows it.
void requireSoundAccountDb(const QString &path, const QString &file)
{
    const QString unusable =
        QStringLiteral("帐套恢复出错！备份文件“%1”不是可用的帐套数据库，帐套没有改变").arg(file);
    try {
        storage::Connection check(path, false);
        storage::Statement integrity = check.prepare(QStringLiteral("PRAGMA integrity_check"));
        if (!integrity.step() || integrity.value(0).toString() != u"ok")
            throw RemoteError(
                QStringLiteral("帐套恢复出错！备份文件“%1”已损坏（数据库完整性检查未通过），帐套没有改变")
                    .arg(file));
        for (const schema::TableDef &table : schema::accountTables()) {
            storage::Statement info =
                check.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table.name));
            QStringList columns;
            while (info.step())
                columns << info.value(1).toString().toLower();
            if (columns.isEmpty())
                throw RemoteError(
                    QStringLiteral(
                        "帐套恢复出错！备份文件“%1”不是本系统的帐套数据库（缺少表 %2），帐套没有改变")
                        .arg(file, table.name));
            for (const schema::ColumnDef &c : table.columns) {
                if (!columns.contains(c.name.toLower()))
                    throw RemoteError(QStringLiteral("帐套恢复出错！备份文件“%1”不是本系统的帐套数据库（表 "
                                                     "%2 缺少列 %3），帐套没有改变")
                                          .arg(file, table.name, c.name));
            }
        }
    } catch (const storage::StorageError &) {
        throw RemoteError(unusable);
    }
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
        // Nobody may work in the set while it goes, nor start to.
        const auto sole = soleUse(folder, no, kInUse);
        const QString dbPath = folder.accountDbPath(no);
        if (QFileInfo::exists(dbPath) && !checkSysPassword(dbPath, sysPassword))
            throw RemoteError(QStringLiteral("无效的密码, 请重新输入!"), wire::ErrorCode::WrongPassword);
        // The folder is moved aside rather than destroyed, so a mistaken deletion can be undone
        // by an operator (see docs/server.md).
        const QString accountDir = QFileInfo(dbPath).absolutePath();
        if (QFileInfo::exists(accountDir) && !QDir().rename(accountDir, asideName(folder, no)))
            throw RemoteError(QStringLiteral("删除帐套出错！帐套的目录无法移走"));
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
    const auto taken = [&](const QString &n) {
        const QString path = folder.backupDir() + u'/' + n;
        return QFileInfo::exists(path) || QFileInfo::exists(path + kPartialSuffix);
    };
    for (int i = 2; taken(name); ++i)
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
    // The copy is written under a name of its own and takes the backup's name only once whole,
    // so the list of backups never shows (nor offers to restore) a half-written file.
    const QString target = folder.backupDir() + u'/' + name;
    const QString partial = target + kPartialSuffix;
    try {
        source.backupTo(partial, pages);
    } catch (const storage::StorageError &) {
        // The copy removed its partial file either way.
        if (stopped)
            throw cancelledCall();
        throw RemoteError(QStringLiteral("备份出错！帐套 %1 无法写入备份文件 %2").arg(no, name));
    }
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        throw RemoteError(QStringLiteral("备份出错！帐套 %1 无法写入备份文件 %2").arg(no, name));
    }
    return name;
}

void restoreAccount(const DataFolder &folder, const QString &file, const QString &no, const QString &name,
                    const CallProgress &progress, bool replace, const QString &sysPassword)
{
    if (!isPlainFileName(file) || !QFileInfo(folder.backupDir() + u'/' + file).isFile())
        throw RemoteError(QStringLiteral("备份文件“%1”不存在").arg(fileNamePart(file)));
    requirePlainNo(no);
    auto reg = openRegistry(folder.systemDbPath());
    const QString target = folder.accountDbPath(no);
    const QString copying = QStringLiteral("正在恢复帐套 %1").arg(no);
    try {
        if (!replace) {
            requireNewAccount(*reg, no, name, QString());
            if (QFileInfo::exists(target))
                throw RemoteError(QStringLiteral("帐套恢复出错！帐套 %1 的目录中已有数据库").arg(no));
            CreatedFiles created(target);
            if (!created.makeDir())
                throw RemoteError(QStringLiteral("帐套恢复出错！无法复制备份文件"));
            // The copy gets its place only once it has been found sound.
            TempDb copy(target + QStringLiteral(".restoring"));
            copyWithProgress(folder.backupDir() + u'/' + file, copy.path(), progress, copying);
            requireSoundAccountDb(copy.path(), file);
            if (!QFile::rename(copy.path(), target))
                throw RemoteError(QStringLiteral("帐套恢复出错！无法复制备份文件"));
            copy.keep();
            created.fileMade();
            reg->exec(
                QStringLiteral("INSERT INTO Act_ZQSys (CompanyCode, AccountNo, AccountName, CompanyName) "
                               "VALUES (?, ?, ?, '')"),
                {QString::fromLatin1(schema::kCompanyCode), no, name});
            created.keep();
            return;
        }

        // Replacing an existing account set: it must be registered, nobody may use it for the
        // whole time, and its SYS password is needed, as for deleting it.
        if (!registered(*reg, no))
            throw RemoteError(QStringLiteral("帐套恢复出错！帐套 %1 不存在").arg(no));
        if (!name.trimmed().isEmpty())
            requireFits(name, "AccountName", QStringLiteral("帐套名称"));
        const auto sole =
            soleUse(folder, no, QStringLiteral("帐套恢复出错！帐套 %1 正在使用，不能覆盖").arg(no));
        if (QFileInfo::exists(target) && !checkSysPassword(target, sysPassword))
            throw RemoteError(QStringLiteral("无效的密码, 请重新输入!"), wire::ErrorCode::WrongPassword);
        QDir().mkpath(QFileInfo(target).absolutePath());
        TempDb copy(target + QStringLiteral(".restoring"));
        QFile::remove(copy.path()); // left by a server that stopped in the middle
        copyWithProgress(folder.backupDir() + u'/' + file, copy.path(), progress, copying);
        requireSoundAccountDb(copy.path(), file);

        // The old database goes to the deleted-sets folder (an operator can bring it back), then
        // the checked copy takes its place with one rename; a failure between the two puts the
        // old one back.
        const QString aside = asideName(folder, no);
        QDir().mkpath(aside);
        QStringList moved;
        const auto putBack = [&] {
            for (const QString &suffix : moved)
                QFile::rename(aside + QStringLiteral("/ZqData.db") + suffix, target + suffix);
        };
        for (const char *suffix : kDbSuffixes) {
            const QString from = target + QLatin1String(suffix);
            if (!QFileInfo::exists(from))
                continue;
            if (!QFile::rename(from, aside + QStringLiteral("/ZqData.db") + QLatin1String(suffix))) {
                putBack();
                throw RemoteError(
                    QStringLiteral("帐套恢复出错！帐套 %1 的数据库无法移走，帐套没有改变").arg(no));
            }
            moved << QLatin1String(suffix);
        }
        if (!QFile::rename(copy.path(), target)) {
            putBack();
            throw RemoteError(QStringLiteral("帐套恢复出错！无法复制备份文件，帐套没有改变"));
        }
        copy.keep();
        if (!name.trimmed().isEmpty())
            reg->exec(QStringLiteral("UPDATE Act_ZQSys SET AccountName = ? WHERE AccountNo = ?"), {name, no});
    } catch (const storage::StorageError &e) {
        throw RemoteError(QStringLiteral("帐套恢复出错！%1").arg(told(e)));
    }
}

QVariantList listBackups(const DataFolder &folder)
{
    QVariantList out;
    const QFileInfoList files = QDir(folder.backupDir()).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &fi : files) {
        if (fi.fileName().endsWith(kPartialSuffix))
            continue;
        out << QVariantMap{{QStringLiteral("file"), fi.fileName()},
                           {QStringLiteral("accountNo"), fi.fileName().section(u'_', 0, 0)},
                           {QStringLiteral("size"), fi.size()},
                           {QStringLiteral("time"), fi.lastModified()}};
    }
    return out;
}

} // namespace zq::service::accountdb
