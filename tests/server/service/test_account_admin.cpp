// Account sets that others may be using: deleting and replacing only while nobody works in
// them, restoring only sound account databases, backups consistent while others write.
#include "server/service/accountuse.h"
#include "test_session_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <thread>

namespace zq::test
{
namespace
{

class AccountAdminTest : public AccountFixture
{
protected:
    // A second account set "002" with the SYS password "sys" and one area row "二号".
    void makeSecondSet()
    {
        service::Session admin(*m_folder, m_log);
        call(admin, "CreateAccount", {QStringLiteral("002"), QStringLiteral("二"), QString()});
        auto s = loggedIn(QStringLiteral("002"));
        call(*s, "ChangePassword", {QString(), QStringLiteral("sys")});
        s->execute(Module::Main, QStringLiteral("pTmp"),
                   QStringLiteral("insert into DQ (ID, MC) values (2, '二号')"), {});
    }
    // A session logged in to "002" as SYS.
    std::unique_ptr<service::Session> inSecondSet()
    {
        auto s = newSession(QStringLiteral("002"));
        call(*s, "Login", {QStringLiteral("SYS"), QStringLiteral("sys")});
        return s;
    }
    // A backup of "001" holding the area row "一号"; its file name.
    QString backupOfFirst()
    {
        auto s = loggedIn();
        s->execute(Module::Main, QStringLiteral("pTmp"),
                   QStringLiteral("insert into DQ (ID, MC) values (1, '一号')"), {});
        return call(*s, "BackupAccount").toString();
    }
    QString backupPath(const QString &file) const { return m_folder->backupDir() + u'/' + file; }
    QStringList areaNames(const QString &no)
    {
        QStringList out;
        storage::Connection c(m_folder->accountDbPath(no));
        storage::Statement st = c.prepare(QStringLiteral("SELECT MC FROM DQ ORDER BY ID"));
        while (st.step())
            out << st.value(0).toString();
        return out;
    }
    int deletedEntries() const
    {
        return int(QDir(m_tmp.path() + QStringLiteral("/Deleted"))
                       .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                       .size());
    }
};

wire::ErrorCode codeOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const wire::RemoteError &e) {
        return e.code();
    }
    ADD_FAILURE() << "no error";
    return wire::ErrorCode::Failed;
}

// Another session working in the set stops its deletion; once it ends, the set goes to the
// deleted-sets folder.
TEST_F(AccountAdminTest, DeleteIsRefusedWhileAnySessionWorksInTheSet)
{
    makeSecondSet();
    auto user = inSecondSet();
    service::Session admin(*m_folder, m_log);
    expectRemoteError(
        [&] {
            call(admin, "DeleteAccount", {QStringLiteral("002"), QStringLiteral("sys")});
        },
        QStringLiteral("删除帐套出错，帐套正在使用！"));
    EXPECT_EQ(codeOf([&] {
                  call(admin, "DeleteAccount", {QStringLiteral("002"), QStringLiteral("sys")});
              }),
              wire::ErrorCode::AccountInUse);
    EXPECT_EQ(registryName(QStringLiteral("002")), QStringLiteral("二"));
    // The user goes on working undisturbed.
    EXPECT_EQ(user->open(Module::Main, QStringLiteral("pDq"), {}, {}, -1).rows.size(), 1);

    user.reset();
    EXPECT_EQ(codeOf([&] {
                  call(admin, "DeleteAccount", {QStringLiteral("002"), QStringLiteral("x")});
              }),
              wire::ErrorCode::WrongPassword);
    call(admin, "DeleteAccount", {QStringLiteral("002"), QStringLiteral("sys")});
    EXPECT_TRUE(registryName(QStringLiteral("002")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_folder->accountDbPath(QStringLiteral("002"))));
    ASSERT_EQ(deletedEntries(), 1);
    const QString aside = QDir(m_tmp.path() + QStringLiteral("/Deleted"))
                              .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)
                              .first()
                              .absoluteFilePath();
    EXPECT_TRUE(aside.section(u'/', -1).startsWith(QStringLiteral("002_")));
    EXPECT_TRUE(QFileInfo::exists(aside + QStringLiteral("/ZqData.db"))); // an operator can bring it back
}

