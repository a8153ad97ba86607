// Binding a session to an account set, the registry, the login gate and passwords.
#include "server/service/passwords.h"
#include "test_session_fixture.h"

#include <QDir>

namespace zq::test
{
namespace
{

// Calls ConnectAct with its arguments in the order server, account number, user, password. The
// tests read its int answer: 0 when the session is bound, -1 when refused.
int connectAct(service::Session &s, const QString &no, const QString &server = {}, const QString &user = {},
               const QString &password = {})
{
    return s.call(Module::Main, QStringLiteral("ConnectAct"), {server, no, user, password}).toInt();
}

using ConnectActTest = SessionFixture;

TEST_F(ConnectActTest, RefusesNamesThatAreNotPlainFolders)
{
    // Built directly from the folder and log rather than through the fixture helpers, so the
    // session starts unbound.
    service::Session s(*m_folder, m_log);
    // The empty name, dot names, names with either separator and an absolute path are each
    // refused. None of them leaves the session bound.
    for (const QString &bad : {QString(), QStringLiteral(".."), QStringLiteral("a/b"), QStringLiteral("a\\b"),
                               QStringLiteral("/tmp"), QStringLiteral(".")}) {
        EXPECT_EQ(connectAct(s, bad), -1) << bad.toStdString();
        EXPECT_TRUE(s.accountNo().isEmpty()) << bad.toStdString();
    }
}

// An account number the registry does not list is refused at once; one it lists whose folder
// has gone (moved away by hand) is bound, and its first request fails. Nothing is created.
TEST_F(ConnectActTest, UnregisteredIsRefusedRegisteredWithoutFolderFailsOnFirstRequest)
{
    service::Session s(*m_folder, m_log);
    // 999 is not in the registry, so it is refused.
    EXPECT_EQ(connectAct(s, QStringLiteral("999")), -1);
    EXPECT_TRUE(s.accountNo().isEmpty());
    // The refusal creates no folder for it.
    EXPECT_FALSE(QDir(m_tmp.path() + QStringLiteral("/999")).exists());

    {
        // The braces end reg's lifetime before the session looks the number up.
        storage::Connection reg(m_folder->systemDbPath());
        reg.exec(QStringLiteral("INSERT INTO Act_ZQSys (CompanyCode, AccountNo, AccountName) "
                                "VALUES ('ZQ', '998', '无目录')"));
    }
    // 998 is now listed, so binding succeeds even though its folder does not exist.
    EXPECT_EQ(connectAct(s, QStringLiteral("998")), 0);
    EXPECT_EQ(s.accountNo(), QStringLiteral("998"));
    // The first data request is where the missing folder shows up.
    EXPECT_THROW(s.open(Module::Main, QStringLiteral("pAppUser"), {}, {}, -1), wire::RemoteError);
    // Neither the bind nor the failed open created the folder.
    EXPECT_FALSE(QDir(m_tmp.path() + QStringLiteral("/998")).exists()); // nothing created on the way
}

TEST_F(ConnectActTest, SameNumberIsNoOpOtherNumberRefusedOnceOpen)
{
    service::Session admin(*m_folder, m_log);
    // A separate session creates account set 002. Its third argument is empty.
    admin.call(Module::Main, QStringLiteral("CreateAccount"),
               {QStringLiteral("002"), QStringLiteral("二"), QString()});
    {
        // A DQ row only 002 has, so later reads show which set the session is bound to.
        auto c = db(QStringLiteral("002"));
        c->exec(QStringLiteral("INSERT INTO DQ (ID, MC) VALUES (1, 'only-in-002')"));
    }
    // A fresh session for the rebinding checks.
    service::Session s(*m_folder, m_log);
    // While closed, a session may be rebound; ServerName/User/Password change nothing.
    EXPECT_EQ(connectAct(s, QStringLiteral("002"), QStringLiteral("host"), QStringLiteral("u"),
                         QStringLiteral("p")),
              0);
    // While not logged in, the session can switch from 002 to 001 and back.
    EXPECT_EQ(connectAct(s, QStringLiteral("001")), 0);
    EXPECT_EQ(connectAct(s, QStringLiteral("002")), 0);
    // Logging in fixes the binding to 002.
    s.call(Module::Main, QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
    wire::DataPacket p = s.open(Module::Main, QStringLiteral("pDq"), {}, {}, -1);
    ASSERT_EQ(p.rows.size(), 1);
    // Naming the bound number again still answers 0.
    EXPECT_EQ(connectAct(s, QStringLiteral("002")), 0);
    // A different number is refused once logged in, and the session stays on 002.
    EXPECT_EQ(connectAct(s, QStringLiteral("001")), -1);
    EXPECT_EQ(s.accountNo(), QStringLiteral("002"));
    p = s.open(Module::Main, QStringLiteral("pDq"), {}, {}, -1);
    ASSERT_EQ(p.rows.size(), 1);
    // The one row is 002's own, not one from 001.
    EXPECT_EQ(field(p, 0, QStringLiteral("MC")).toString(), QStringLiteral("only-in-002"));
    // The report module reads the same account set.
    p = s.open(Module::Report, QStringLiteral("pBbPub"), QStringLiteral("select MC from DQ"), {}, -1);
    // The Report module's scratch provider reads the same bound set.
    ASSERT_EQ(p.rows.size(), 1);
    EXPECT_EQ(p.rows.at(0).at(0).toString(), QStringLiteral("only-in-002"));
}

TEST_F(ConnectActTest, UnboundSessionRefusesDataRequests)
{
    service::Session s(*m_folder, m_log);
    // Login is refused until ConnectAct has bound the session.
    expectRemoteError(
        [&] {
            s.call(Module::Main, QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
        },
        QStringLiteral("未选择帐套"));
}

TEST_F(ConnectActTest, GetAccountsFollowsTheRegistry)
{
    service::Session s(*m_folder, m_log);
    // The fixture's registry lists at least one account set, so GetAccounts answers 0.
    EXPECT_EQ(s.call(Module::Main, QStringLiteral("GetAccounts"), {}).toInt(), 0);
    {
        storage::Connection reg(m_folder->systemDbPath());
        // Empties the registry directly, outside any session.
        reg.exec(QStringLiteral("DELETE FROM Act_ZQSys"));
    }
    service::Session t(*m_folder, m_log);
    // With no registry rows the answer is -1.
    EXPECT_EQ(t.call(Module::Main, QStringLiteral("GetAccounts"), {}).toInt(), -1);
    // dspAccounts is read-only for clients: registry rows change through the account-set methods.
    t.call(Module::Main, QStringLiteral("CreateAccount"),
           {QStringLiteral("003"), QStringLiteral("三"), QString()});
    // CreateAccount adds the registry row, so the answer is 0 again.
    EXPECT_EQ(t.call(Module::Main, QStringLiteral("GetAccounts"), {}).toInt(), 0);
    // dspAccounts shows exactly the one created set.
    const wire::DataPacket p = t.open(Module::Main, QStringLiteral("dspAccounts"), {}, {}, -1);
    ASSERT_EQ(p.rows.size(), 1);
    EXPECT_EQ(field(p, 0, QStringLiteral("AccountNo")).toString(), QStringLiteral("003"));
}

TEST_F(ConnectActTest, GetAccountsAnswersMinusOneWithoutRegistry)
{
    // Deletes the registry file itself, not just its rows.
    QFile::remove(m_folder->systemDbPath());
    service::Session s(*m_folder, m_log);
    // A missing file answers -1 like an empty registry.
    EXPECT_EQ(s.call(Module::Main, QStringLiteral("GetAccounts"), {}).toInt(), -1);
    // Reading the registry through dspAccounts fails when the file is gone.
    EXPECT_THROW(s.open(Module::Main, QStringLiteral("dspAccounts"), {}, {}, -1), wire::RemoteError);
}

TEST_F(ConnectActTest, DspAccountsRefusesWrites)
{
    // A logged-in session, so any refusal comes from the provider and not from the login gate.
    auto s = loggedIn();
    wire::RowChange rc;
    rc.kind = wire::RowChange::Kind::Insert;
    rc.newValues = {{QStringLiteral("AccountNo"), QStringLiteral("x")}};
    // Three routes to write the registry, and each must throw: a change set, a statement, and a
    // write statement passed as open's command text.
    EXPECT_THROW(s->apply(Module::Main, QStringLiteral("dspAccounts"), {rc}, -1), wire::RemoteError);
    EXPECT_THROW(
        s->execute(Module::Main, QStringLiteral("dspAccounts"), QStringLiteral("delete from Act_ZQSys"), {}),
        wire::RemoteError);
    EXPECT_THROW(
        s->open(Module::Main, QStringLiteral("dspAccounts"), QStringLiteral("delete from Act_ZQSys"), {}, -1),
        wire::RemoteError);
    // The registry still lists its set after the three attempts.
    EXPECT_EQ(s->call(Module::Main, QStringLiteral("GetAccounts"), {}).toInt(), 0);
}

TEST_F(ConnectActTest, MethodsOfTheMainModuleOnly)
{
    service::Session s(*m_folder, m_log);
    // ConnectAct and GetAccounts exist only on the Main module.
    EXPECT_THROW(s.call(Module::Report, QStringLiteral("ConnectAct"),
                        {QString(), QStringLiteral("001"), QString(), QString()}),
                 wire::RemoteError);
    EXPECT_THROW(s.call(Module::Report, QStringLiteral("GetAccounts"), {}), wire::RemoteError);
    // An unknown method name is refused too.
    EXPECT_THROW(s.call(Module::Main, QStringLiteral("NoSuchMethod"), {}), wire::RemoteError);
}

// ---- login gate ---------------------------------------------------------------------

using LoginTest = SessionFixture;

TEST_F(LoginTest, BeforeLoginOnlyTheLoginTrafficPasses)
{
    // A session that has not logged in, as the final check confirms.
    auto s = newSession();
    // Allowed: the registry, the clock, the user list without command text.
    EXPECT_NO_THROW(s->open(Module::Main, QStringLiteral("dspAccounts"), {}, {}, -1));
    EXPECT_NO_THROW(s->call(Module::Main, QStringLiteral("GetServerDate"), {}));
    // The user list without command text returns only ID, uCode and uName, and no other AppUser
    // columns. Its one row is SYS.
    const wire::DataPacket users = s->open(Module::Main, QStringLiteral("pAppUser"), {}, {}, -1);
    EXPECT_EQ(fieldNames(users),
              (QStringList{QStringLiteral("ID"), QStringLiteral("uCode"), QStringLiteral("uName")}));
    ASSERT_EQ(users.rows.size(), 1);
    EXPECT_EQ(field(users, 0, QStringLiteral("uCode")).toString(), QStringLiteral("SYS"));

    // Refused: everything else.
    const QString notLoggedIn = QStringLiteral("请先登录");
    expectRemoteError(
        [&] {
            // The same provider with its own command text is refused.
            s->open(Module::Main, QStringLiteral("pAppUser"), QStringLiteral("select * from AppUser"), {},
                    -1);
        },
        notLoggedIn);
    expectRemoteError([&] { s->open(Module::Main, QStringLiteral("pKh"), {}, {}, -1); }, notLoggedIn);
    expectRemoteError(
        [&] { s->open(Module::Report, QStringLiteral("pBbPub"), QStringLiteral("select 1"), {}, -1); },
        notLoggedIn);
    expectRemoteError(
        [&] { s->execute(Module::Main, QStringLiteral("pTmp"), QStringLiteral("delete from KH"), {}); },
        notLoggedIn);
    // Apply is refused even with an empty change set, and applyBatch with no steps.
    expectRemoteError([&] { s->apply(Module::Main, QStringLiteral("pKh"), {}, -1); }, notLoggedIn);
    expectRemoteError([&] { s->applyBatch(Module::Main, {}); }, notLoggedIn);
    expectRemoteError(
        [&] {
            // SetFilter's arguments arrive as one list.
            s->call(Module::Main, QStringLiteral("SetFilter"),
                    {QVariantList{QStringLiteral("Kh"), QString()}});
        },
        notLoggedIn);
    expectRemoteError(
        [&] { s->call(Module::Main, QStringLiteral("NextBillNo"), {QStringLiteral("CGSH200605")}); },
        notLoggedIn);
    expectRemoteError(
        [&] {
            s->call(Module::Main, QStringLiteral("NextId"), {QStringLiteral("KH"), QStringLiteral("ID")});
        },
        notLoggedIn);
    expectRemoteError(
        [&] { s->call(Module::Main, QStringLiteral("BackupAccount"), {QStringLiteral("001")}); },
        notLoggedIn);
    expectRemoteError([&] { s->call(Module::Main, QStringLiteral("ListBackups"), {}); }, notLoggedIn);
    expectRemoteError(
        [&] {
            s->call(Module::Main, QStringLiteral("ChangePassword"), {QString(), QStringLiteral("x")});
        },
        notLoggedIn);
    // None of the refused calls logged the session in.
    EXPECT_FALSE(s->isLoggedIn());
}

TEST_F(LoginTest, WrongCodeAndWrongPasswordAreRefused)
{
    auto s = newSession();
    expectRemoteError(
        [&] {
            // An unknown code and a wrong password are refused with different messages.
            s->call(Module::Main, QStringLiteral("Login"), {QStringLiteral("NOBODY"), QString()});
        },
        QStringLiteral("无效的用户代码"));
    expectRemoteError(
        [&] {
            s->call(Module::Main, QStringLiteral("Login"), {QStringLiteral("SYS"), QStringLiteral("x")});
        },
        QStringLiteral("无效的密码"));
    // The two failures left the session logged out.
    EXPECT_FALSE(s->isLoggedIn());
    // The code is matched without regard to case, as the user table's unique key does.
    const QVariantMap user =
        s->call(Module::Main, QStringLiteral("Login"), {QStringLiteral("sys"), QString()}).toMap();
    // A lower-case code logs into SYS.
    EXPECT_TRUE(s->isLoggedIn());
    // The returned map holds the stored code, in its stored case, along with the user's ID and
    // names.
    EXPECT_EQ(user.value(QStringLiteral("uCode")).toString(), QStringLiteral("SYS"));
    EXPECT_EQ(user.value(QStringLiteral("ID")).toLongLong(), 1);
    EXPECT_TRUE(user.contains(QStringLiteral("uName")));
    EXPECT_TRUE(user.contains(QStringLiteral("gName")));
}

TEST_F(LoginTest, LegacyPlainPasswordIsUpgradedToHash)
{
    // A user whose stored password is plain text.
    db()->exec(QStringLiteral(
        "INSERT INTO AppUser (ID, uCode, uName, uPassword, gName) VALUES (2, 'ZS', '张三', 'Abc', 'g')"));
    auto s = newSession();
    expectRemoteError(
        [&] {
            // Plain stored passwords are compared with case, so a lower-cased entry fails.
            s->call(Module::Main, QStringLiteral("Login"), {QStringLiteral("ZS"), QStringLiteral("abc")});
        },
        QStringLiteral("无效的密码"));
    // The right entry logs in.
    const QVariantMap user =
        s->call(Module::Main, QStringLiteral("Login"), {QStringLiteral("ZS"), QStringLiteral("Abc")}).toMap();
    EXPECT_EQ(user.value(QStringLiteral("uName")).toString(), QStringLiteral("张三"));
    const QString stored =
        db()->scalar(QStringLiteral("SELECT uPassword FROM AppUser WHERE ID = 2")).toString();
    // The same successful login replaced the plain text with a hash.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$"))) << stored.toStdString();
    // A new session logs in against the hash. Case still matters afterwards.
    auto again = newSession();
    EXPECT_NO_THROW(
        again->call(Module::Main, QStringLiteral("Login"), {QStringLiteral("ZS"), QStringLiteral("Abc")}));
    expectRemoteError(
        [&] {
            again->call(Module::Main, QStringLiteral("Login"), {QStringLiteral("ZS"), QStringLiteral("abc")});
        },
        QStringLiteral("无效的密码"));
}

TEST_F(LoginTest, ChangePasswordNeedsTheOldOneAndStoresAHash)
{
    auto s = loggedIn();
    expectRemoteError(
        [&] {
            // ChangePassword takes the old password first, then the new one. A wrong old one is
            // refused.
            s->call(Module::Main, QStringLiteral("ChangePassword"),
                    {QStringLiteral("wrong"), QStringLiteral("new")});
        },
        QStringLiteral("原口令输入错误"));
    expectRemoteError(
        [&] {
            // SYS's old password is empty. This new password is refused, and the test checks only
            // that the message contains the character 8.
            s->call(Module::Main, QStringLiteral("ChangePassword"), {QString(), QStringLiteral("123456789")});
        },
        QStringLiteral("8"));
    // This new password is accepted.
    s->call(Module::Main, QStringLiteral("ChangePassword"), {QString(), QStringLiteral("新密码")});
    const QString stored =
        db()->scalar(QStringLiteral("SELECT uPassword FROM AppUser WHERE ID = 1")).toString();
    // What is stored is a hash, never the entered text.
    EXPECT_TRUE(service::passwords::isHashed(stored));
    auto t = newSession();
    // The old empty password no longer logs in; the new one does.
    EXPECT_THROW(t->call(Module::Main, QStringLiteral("Login"), {QStringLiteral("SYS"), QString()}),
                 wire::RemoteError);
    EXPECT_NO_THROW(
        t->call(Module::Main, QStringLiteral("Login"), {QStringLiteral("SYS"), QStringLiteral("新密码")}));
}

TEST(PasswordsTest, VerifyRules)
{
    // Set before the hash call below, and not unset by the test.
    qputenv("ZQ_PWHASH_FAST", "1");
    const QString h = service::passwords::hash(QStringLiteral("pw"));
    // The rules being checked are these. An empty stored password accepts only an empty entry. A
    // hash accepts only its exact password, with case and not empty. Plain stored text is compared
    // exactly.
    struct Case {
        const char *entered;
        QString stored;
        bool ok;
    } cases[] = {
        {"", QString(), true},
        {"x", QString(), false},
        {"pw", h, true},
        {"PW", h, false},
        {"", h, false},
        {"Plain", QStringLiteral("Plain"), true},
        {"plain", QStringLiteral("Plain"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(service::passwords::verify(QString::fromUtf8(c.entered), c.stored), c.ok)
            << c.entered << " vs " << c.stored.toStdString();
    EXPECT_NE(service::passwords::hash(QStringLiteral("pw")), h); // salted
}

// ---- clock --------------------------------------------------------------------------

TEST_F(ConnectActTest, ServerClockFollowsFakeNow)
{
    // The fake clock is given as text, and both modules answer from it.
    qputenv("ZQ_FAKE_NOW", "2009-03-03 09:05:00");
    service::Session s(*m_folder, m_log);
    for (Module m : {Module::Main, Module::Report}) {
        // The date answer is the date part of the fake time, and the date-time answer is its full
        // text.
        EXPECT_EQ(s.call(m, QStringLiteral("GetServerDate"), {}).toString(), QStringLiteral("2009-03-03"));
        EXPECT_EQ(s.call(m, QStringLiteral("GetServerDateTime"), {}).toString(),
                  QStringLiteral("2009-03-03 09:05:00"));
    }
    // Without the variable the real clock is read. The check that the date differs holds only
    // while the real date is not the fake one.
    qunsetenv("ZQ_FAKE_NOW");
    const QString today = s.call(Module::Main, QStringLiteral("GetServerDate"), {}).toString();
    EXPECT_NE(today, QStringLiteral("2009-03-03"));
    // The real answer uses the same yyyy-MM-dd form as the fake one.
    EXPECT_TRUE(QDate::fromString(today, QStringLiteral("yyyy-MM-dd")).isValid()) << today.toStdString();
}

} // namespace
} // namespace zq::test
