// The user list "用户管理", its edit dialog, the groups a user may hand out, and the password
// dialog "更改密码" (own change and an administrator's reset), against a real server.
#include "client/admin/frmsyspassword.h"
#include "client/admin/frmsysuser.h"
#include "client/admin/frmsysuseredit.h"
#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/sessioninfo.h"
#include "client/masterdata/comeditview.h"
#include "client/masterdata/comjbzlview.h"
#include "client/masterdata/frmcomedit.h"
#include "client/masterdata/frmcomjbzl.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/messageservice.h"
#include "wire/remoteerror.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using zq::admin::TfrmSysPassword;
using zq::admin::TfrmSysUser;
using zq::dataset::ClientDataSet;
using zq::masterdata::ComEditView;
using zq::masterdata::ComJbzlView;
using zq::session::QueryValue;
using zq::widgets::messages;

namespace
{

// Fixture for the user list and password dialogs. Its helpers add a group and a user, try a login
// as another user without disturbing the test's session, and move a list view to a user code.
class UsersTest : public SysSessionTest
{
protected:
    // A group (department 1) and a user in it with a plain password the server hashes at login.
    void makeUser(qint64 id, const QString &code, const QString &group, const QString &password = {})
    {
        // The group is inserted only if no group of that name exists yet, so several users may
        // share one group.
        adminSql(QStringLiteral(
                     "insert into AppUserGroup (gName, gMemo, bmid) select '%1', '1', 1 where not exists "
                     "(select 1 from AppUserGroup where gName = '%1')")
                     .arg(group));
        // uName is set to the code as well, which the reset dialog later shows as "RS01 - RS01".
        adminSql(
            QStringLiteral("insert into AppUser (ID, uCode, uName, uPassword, gName) values (%1, '%2', '%2', "
                           "'%3', '%4')")
                .arg(id)
                .arg(code, password, group));
    }
    bool canLogin(const QString &code, const QString &password)
    {
        // login throws RemoteError when refused. Either way, the saved instance and session info
        // are restored, so the test keeps working as its own user, and the TData that login
        // returns is dropped at once.
        zq::session::TData *current = zq::session::TData::instance();
        const zq::session::SessionInfo saved = zq::session::sessionInfo();
        bool ok = true;
        try {
            login(code, password);
        } catch (const zq::wire::RemoteError &) {
            ok = false;
        }
        zq::session::sessionInfo() = saved;
        zq::session::TData::makeCurrent(current);
        return ok;
    }
    static bool locate(ComJbzlView &view, const QString &code)
    {
        return view.part().dataSet()->locate(QStringLiteral("uCode"), code);
    }
};

} // namespace

TEST_F(UsersTest, ListShowsUsersWithoutTabsOrBandAndGuardsTheAdministrator)
{
    // The view owns its TfrmSysUser part; the part's dataset is active once the view is shown.
    ComJbzlView view(std::make_unique<TfrmSysUser>());
    view.show();
    ClientDataSet &ds = *view.part().dataSet();
    ASSERT_TRUE(ds.isActive());
    EXPECT_EQ(view.windowTitle(), QStringLiteral("用户管理"));
    EXPECT_FALSE(view.findChild<QTabBar *>(QStringLiteral("TabStatus"))->isVisible());
    EXPECT_FALSE(view.findChild<QWidget *>(QStringLiteral("Panel1"))->isVisible());
    EXPECT_TRUE(view.action(QStringLiteral("aDel"))->isVisible());
    EXPECT_TRUE(view.findChild<QAction *>(QStringLiteral("pmnText"))->isVisible());
    // Hashes never reach the client, not even as a column.
    EXPECT_EQ(ds.findField(QStringLiteral("uPassword")), nullptr);

    struct Case {
        const char *action;
        const char *message;
    } cases[] = {{"aModify", "不能修改 'SYS - 管理员' 的资料!"}, {"aDel", "不能删除 'SYS - 管理员' 的资料!"}};
    for (const Case &c : cases) {
        messages().clearShown();
        ASSERT_TRUE(locate(view, QStringLiteral("SYS")));
        view.action(QLatin1String(c.action))->trigger();
        ASSERT_EQ(messages().shown().size(), 1) << c.action;
        EXPECT_EQ(messages().last().text, QString::fromUtf8(c.message));
        EXPECT_EQ(messages().last().title, QStringLiteral("用户管理"));
        EXPECT_EQ(messages().last().kind, zq::widgets::MessageKind::Warning);
    }
    EXPECT_EQ(QueryValue(QStringLiteral("select count(*) from AppUser where uCode = 'SYS'")).toInt(), 1);
    view.close();
}