// While a set is being deleted or replaced nobody starts to work in it.
TEST_F(AccountAdminTest, NoSessionOpensASetHeldForDeletion)
{
    const QString path = m_folder->accountDbPath(QStringLiteral("001"));
    {
        auto held = service::AccountUse::exclusive(path);
        ASSERT_TRUE(held);
        EXPECT_FALSE(service::AccountUse::exclusive(path)); // one holder at a time
        auto s = newSession();
        EXPECT_EQ(codeOf([&] {
                      s->call(Module::Main, QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
                  }),
                  wire::ErrorCode::AccountInUse);
        EXPECT_EQ(service::AccountUse::users(path), 0);
    }
    auto s = loggedIn();
    EXPECT_TRUE(s->isLoggedIn());
    EXPECT_EQ(service::AccountUse::users(path), 1);
    EXPECT_FALSE(service::AccountUse::exclusive(path));
    s.reset();
    EXPECT_EQ(service::AccountUse::users(path), 0);
}

// A damaged backup, a database of another program and a file that is no database at all are
// each refused with a clear message; nothing is created or registered.
TEST_F(AccountAdminTest, RestoreRefusesFilesThatAreNoSoundAccountDatabase)
{
    const QString good = backupOfFirst();

    // Damage: pages in the middle of the file overwritten.
    const QString damaged = QStringLiteral("001_damaged_ZqData.db");
    ASSERT_TRUE(QFile::copy(backupPath(good), backupPath(damaged)));
    {
        QFile f(backupPath(damaged));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        ASSERT_GT(size, 64 * 4096);
        for (qint64 at = 8 * 4096; at < size - 4096; at += 16 * 4096) {
            f.seek(at);
            f.write(QByteArray(4096, '\x5a'));
        }
    }
    // Another program's database.
    const QString foreign = QStringLiteral("other_ZqData.db");
    {
        storage::Connection other(backupPath(foreign), true);
        other.exec(QStringLiteral("CREATE TABLE Kunden (Nr INTEGER, Name TEXT)"));
    }
    // An account database of which one column is missing.
    const QString older = QStringLiteral("001_older_ZqData.db");
    ASSERT_TRUE(QFile::copy(backupPath(good), backupPath(older)));
    {
        storage::Connection c(backupPath(older));
        c.exec(QStringLiteral("ALTER TABLE DQ DROP COLUMN MC"));
    }
    // Text.
    const QString text = QStringLiteral("notes_ZqData.db");
    {
        QFile f(backupPath(text));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(10000, 'x'));
    }

    auto s = loggedIn();
    const struct {
        QString file;
        const char *message;
    } cases[] = {
        {damaged, "帐套恢复出错！"},
        {foreign, "不是本系统的帐套数据库（缺少表"},
        {older, "表 DQ 缺少列 MC"},
        {text, "不是可用的帐套数据库"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        expectRemoteError(
            [&] {
                call(*s, "RestoreAccount", {c.file, QStringLiteral("009"), QStringLiteral("恢复")});
            },
            QString::fromUtf8(c.message));
        EXPECT_TRUE(registryName(QStringLiteral("009")).isEmpty());
        EXPECT_FALSE(QDir(m_tmp.path() + QStringLiteral("/009")).exists());
    }
    // A backup still being written is neither listed nor restored.
    ASSERT_TRUE(QFile::copy(backupPath(good), backupPath(QStringLiteral("001_20990101_ZqData.db.partial"))));
    for (const QVariant &b : call(*s, "ListBackups").toList())
        EXPECT_FALSE(b.toMap().value(QStringLiteral("file")).toString().endsWith(QStringLiteral(".partial")));
    expectRemoteError(
        [&] {
            call(*s, "RestoreAccount",
                 {QStringLiteral("001_20990101_ZqData.db.partial"), QStringLiteral("009"),
                  QStringLiteral("恢复")});
        },
        QStringLiteral("不存在"));
    // And the sound one restores.
    call(*s, "RestoreAccount", {good, QStringLiteral("009"), QStringLiteral("恢复")});
    EXPECT_EQ(areaNames(QStringLiteral("009")), QStringList{QStringLiteral("一号")});
    EXPECT_FALSE(
        QFileInfo::exists(m_folder->accountDbPath(QStringLiteral("009")) + QStringLiteral(".restoring")));
}

// Restoring over an existing set: its SYS password, nobody in it, a sound file; the old
// database waits in the deleted-sets folder; a refused restore leaves the set as it was.
TEST_F(AccountAdminTest, RestoreReplacesAnExistingSetWholeOrNotAtAll)
{
    makeSecondSet();
    const QString good = backupOfFirst();
    const QString damaged = QStringLiteral("001_damaged_ZqData.db");
    ASSERT_TRUE(QFile::copy(backupPath(good), backupPath(damaged)));
    {
        QFile f(backupPath(damaged));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(0);
        f.write(QByteArray(100, '\0')); // the header
    }
    auto s = loggedIn();
    const auto restore = [&](const QString &file, const QString &password) {
        call(*s, "RestoreAccount", {file, QStringLiteral("002"), QStringLiteral("二（恢复）"), password});
    };

    EXPECT_EQ(codeOf([&] { restore(good, QStringLiteral("wrong")); }), wire::ErrorCode::WrongPassword);
    {
        auto user = inSecondSet();
        expectRemoteError([&] { restore(good, QStringLiteral("sys")); }, QStringLiteral("正在使用"));
        EXPECT_EQ(codeOf([&] { restore(good, QStringLiteral("sys")); }), wire::ErrorCode::AccountInUse);
    }
    expectRemoteError([&] { restore(damaged, QStringLiteral("sys")); }, QStringLiteral("帐套没有改变"));
    // The own set is in use by the one who restores.
    EXPECT_EQ(codeOf([&] {
                  call(*s, "RestoreAccount", {good, QStringLiteral("001"), QString(), QString()});
              }),
              wire::ErrorCode::AccountInUse);
    EXPECT_EQ(areaNames(QStringLiteral("002")), QStringList{QStringLiteral("二号")});
    EXPECT_EQ(registryName(QStringLiteral("002")), QStringLiteral("二"));
    EXPECT_EQ(deletedEntries(), 0);

    restore(good, QStringLiteral("sys"));
    EXPECT_EQ(areaNames(QStringLiteral("002")), QStringList{QStringLiteral("一号")});
    EXPECT_EQ(registryName(QStringLiteral("002")), QStringLiteral("二（恢复）"));
    ASSERT_EQ(deletedEntries(), 1);
    const QString aside = QDir(m_tmp.path() + QStringLiteral("/Deleted"))
                              .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)
                              .first()
                              .absoluteFilePath();
    storage::Connection old(aside + QStringLiteral("/ZqData.db"));
    EXPECT_EQ(old.scalar(QStringLiteral("SELECT MC FROM DQ")).toString(), QStringLiteral("二号"));
    // The restored set logs in with the password the backup holds (001's: empty).
    auto again = loggedIn(QStringLiteral("002"));
    EXPECT_TRUE(again->isLoggedIn());
}

