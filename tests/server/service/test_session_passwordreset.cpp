// An administrator's reset of another user's password (ResetPassword): who may, whom, and that
// the next login needs the new password.
#include "server/service/passwords.h"
#include "test_session_fixture.h"
#include "wire/remoteerror.h"

namespace zq::test
{

namespace
{

class PasswordResetTest : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        if (HasFatalFailure())
            return;
        // 2 belongs to a group holding the user administration, 3 to one without it.
        db()->exec(QStringLiteral("INSERT INTO AppUser (ID, uCode, uName, uPassword, gName) VALUES "
                                  "(2, 'ADM', '管理员乙', '', '管理组'), (3, 'ZS', '张三', 'old', '销售组'), "
                                  "(4, 'LS', '李四', '', '销售组')"));
        db()->exec(
            QStringLiteral("INSERT INTO Sys_GroupFuncRight VALUES ('ZQ', '管理组', '0101', 'mnuUser', '', "
                           "'2026-01-01'), ('ZQ', '销售组', '0201', 'mnuCgsh', 'Insert', '2026-01-01')"));
    }

    std::unique_ptr<service::Session> as(const QString &code, const QString &password = {})
    {
        auto s = newSession();
        s->call(Module::Main, QStringLiteral("Login"), {code, password});
        return s;
    }

    bool canLogin(const QString &code, const QString &password)
    {
        auto s = newSession();
        try {
            s->call(Module::Main, QStringLiteral("Login"), {code, password});
            return true;
        } catch (const wire::RemoteError &) {
            return false;
        }
    }
};

} // namespace

TEST_F(PasswordResetTest, WhoMayResetWhom)
{
    struct Case {
        const char *caller;
        qint64 target;
        bool allowed;
    } cases[] = {
        {"SYS", 3, true},  // the administrator, anybody
        {"sys", 1, true},  // the administrator, himself (any case of the code)
        {"ADM", 3, true},  // a group with the user administration
        {"ADM", 1, false}, // ... but not the administrator's password
        {"LS", 3, false},  // a group without it
        {"LS", 4, false},  // not even one's own (that needs the old one: ChangePassword)
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString fresh = QStringLiteral("pw%1").arg(++n);
        const QString before =
            db()->scalar(QStringLiteral("SELECT uPassword FROM AppUser WHERE ID = ?"), {c.target}).toString();
        auto s = as(QString::fromLatin1(c.caller));
        try {
            s->call(Module::Main, QStringLiteral("ResetPassword"), {c.target, fresh});
            EXPECT_TRUE(c.allowed) << c.caller << " reset " << c.target;
        } catch (const wire::RemoteError &e) {
            EXPECT_FALSE(c.allowed) << c.caller << " " << e.message().toStdString();
            EXPECT_EQ(e.code(), wire::ErrorCode::NotPermitted) << e.message().toStdString();
        }
        const QString after =
            db()->scalar(QStringLiteral("SELECT uPassword FROM AppUser WHERE ID = ?"), {c.target}).toString();
        if (c.allowed) {
            EXPECT_TRUE(service::passwords::isHashed(after));
            EXPECT_TRUE(service::passwords::verify(fresh, after));
        } else {
            EXPECT_EQ(after, before) << c.caller << " changed " << c.target;
        }
        // The administrator's own password stays empty for the next cases.
        if (c.allowed && c.target == 1)
            db()->exec(QStringLiteral("UPDATE AppUser SET uPassword = '' WHERE ID = 1"));
    }
}

TEST_F(PasswordResetTest, NextLoginNeedsTheNewPasswordAndTheOldOneNoLonger)
{
    ASSERT_TRUE(canLogin(QStringLiteral("ZS"), QStringLiteral("old")));
    as(QStringLiteral("SYS"))
        ->call(Module::Main, QStringLiteral("ResetPassword"), {3, QStringLiteral("neu")});
    EXPECT_FALSE(canLogin(QStringLiteral("ZS"), QStringLiteral("old")));
    EXPECT_TRUE(canLogin(QStringLiteral("ZS"), QStringLiteral("neu")));
    // An empty password is a password too: the user then logs in without one.
    as(QStringLiteral("ADM"))->call(Module::Main, QStringLiteral("ResetPassword"), {3, QString()});
    EXPECT_TRUE(canLogin(QStringLiteral("ZS"), QString()));
}

TEST_F(PasswordResetTest, BadRequestsChangeNothing)
{
    auto s = as(QStringLiteral("SYS"));
    const QString before =
        db()->scalar(QStringLiteral("SELECT uPassword FROM AppUser WHERE ID = 3")).toString();
    struct Case {
        const char *name;
        QVariantList args;
        wire::ErrorCode code;
    } cases[] = {
        {"too long", {3, QStringLiteral("123456789")}, wire::ErrorCode::InvalidValue},
        {"no such user", {99, QStringLiteral("x")}, wire::ErrorCode::WrongUser},
        {"user not a number", {QStringLiteral("ZS"), QStringLiteral("x")}, wire::ErrorCode::BadRequest},
        {"one argument", {3}, wire::ErrorCode::BadRequest},
    };
    for (const Case &c : cases) {
        try {
            s->call(Module::Main, QStringLiteral("ResetPassword"), c.args);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const wire::RemoteError &e) {
            EXPECT_EQ(e.code(), c.code) << c.name << ": " << e.message().toStdString();
        }
    }
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT uPassword FROM AppUser WHERE ID = 3")).toString(), before);
    // Before a login nobody resets anything.
    auto anonymous = newSession();
    try {
        anonymous->call(Module::Main, QStringLiteral("ResetPassword"), {3, QStringLiteral("x")});
        ADD_FAILURE() << "reset before login";
    } catch (const wire::RemoteError &e) {
        EXPECT_EQ(e.code(), wire::ErrorCode::NotLoggedIn);
    }
}

} // namespace zq::test

namespace zq::test
{

// Backups and restores are the account-set manager's: the server checks the right itself, as
// for a password reset, rather than trusting the client's menu.
TEST_F(PasswordResetTest, BackupAndRestoreNeedTheAccountSetManagersRight)
{
    db()->exec(
        QStringLiteral("INSERT INTO Sys_GroupFuncRight VALUES ('ZQ', '管理组', '0102', 'mnuBackup', '', "
                       "'2026-01-01')"));
    struct Case {
        const char *caller;
        const char *method;
        bool allowed;
    } cases[] = {
        {"SYS", "ListBackups", true},    {"SYS", "BackupAccount", true},
        {"ADM", "BackupAccount", true}, // the group holds 备份数据
        {"ADM", "ListBackups", false},  // ... but not 恢复数据 nor the manager
        {"LS", "ListBackups", false},    {"LS", "BackupAccount", false},
        {"LS", "RestoreAccount", false},
    };
    for (const Case &c : cases) {
        auto s = as(QString::fromLatin1(c.caller));
        const QString method = QString::fromLatin1(c.method);
        const QVariantList args =
            method == QLatin1String("RestoreAccount")
                ? QVariantList{QStringLiteral("none.bak"), QStringLiteral("077"), QStringLiteral("不应出现")}
                : QVariantList{};
        try {
            s->call(Module::Main, method, args);
            EXPECT_TRUE(c.allowed) << c.caller << " " << c.method;
        } catch (const wire::RemoteError &e) {
            EXPECT_FALSE(c.allowed) << c.caller << " " << c.method << ": " << e.message().toStdString();
            EXPECT_EQ(e.code(), wire::ErrorCode::NotPermitted) << e.message().toStdString();
        }
    }
}

} // namespace zq::test