TEST_F(UsersTest, NewUserGetsTheFirstGroupAndNoPasswordAndCanBeDeleted)
{
    ComJbzlView view(std::make_unique<TfrmSysUser>());
    view.show();
    // Captured before the dialog opens: the group the new user should get by default, and the
    // highest existing ID, which the new user's ID must exceed.
    const QString firstGroup = QueryValue(QStringLiteral("select gName from AppUserGroup")).toString();
    const qint64 maxId = QueryValue(QStringLiteral("select max(ID) from AppUser")).toLongLong();
    QStringList offered;
    QString shownGroup;
    // Runs when the edit dialog becomes modal: it records the group choices and the preselected
    // group, fills code and name, and clicks OK.
    whenModal<ComEditView>([&](ComEditView *dialog) {
        auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("RzDBEdit_gName"));
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemText(i);
        shownGroup = combo->currentText();
        ClientDataSet &ds = *dialog->part().FDataSet;
        ds.fieldByName(QStringLiteral("uCode")).setAsString(QStringLiteral("XU01"));
        ds.fieldByName(QStringLiteral("uName")).setAsString(QStringLiteral("许新"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk_New")), Qt::LeftButton);
    });
    view.action(QStringLiteral("aNew"))->trigger();
    EXPECT_EQ(shownGroup, firstGroup);
    EXPECT_TRUE(offered.contains(QStringLiteral("销售组")));
    EXPECT_TRUE(offered.contains(QStringLiteral("系统管理员")));
    const qint64 id = QueryValue(QStringLiteral("select ID from AppUser where uCode = 'XU01'")).toLongLong();
    EXPECT_GT(id, maxId);
    EXPECT_EQ(QueryValue(QStringLiteral("select gName from AppUser where uCode = 'XU01'")).toString(),
              firstGroup);
    // A new user logs in without a password.
    EXPECT_TRUE(canLogin(QStringLiteral("XU01"), QString()));

    // A second user with the same code in another case is refused before anything is sent.
    messages().clearShown();
    // "xu01" differs from XU01 only in case, and it is still refused as a duplicate. The dialog
    // stays open, so it is cancelled afterwards.
    whenModal<ComEditView>([](ComEditView *dialog) {
        ClientDataSet &ds = *dialog->part().FDataSet;
        ds.fieldByName(QStringLiteral("uCode")).setAsString(QStringLiteral("xu01"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk_New")), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnCancel_New")), Qt::LeftButton);
    });
    view.action(QStringLiteral("aNew"))->trigger();
    EXPECT_TRUE(messages().shownTexts().contains(QStringLiteral("【用户代码】不能重复，请重新输入！")))
        << messages().shownTexts().join(QLatin1Char('|')).toStdString();
    // ucase makes the count case-insensitive, showing that exactly one such user exists.
    EXPECT_EQ(QueryValue(QStringLiteral("select count(*) from AppUser where ucase(uCode) = 'XU01'")).toInt(),
              1);

    ASSERT_TRUE(locate(view, QStringLiteral("XU01")));
    // Yes answers the delete confirmation.
    messages().script({QMessageBox::Yes});
    view.action(QStringLiteral("aDel"))->trigger();
    EXPECT_EQ(QueryValue(QStringLiteral("select count(*) from AppUser where uCode = 'XU01'")).toInt(), 0);
    view.close();
}

