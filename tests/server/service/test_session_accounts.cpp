// Account-set administration: create, rename, delete, backup, restore.
#include "test_session_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zq::test
{
namespace
{

using AccountTest = AccountFixture;

// Account set 001 already exists and is registered before any call here, so the first checks test
// what the fixture's creation left. The table of bad inputs then probes each refusal of
// CreateAccount.
TEST_F(AccountTest, CreateCopiesTheTemplateAndRegisters)
{
    service::Session s(*m_folder, m_log);
    EXPECT_TRUE(QFileInfo::exists(m_folder->accountDbPath(QStringLiteral("001"))));
    EXPECT_EQ(registryName(QStringLiteral("001")), QStringLiteral("测试帐套"));
    // The new account set has the seeded SYS user.
    auto t = loggedIn(QStringLiteral("001"));
    EXPECT_TRUE(t->isLoggedIn());

    const struct {
        const char *no;
        const char *name;
        const char *message;
    } bad[] = {
        {"", "x", "帐套代码不能为空"},   {"../x", "x", "帐套代码不能含有"}, {"a/b", "x", "帐套代码不能含有"},
        {"002", "", "帐套名称不能为空"}, {"001", "again", "已存在"},
    };
    for (const auto &b : bad)
        expectRemoteError(
            [&] {
                call(s, "CreateAccount", {QString::fromUtf8(b.no), QString::fromUtf8(b.name), QString()});
            },
            QString::fromUtf8(b.message));
    EXPECT_EQ(registryName(QStringLiteral("001")), QStringLiteral("测试帐套"));
    // No folder named x appears under the temporary root, so neither path-like number made a
    // folder before being refused.
    EXPECT_FALSE(QDir(m_tmp.path() + QStringLiteral("/x")).exists());
}

// A refused creation leaves nothing on the disk, whether it is refused before the copy (a value
// the registry cannot hold) or after it (the registry write itself fails).
TEST_F(AccountTest, RefusedCreateLeavesNothingBehind)
{
    service::Session s(*m_folder, m_log);
    // Fifty-one characters, one over the 50-character limit that the expected message names.
    const QString longNo(51, QLatin1Char('9'));
    const struct {
        QString no;
        QString name;
        QString company;
        const char *message;
    } bad[] = {
        {longNo, QStringLiteral("长"), QString(), "帐套代码不能超过 50 个字符"},
        {QStringLiteral("003"), QString(51, QChar(0x540d)), QString(), "帐套名称不能超过 50 个字符"},
        {QStringLiteral("003"), QStringLiteral("x"), QString(51, QLatin1Char('c')),
         "单位名称不能超过 50 个字符"},
        {QStringLiteral("0\n3"), QStringLiteral("x"), QString(), "控制字符"},
    };
    // After each refusal, nothing may exist under the temporary root at the number's path and the
    // registry must hold no name for it. SCOPED_TRACE labels any failure with the case's message.
    for (const auto &b : bad) {
        SCOPED_TRACE(b.message);
        expectRemoteError(
            [&] {
                call(s, "CreateAccount", {b.no, b.name, b.company});
            },
            QString::fromUtf8(b.message));
        EXPECT_FALSE(QFileInfo::exists(m_tmp.path() + u'/' + b.no));
        EXPECT_TRUE(registryName(b.no).isEmpty());
    }

    // The registry write fails after the template was copied: folder and file go again.
    {
        // The trigger aborts every insert into Act_ZQSys, so a creation gets past the template
        // copy and fails only at the registry write. The block closes this connection before the
        // session touches the registry.
        storage::Connection reg(m_folder->systemDbPath());
        reg.exec(QStringLiteral("CREATE TRIGGER refuse_new BEFORE INSERT ON Act_ZQSys "
                                "BEGIN SELECT RAISE(ABORT, '登记库拒绝新的帐套'); END"));
    }
    expectRemoteError(
        [&] {
            call(s, "CreateAccount", {QStringLiteral("003"), QStringLiteral("三"), QString()});
        },
        QStringLiteral("登记库拒绝新的帐套"));
    EXPECT_FALSE(QFileInfo::exists(m_tmp.path() + QStringLiteral("/003")));
    // A fixed clock makes the backup name predictable. The restore below then hits the same
    // registry refusal, which shows that a failed restore also removes the folder it made.
    qputenv("ZQ_FAKE_NOW", "2006-03-08 10:00:00");
    auto admin = loggedIn();
    const QString backup = call(*admin, "BackupAccount", {QStringLiteral("001")}).toString();
    qunsetenv("ZQ_FAKE_NOW");
    expectRemoteError(
        [&] {
            call(*admin, "RestoreAccount", {backup, QStringLiteral("004"), QStringLiteral("四")});
        },
        QStringLiteral("登记库拒绝新的帐套"));
    EXPECT_FALSE(QFileInfo::exists(m_tmp.path() + QStringLiteral("/004")));
    {
        storage::Connection reg(m_folder->systemDbPath());
        // Once the trigger is dropped, creating 003 succeeds, so the earlier failed attempt left
        // nothing that blocks reuse of the number.
        reg.exec(QStringLiteral("DROP TRIGGER refuse_new"));
    }
    call(s, "CreateAccount", {QStringLiteral("003"), QStringLiteral("三"), QString()});
    EXPECT_EQ(registryName(QStringLiteral("003")), QStringLiteral("三"));
}

// Only account sets of the registry can be bound to: a database in a folder of the data folder
// that the registry does not list (left by hand, or by an older failed creation) is not served.
TEST_F(AccountTest, BindingIsOnlyToRegisteredAccountSets)
{
    for (const QString &no : {QString(51, QLatin1Char('9')), QStringLiteral("stray")}) {
        const QString path = m_folder->accountDbPath(no);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(QFile::copy(m_folder->templateDbPath(), path));
        service::Session s(*m_folder, m_log);
        EXPECT_EQ(call(s, "ConnectAct", {QString(), no, QString(), QString()}).toInt(), -1);
        EXPECT_THROW(call(s, "Login", {QStringLiteral("SYS"), QString()}), wire::RemoteError);
        EXPECT_FALSE(s.isLoggedIn());
    }
    service::Session s(*m_folder, m_log);
    EXPECT_EQ(call(s, "ConnectAct", {QString(), QStringLiteral("001"), QString(), QString()}).toInt(), 0);
}

// A database already at 002's path is kept. CreateAccount registers it without copying the
// template over it, and the Marker table surviving proves the file was not replaced.
TEST_F(AccountTest, CreateKeepsAnExistingDatabase)
{
    QDir().mkpath(m_tmp.path() + QStringLiteral("/002"));
    {
        storage::Connection c(m_folder->accountDbPath(QStringLiteral("002")), true);
        c.exec(QStringLiteral("CREATE TABLE Marker (X INTEGER)"));
    }
    service::Session s(*m_folder, m_log);
    call(s, "CreateAccount", {QStringLiteral("002"), QStringLiteral("二"), QString()});
    EXPECT_EQ(registryName(QStringLiteral("002")), QStringLiteral("二"));
    storage::Connection c(m_folder->accountDbPath(QStringLiteral("002")));
    EXPECT_FALSE(c.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'Marker'")).isNull());
}

TEST_F(AccountTest, RenameChangesOnlyTheName)
{
    service::Session s(*m_folder, m_log);
    // Renaming touches only the registry name. An empty name and an unknown number are both
    // refused, as the lines below check.
    call(s, "RenameAccount", {QStringLiteral("001"), QStringLiteral("新名")});
    EXPECT_EQ(registryName(QStringLiteral("001")), QStringLiteral("新名"));
    EXPECT_THROW(call(s, "RenameAccount", {QStringLiteral("001"), QString()}), wire::RemoteError);
    EXPECT_THROW(call(s, "RenameAccount", {QStringLiteral("404"), QStringLiteral("x")}), wire::RemoteError);
}

TEST_F(AccountTest, DeleteNeedsTheSysPassword)
{
    service::Session admin(*m_folder, m_log);
    call(admin, "CreateAccount", {QStringLiteral("002"), QStringLiteral("二"), QString()});
    {
        auto s = loggedIn(QStringLiteral("002"));
        // Gives SYS in 002 the password "sys" in place of the empty one. The block ends that
        // session before the delete attempts.
        call(*s, "ChangePassword", {QString(), QStringLiteral("sys")});
    }
    service::Session s(*m_folder, m_log);
    expectRemoteError(
        [&] {
            call(s, "DeleteAccount", {QStringLiteral("002"), QStringLiteral("wrong")});
        },
        QStringLiteral("无效的密码"));
    EXPECT_EQ(registryName(QStringLiteral("002")), QStringLiteral("二"));
    EXPECT_TRUE(QFileInfo::exists(m_folder->accountDbPath(QStringLiteral("002"))));

    // The session's own account set cannot be deleted.
    auto own = newSession(QStringLiteral("002"));
    // This session is bound to 002 and logged in, so deleting 002 from it must be refused while it
    // is in use.
    call(*own, "Login", {QStringLiteral("SYS"), QStringLiteral("sys")});
    expectRemoteError(
        [&] {
            call(*own, "DeleteAccount", {QStringLiteral("002"), QStringLiteral("sys")});
        },
        QStringLiteral("正在使用"));

    // Ending the only session still working in 002 is what lets the deletion below go through.
    own.reset(); // nobody works in it any more
    call(s, "DeleteAccount", {QStringLiteral("002"), QStringLiteral("sys")});
    EXPECT_TRUE(registryName(QStringLiteral("002")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_folder->accountDbPath(QStringLiteral("002"))));
    // The deleted database leaves its account path but lands in a Deleted folder under the
    // temporary root.
    EXPECT_FALSE(QDir(m_tmp.path() + QStringLiteral("/Deleted")).isEmpty()); // moved aside, not destroyed
    // ".." as an account number is refused, so deletion cannot reach outside the account folders.
    EXPECT_THROW(call(s, "DeleteAccount", {QStringLiteral(".."), QString()}), wire::RemoteError);
}

TEST_F(AccountTest, BackupAndRestoreAsANewAccountSet)
{
    qputenv("ZQ_FAKE_NOW", "2006-03-08 10:00:00");
    auto s = loggedIn();
    db()->exec(QStringLiteral("INSERT INTO DQ (ID, MC) VALUES (1, '备份前')"));
    s->open(Module::Main, QStringLiteral("pDq"), {}, {}, -1);
    const QString first = call(*s, "BackupAccount", {QStringLiteral("001")}).toString();
    EXPECT_EQ(first, QStringLiteral("001_20060308_ZqData.db"));
    const QString second = call(*s, "BackupAccount", {QStringLiteral("001")}).toString();
    // A second backup on the same day gets a distinct name, so ListBackups then counts two files.
    EXPECT_NE(second, first); // the first backup is never overwritten
    // There is no account set 002 in this test, so backing it up fails.
    EXPECT_THROW(call(*s, "BackupAccount", {QStringLiteral("002")}), wire::RemoteError);

    const QVariantList backups = call(*s, "ListBackups").toList();
    ASSERT_EQ(backups.size(), 2);
    QVariantMap b;
    for (const QVariant &v : backups) {
        if (v.toMap().value(QStringLiteral("file")).toString() == first)
            b = v.toMap();
    }
    ASSERT_FALSE(b.isEmpty());
    EXPECT_EQ(b.value(QStringLiteral("accountNo")).toString(), QStringLiteral("001"));
    EXPECT_GT(b.value(QStringLiteral("size")).toLongLong(), 0);

    for (const auto &bad :
         {QVariantList{QStringLiteral("../ZqSys.db"), QStringLiteral("009"), QStringLiteral("x")},
          QVariantList{first, QStringLiteral("001"), QStringLiteral("x")},
          QVariantList{first, QStringLiteral("../009"), QStringLiteral("x")},
          QVariantList{QStringLiteral("missing.db"), QStringLiteral("009"), QStringLiteral("x")}})
        EXPECT_THROW(call(*s, "RestoreAccount", bad), wire::RemoteError);
    EXPECT_FALSE(QDir(m_tmp.path() + QStringLiteral("/009")).exists());

    // A valid restore registers 009 under the new name, and logging in there shows the row
    // inserted before the backup.
    call(*s, "RestoreAccount", {first, QStringLiteral("009"), QStringLiteral("恢复")});
    EXPECT_EQ(registryName(QStringLiteral("009")), QStringLiteral("恢复"));
    auto r = loggedIn(QStringLiteral("009"));
    const wire::DataPacket p = r->open(Module::Main, QStringLiteral("pDq"), {}, {}, -1);
    ASSERT_EQ(p.rows.size(), 1);
    EXPECT_EQ(field(p, 0, QStringLiteral("MC")).toString(), QStringLiteral("备份前"));
    // Clears the fixed clock so that later tests read the real time.
    qunsetenv("ZQ_FAKE_NOW");
}

} // namespace
} // namespace zq::test