// A backup taken while another session keeps saving documents (master and lines in one batch)
// is a sound database holding every document committed before it began, each whole.
TEST_F(AccountAdminTest, BackupWhileAnotherSessionSavesDocuments)
{
    auto writer = loggedIn();
    const auto saveDocument = [&](int id) {
        QList<wire::BatchStep> steps;
        wire::BatchStep master;
        master.provider = QStringLiteral("pTmp");
        master.commandText =
            QStringLiteral("insert into CGSHZB (ID, DJBH, RQ, uFlag) values (?, ?, #2026-12-01#, 0)");
        master.params = {id, QStringLiteral("CS%1").arg(id, 8, 10, QLatin1Char('0'))};
        steps << master;
        for (int hh = 1; hh <= 5; ++hh) {
            wire::BatchStep line;
            line.provider = QStringLiteral("pTmp");
            line.commandText =
                QStringLiteral("insert into CGSH (ZBID, HH, HPID, SL, DJ) values (?, ?, 1, ?, 2.5)");
            line.params = {id, hh, hh};
            steps << line;
        }
        writer->applyBatch(Module::Main, steps);
    };
    // A database big enough that the copy takes many steps.
    {
        auto c = db();
        c->begin();
        for (int i = 0; i < 20000; ++i)
            c->exec(QStringLiteral("INSERT INTO DQ (ID, MC) VALUES (?, ?)"),
                    {100000 + i, QStringLiteral("填充%1").arg(i).repeated(3).left(12)});
        c->commit();
    }
    for (int id = 1; id <= 20; ++id)
        saveDocument(id);

    std::atomic<int> committed{20};
    std::atomic<bool> stop{false};
    std::thread saver([&] {
        for (int id = 21; !stop; ++id) {
            saveDocument(id);
            committed = id;
        }
    });
    while (committed < 40)
        std::this_thread::yield();
    auto backup = loggedIn();
    const int before = committed;
    int steps = 0;
    const QString file = backup
                             ->call(Module::Main, QStringLiteral("BackupAccount"), {},
                                    [&](qint64, qint64, const QString &) {
                                        ++steps;
                                        return true;
                                    })
                             .toString();
    const int after = committed;
    stop = true;
    saver.join();
    EXPECT_GT(after, before) << "the saves went on during the backup";

    storage::Connection copy(backupPath(file));
    EXPECT_EQ(copy.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    const int masters = copy.scalar(QStringLiteral("SELECT count(*) FROM CGSHZB")).toInt();
    EXPECT_GE(masters, before);
    EXPECT_EQ(copy.scalar(QStringLiteral("SELECT max(ID) FROM CGSHZB")).toInt(), masters); // no gaps
    EXPECT_EQ(copy.scalar(QStringLiteral("SELECT count(*) FROM CGSH")).toInt(),
              masters * 5); // every one whole
    EXPECT_EQ(copy.scalar(QStringLiteral("SELECT count(*) FROM DQ")).toInt(), 20000);
}

} // namespace
} // namespace zq::test