TEST_F(UsersTest, TheAdministratorsGroupCannotBeChangedInTheDialog)
{
    ComJbzlView view(std::make_unique<TfrmSysUser>());
    view.show();
    // The edit dialog opens on XS01, whose group combo is enabled. btnPrior is then stepped until
    // SYS is reached or no earlier record is left.
    ASSERT_TRUE(locate(view, QStringLiteral("XS01")));
    bool otherEnabled = false, sysEnabled = true;
    whenModal<ComEditView>([&](ComEditView *dialog) {
        auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("RzDBEdit_gName"));
        otherEnabled = combo->isEnabled();
        // The list is ordered by ID: SYS (1) is before XS01.
        while (dialog->part().canPrior() &&
               dialog->part().FDataSet->fieldByName(QStringLiteral("uCode")).asString() !=
                   QLatin1String("SYS"))
            dialog->part().btnPrior_NewClick();
        sysEnabled = combo->isEnabled();
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnCancel_New")), Qt::LeftButton);
    });
    view.action(QStringLiteral("aModify"))->trigger();
    EXPECT_TRUE(otherEnabled);
    EXPECT_FALSE(sysEnabled);
    view.close();
}

TEST_F(UsersTest, GroupsAUserMayHandOut)
{
    // 组甲 holds menus m1, m2 with every action but m2/b; 组乙 holds m1 only; 组丙 holds m1
    // with every action; 组丁 holds nothing; 组戊 holds m3, which 组甲 lacks.
    const char *setup[] = {
        "insert into AppUserGroup (gName, gMemo, bmid) values ('组甲', '1', 1), ('组乙', '1', 1), "
        "('组丙', '1', 1), ('组丁', '1', 1), ('组戊', '1', 1)",
        "insert into AppGroupMenu (gName, mName) values ('组甲', 'm1'), ('组甲', 'm2'), ('组乙', 'm1'), "
        "('组丙', 'm1'), ('组戊', 'm3')",
        "insert into AppAction (mName, aName) values ('m1', 'a'), ('m2', 'b'), ('m2', 'c')",
        "insert into AppGroupAction (gName, mName, aName, fName) values ('组甲', 'm2', 'b', 'f'), "
        "('组乙', 'm1', 'a', 'f')",
        "insert into AppUser (ID, uCode, uName, uPassword, gName) values (901, 'JIA', '甲', '', '组甲'), "
        "(902, 'YI', '乙', '', '组乙')",
    };
    // The setup comment above describes the rights. Judging by that comment, AppGroupAction rows
    // mark actions a group is denied.
    for (const char *s : setup)
        adminSql(QString::fromUtf8(s));
    struct Case {
        const char *user;
        const char *group;
        bool assignable;
    } cases[] = {
        {"JIA", "组甲", true}, {"JIA", "组乙", true},  {"JIA", "组丙", true},
        {"JIA", "组丁", true}, {"JIA", "组戊", false}, // a menu the own group lacks
        {"YI", "组丙", false},                         // action a of m1, which 组乙 is denied
        {"YI", "组甲", false}, {"YI", "组乙", true},   {"YI", "组丁", true},
        {"SYS", "组戊", true}, // the administrator hands out everything
    };
    for (const Case &c : cases) {
        // Each login makes that user current, and GroupAssignable judges the group for the current
        // user. data keeps that login alive until the check is done.
        auto data = login(QString::fromLatin1(c.user));
        EXPECT_EQ(zq::admin::GroupAssignable(QString::fromUtf8(c.group)), c.assignable)
            << c.user << " " << c.group;
    }
}

TEST_F(UsersTest, ChangingTheOwnPasswordNeedsTheOldOne)
{
    // PW01 logs in with the plain password "alt" and changes its own password.
    makeUser(911, QStringLiteral("PW01"), QStringLiteral("销售组"), QStringLiteral("alt"));
    auto data = login(QStringLiteral("PW01"), QStringLiteral("alt"));
    struct Case {
        const char *old, *fresh, *check;
        const char *message; // shown (warning) and the dialog stays; nullptr: stored
    } cases[] = {
        {"falsch", "neu1", "neu1", "原口令输入错误，不能成功修改！"},
        {"alt", "neu1", "neu2", "口令核对错误，不能成功修改！"},
        {"alt", "123456789", "123456789", nullptr}, // the edits take 8 characters: "12345678"
    };
    for (const Case &c : cases) {
        // Each case uses a fresh dialog, and each OK click must produce exactly one message.
        TfrmSysPassword dialog;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("更改密码"));
        dialog.findChild<QLineEdit *>(QStringLiteral("edtOld"))->setText(QString::fromUtf8(c.old));
        // The new password and its check are typed key by key, so the edits' 8-character limit
        // applies. In the last case, "123456789" becomes "12345678", which is the password that
        // logs in afterwards.
        QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("edtNew")), QString::fromUtf8(c.fresh));
        QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("edtCheck")),
                         QString::fromUtf8(c.check));
        messages().clearShown();
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        ASSERT_EQ(messages().shown().size(), 1) << c.old;
        if (c.message) {
            EXPECT_EQ(messages().last().text, QString::fromUtf8(c.message));
            EXPECT_EQ(messages().last().kind, zq::widgets::MessageKind::Warning);
            EXPECT_EQ(messages().last().title, QStringLiteral("更改密码"));
            EXPECT_TRUE(dialog.isVisible());
        } else {
            EXPECT_EQ(messages().last().text, QStringLiteral("口令已成功修改，请紧记！"));
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
    }
    EXPECT_FALSE(canLogin(QStringLiteral("PW01"), QStringLiteral("alt")));
    EXPECT_TRUE(canLogin(QStringLiteral("PW01"), QStringLiteral("12345678")));
}

TEST_F(UsersTest, AdministratorResetsAPasswordFromTheListAndOthersMayNot)
{
    // RS01 gets a password that the administrator's reset must replace.
    makeUser(921, QStringLiteral("RS01"), QStringLiteral("销售组"), QStringLiteral("vergessen"));
    {
        ComJbzlView view(std::make_unique<TfrmSysUser>());
        view.show();
        ASSERT_TRUE(locate(view, QStringLiteral("RS01")));
        QString title, user;
        bool oldShown = true;
        // Runs on the reset dialog opened from the list: it records the title, the user label and
        // whether the old-password field shows, then sets the new password twice and confirms.
        whenModal<TfrmSysPassword>([&](TfrmSysPassword *dialog) {
            title = dialog->windowTitle();
            user = dialog->findChild<QLabel *>(QStringLiteral("lblUser"))->text();
            oldShown = dialog->findChild<QLineEdit *>(QStringLiteral("edtOld"))->isVisible();
            dialog->findChild<QLineEdit *>(QStringLiteral("edtNew"))->setText(QStringLiteral("frisch"));
            dialog->findChild<QLineEdit *>(QStringLiteral("edtCheck"))->setText(QStringLiteral("frisch"));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        });
        messages().clearShown();
        view.action(QStringLiteral("aResetPassword"))->trigger();
        EXPECT_EQ(title, QStringLiteral("重设密码"));
        EXPECT_EQ(user, QStringLiteral("RS01 - RS01"));
        EXPECT_FALSE(oldShown);
        // The reset ends with an information message, not a warning.
        EXPECT_EQ(messages().last().kind, zq::widgets::MessageKind::Information);
        view.close();
    }
    EXPECT_FALSE(canLogin(QStringLiteral("RS01"), QStringLiteral("vergessen")));
    EXPECT_TRUE(canLogin(QStringLiteral("RS01"), QStringLiteral("frisch")));

    // A user without the right to the user administration: refused, and nothing changes.
    auto data = login(QStringLiteral("XS01"));
    TfrmSysPassword dialog;
    // setResetUser puts the dialog into reset mode for user 921 directly, without the list, while
    // XS01 is logged in.
    dialog.setResetUser(921, QStringLiteral("RS01"), QString());
    dialog.show();
    dialog.findChild<QLineEdit *>(QStringLiteral("edtNew"))->setText(QStringLiteral("boese"));
    dialog.findChild<QLineEdit *>(QStringLiteral("edtCheck"))->setText(QStringLiteral("boese"));
    messages().clearShown();
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    ASSERT_EQ(messages().shown().size(), 1);
    // The server's refusal shows exactly one error, the dialog stays open, and RS01 still logs in
    // with the reset password.
    EXPECT_EQ(messages().last().kind, zq::widgets::MessageKind::Error);
    EXPECT_TRUE(messages().last().text.contains(QStringLiteral("没有用户管理的权限")))
        << messages().last().text.toStdString();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(canLogin(QStringLiteral("RS01"), QStringLiteral("frisch")));
}
