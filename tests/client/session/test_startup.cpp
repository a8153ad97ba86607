/*
 * Drives the client's start-up against the fixture's test server, covering each step alone and
 * then the whole sequence. The steps are the account-set dialog with account creation and
 * deletion, the new-account dialog, and the login dialog with its failure counters. ClientStartup
 * chains address, connect, account and login into the main window, and failedStep names the step
 * that ended a failed run. Modal dialogs are driven through whenModal handlers registered before
 * the call that opens them. A handler for a later dialog is registered inside the earlier one's
 * handler, before the key or click that opens it. Messages go to the shared message service, whose
 * scripted answers and recorded list the tests use in place of real boxes.
 */
#include "client/admin/newztfrm.h"
#include "client/data/clientsettings.h"
#include "client/data/sessioninfo.h"
#include "client/data/texthelpers.h"
#include "client/session/mainwindow/frmmain.h"
#include "client/session/startup/clientstartup.h"
#include "client/session/startup/frmlogin.h"
#include "client/session/startup/frmseveradress.h"
#include "client/session/startup/frmztlogin.h"
#include "client/session/startup/sessionresume.h"
#include "client/support/sessionfixture.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messageservice.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

using namespace zq::session;

using zq::admin::TNewZTFrm;
using zq::dataset::ClientDataSet;
using zq::widgets::messages;

class StartupTest : public ServerSessionTest
{
};

namespace
{

// A loopback port with nobody listening.
quint16 closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free loopback port; once the probe is closed, nobody listens
    // there, so a connection to it is refused.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// This is the text shown when no server answers; it is compared through fromUtf8 because the
// literal holds UTF-8 bytes.
const char *const kNoServer = "找不到服务器，请检查本软件包安装目录下面的SysConfig.ini配置文件！";

} // namespace

TEST_F(StartupTest, UnreachableServerShowsTheMessageAndNoList)
{
    // The stored address names the closed port, so load has nothing to connect to.
    ClientSettings::writeHost(QStringLiteral("127.0.0.1:%1").arg(closedPort()));
    TData data;
    TfrmZTLogin dlg(data);
    EXPECT_FALSE(dlg.connected());
    EXPECT_TRUE(messages().shown().isEmpty()); // nothing happens before the load step
    // load does the connecting; on failure it returns false, leaves OK disabled and shows exactly
    // one message.
    EXPECT_FALSE(dlg.load());
    EXPECT_FALSE(dlg.connected());
    EXPECT_FALSE(dlg.okButton()->isEnabled());
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().last().text, QString::fromUtf8(kNoServer));
    EXPECT_FALSE(data.isConnected());
}

TEST_F(StartupTest, MissingConfigIsWrittenWithTheComputerName)
{
    ASSERT_FALSE(QFile::exists(ClientSettings::sysConfigPath()));
    TData data;
    TfrmZTLogin dlg(data);
    EXPECT_FALSE(QFile::exists(ClientSettings::sysConfigPath())); // the constructor does no I/O
    // With no config file, load writes one that holds ComputerName() and tries that host; no
    // server answers there, but the file stays.
    EXPECT_FALSE(dlg.load()); // connects to this computer's name on the default port: no server there
    EXPECT_TRUE(QFile::exists(ClientSettings::sysConfigPath()));
    EXPECT_EQ(ClientSettings::readHost(), ComputerName());
    EXPECT_FALSE(dlg.connected());
}

TEST_F(StartupTest, AccountListSelectsTheFirstSetAndOkFillsTheSession)
{
    writeServerHost();
    TData data;
    TfrmZTLogin dlg(data);
    ASSERT_TRUE(dlg.load());
    ASSERT_TRUE(dlg.connected());
    dlg.show();
    ClientDataSet &accounts = data.Accounts();
    ASSERT_TRUE(accounts.isActive());
    ASSERT_FALSE(accounts.isEmpty());
    // recNo counts from 1, so the first account set is current after load.
    EXPECT_EQ(accounts.recNo(), 1);
    EXPECT_EQ(dlg.grid()->columnAt(0).title, "帐套编码");
    EXPECT_EQ(dlg.grid()->columnAt(1).title, "帐套名称");
    // locate moves to account set 001 before OK, so the session takes that set whatever order the
    // list has.
    accounts.locate("AccountNo", "001");
    dlg.okButton()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(sessionInfo().accountNo, "001");
    EXPECT_EQ(sessionInfo().accountName, "演示帐套");
    // The session's port matches the fixture server, so the port written by writeServerHost
    // reached the session.
    EXPECT_EQ(sessionInfo().serverPort, server()->port());
}

TEST_F(StartupTest, AccountSetsAreCreatedRenamedAndDeletedThroughTheServer)
{
    writeServerHost();
    TData data;
    TfrmZTLogin dlg(data);
    ASSERT_TRUE(dlg.load());
    ASSERT_TRUE(dlg.connected());
    ClientDataSet &accounts = data.Accounts();
    // The count is taken first, so the checks hold whatever number of sets the demo server lists.
    const int before = accounts.recordCount();

    ASSERT_TRUE(dlg.createAccount("T77", "测试帐套", "测试公司"));
    EXPECT_EQ(accounts.recordCount(), before + 1);
    EXPECT_EQ(accounts.fieldByName("AccountNo").asString(), "T77");
    // A second create with the same code fails and shows a message starting with the create-error
    // text.
    EXPECT_FALSE(dlg.createAccount("T77", "重复", ""));
    EXPECT_TRUE(messages().last().text.startsWith("新建帐套出错！"));

    ASSERT_TRUE(dlg.renameCurrentAccount("改名帐套"));
    EXPECT_EQ(accounts.fieldByName("AccountName").asString(), "改名帐套");

    // Deleting asks first, then wants the account set's SYS password.
    messages().clearShown();
    // Cancel on the confirmation stops the delete before any password is asked; Ok then leads to
    // one prompt, the wrong password is refused and T77 stays.
    messages().script({QMessageBox::Cancel});
    int prompts = 0;
    // The lambda stands in for asking the user: it fills pw and returns true, and the deletion
    // then goes on to the server.
    dlg.passwordPrompt = [&prompts](const QString &, QString *pw) {
        ++prompts;
        *pw = QStringLiteral("wrong");
        return true;
    };
    dlg.deleteAccountSet();
    EXPECT_EQ(prompts, 0);
    EXPECT_EQ(messages().last().text, "真的要删除<改名帐套>帐套吗？");
    EXPECT_EQ(messages().last().title, "提醒");
    messages().script({QMessageBox::Ok});
    dlg.deleteAccountSet();
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(messages().last().text.startsWith("删除帐套出错"));
    EXPECT_TRUE(accounts.locate("AccountNo", "T77")); // still there

    // deleteCurrentAccount takes the password directly; empty matches the new set's SYS, so the
    // record count returns to where it started.
    ASSERT_TRUE(dlg.deleteCurrentAccount(QString())); // a new set's SYS has an empty password
    EXPECT_EQ(accounts.recordCount(), before);
    EXPECT_FALSE(accounts.locate("AccountNo", "T77"));
}

TEST_F(StartupTest, NewAccountDialogRequiresCodeAndName)
{
    TNewZTFrm dlg;
    dlg.show();
    // confirm checks the code first and then the name; while either is empty it shows a message
    // and the dialog stays open.
    dlg.confirm();
    EXPECT_EQ(messages().last().text, "帐套代码不能为空");
    dlg.codeEdit()->setText("A1");
    dlg.confirm();
    EXPECT_EQ(messages().last().text, "帐套名称不能为空");
    EXPECT_TRUE(dlg.isVisible());
    dlg.nameEdit()->setText("新帐套");
    dlg.confirm();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Only letters and digits: the code names a folder on the server.
    dlg.codeEdit()->clear();
    // keyClicks types one character at a time through the editor, which drops "../" and keeps
    // "x9".
    QTest::keyClicks(dlg.codeEdit(), "../x9");
    EXPECT_EQ(dlg.codeEdit()->text(), "x9");
}

class LoginTest : public ServerSessionTest
{
protected:
    // SetUp connects a TData and puts account set 001 into the session, the state the account
    // dialog leaves, so TfrmLogin can be built directly.
    void SetUp() override
    {
        ServerSessionTest::SetUp();
        m_data = std::make_unique<TData>();
        m_data->connectServer(server()->host(), server()->port());
        sessionInfo().accountNo = "001";
        sessionInfo().accountName = "演示帐套";
    }
    // The dialog judges code and password only at the OK click.
    void attempt(TfrmLogin &dlg, const QString &code, const QString &password)
    {
        dlg.codeCombo()->setEditText(code);
        dlg.passwordEdit()->setText(password);
        dlg.okButton()->click();
    }
    std::unique_ptr<TData> m_data;
};

TEST_F(LoginTest, FirstLoginOnAComputerOffersSysAndListsUsersWithoutPasswords)
{
    TfrmLogin dlg(*m_data);
    EXPECT_FALSE(dlg.usable()); // not bound before the load step
    ASSERT_TRUE(dlg.load());
    ASSERT_TRUE(dlg.usable());
    dlg.show();
    EXPECT_EQ(dlg.codeCombo()->currentText(), "SYS");
    EXPECT_TRUE(dlg.okButton()->isEnabled());
    EXPECT_GE(dlg.codeCombo()->count(), 2); // SYS and XS01
    ClientDataSet &users = m_data->AppUser();
    // The users' dataset has no uPassword field.
    EXPECT_EQ(users.findField("uPassword"), nullptr);
    dlg.codeCombo()->setEditText(QString());
    // OK is enabled only while the code text is not empty; any text, even an unknown code such as
    // X, enables it.
    EXPECT_FALSE(dlg.okButton()->isEnabled());
    dlg.codeCombo()->setEditText("X");
    EXPECT_TRUE(dlg.okButton()->isEnabled());
}

TEST_F(LoginTest, FourWrongPasswordsThenTheRightOneLogsIn)
{
    TfrmLogin dlg(*m_data);
    dlg.show();
    // Four failures keep the dialog open; the fifth of one kind ends it, as the next test shows.
    for (int i = 0; i < 4; ++i)
        attempt(dlg, "SYS", "bad");
    EXPECT_EQ(dlg.passwordFailures(), 4);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(messages().last().text, "无效的密码, 请重新输入!");
    EXPECT_EQ(messages().last().title, "系统登录");
    EXPECT_EQ(messages().last().kind, zq::widgets::MessageKind::Error);
    // The empty password is the demo set's SYS password; after success the user list is closed
    // again.
    attempt(dlg, "SYS", "");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(sessionInfo().userCode, "SYS");
    EXPECT_FALSE(sessionInfo().userGroup.isEmpty());
    EXPECT_GT(sessionInfo().userId, 0);
    // The code is remembered for this computer.
    EXPECT_EQ(ClientSettings::readLastUserCode(sessionInfo().computerName), "SYS");
    EXPECT_FALSE(m_data->AppUser().isActive());
}

TEST_F(LoginTest, FiveFailuresOfOneKindEndTheDialogTheKindsCountApart)
{
    {
        TfrmLogin dlg(*m_data);
        dlg.show();
        // Code and password failures alternate; four of each keep the dialog open because each
        // kind is counted on its own, and the fifth unknown code rejects it.
        for (int i = 0; i < 4; ++i) {
            attempt(dlg, "NOBODY", "");
            attempt(dlg, "SYS", "bad");
        }
        EXPECT_EQ(dlg.codeFailures(), 4);
        EXPECT_EQ(dlg.passwordFailures(), 4);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(messages().shownTexts().count("无效的用户代码,请重新输入!"), 4);
        attempt(dlg, "NOBODY", "");
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        // The last code tried is stored even though the login failed, so the next dialog starts
        // with it.
        EXPECT_EQ(ClientSettings::readLastUserCode(sessionInfo().computerName), "NOBODY");
    }
    TfrmLogin again(*m_data);
    again.show();
    EXPECT_EQ(again.codeCombo()->currentText(), "NOBODY");
    // The new dialog's counters start from zero, so five bad passwords for XS01 reject it.
    for (int i = 0; i < 5; ++i)
        attempt(again, "XS01", "bad");
    EXPECT_EQ(again.result(), QDialog::Rejected);
}

TEST_F(LoginTest, AnAccountSetTheServerRefusesMakesTheDialogUnusable)
{
    // The server refuses an account number with a path part in it; load then returns false and
    // leaves the code box and OK disabled.
    sessionInfo().accountNo = "../001";
    TfrmLogin dlg(*m_data);
    EXPECT_FALSE(dlg.load());
    EXPECT_FALSE(dlg.usable());
    EXPECT_FALSE(dlg.okButton()->isEnabled());
    EXPECT_FALSE(dlg.codeCombo()->isEnabled());
    EXPECT_TRUE(messages().shown().isEmpty()); // no message of its own
}

TEST_F(StartupTest, TheWholeSequenceOpensTheMainWindow)
{
    ClientStartup::Options options;
    // With a server given in the options, the address dialog is skipped and no config file is
    // written.
    options.server = QStringLiteral("%1:%2").arg(server()->host()).arg(server()->port());
    options.startPictureMs = 0;
    ClientStartup startup(options);
    // The account dialog's OK opens the login dialog, so the login handler is registered just
    // before that click.
    whenModal<TfrmZTLogin>([](TfrmZTLogin *dlg) {
        whenModal<TfrmLogin>([](TfrmLogin *login) {
            login->passwordEdit()->clear();
            login->okButton()->click();
        });
        dlg->okButton()->click();
    });
    ASSERT_TRUE(startup.run()) << startup.failedStep().toStdString() << " "
                               << messages().shownTexts().join('|').toStdString();
    ASSERT_NE(startup.mainWindow(), nullptr);
    EXPECT_TRUE(startup.mainWindow()->isVisible());
    EXPECT_NE(startup.mainWindow()->navigator(), nullptr);
    // run creates the resume object, and it is already connected to the same server.
    ASSERT_NE(startup.sessionResume(), nullptr); // a lost server is offered a reconnect
    EXPECT_TRUE(startup.sessionResume()->connected());
    EXPECT_EQ(sessionInfo().accountNo, "001");
    EXPECT_EQ(sessionInfo().userCode, "SYS");
    EXPECT_FALSE(QFile::exists(ClientSettings::sysConfigPath())); // the command line wins; nothing written
    messages().script({QMessageBox::Yes});
    EXPECT_TRUE(startup.mainWindow()->close());
}

TEST_F(StartupTest, CancellingOrFailingAStepEndsTheSequence)
{
    {
        ClientStartup::Options options;
        options.startPictureMs = 0;
        // With neither an option nor a config file, the address dialog opens; Cancel ends the run
        // at "address" before any data object is made.
        ClientStartup startup(options);
        whenModal<TFrmSeverAdress>([](TFrmSeverAdress *dlg) { dlg->cancelButton()->click(); });
        EXPECT_FALSE(startup.run());
        EXPECT_EQ(startup.failedStep(), "address");
        EXPECT_EQ(startup.data(), nullptr);
    }
    {
        ClientStartup::Options options;
        options.server = QStringLiteral("127.0.0.1:%1").arg(closedPort());
        options.startPictureMs = 0;
        ClientStartup startup(options);
        // The connect step fails at the closed port and shows the no-server text; no dialog opens,
        // so no handler is needed.
        EXPECT_FALSE(startup.run());
        EXPECT_EQ(startup.failedStep(), "connect");
        EXPECT_EQ(messages().last().text, QString::fromUtf8(kNoServer));
    }
    {
        ClientStartup::Options options;
        options.server = QStringLiteral("%1:%2").arg(server()->host()).arg(server()->port());
        options.startPictureMs = 0;
        ClientStartup startup(options);
        whenModal<TfrmZTLogin>([](TfrmZTLogin *dlg) {
            // Rejecting the login dialog ends the run at "login", and no main window is made.
            whenModal<TfrmLogin>([](TfrmLogin *login) { login->reject(); });
            dlg->okButton()->click();
        });
        EXPECT_FALSE(startup.run());
        EXPECT_EQ(startup.failedStep(), "login");
        EXPECT_EQ(startup.mainWindow(), nullptr);
    }
}

namespace
{

// Makes the modal dialog the active window, so that keys go where a user's would.
void activate(QWidget *dialog)
{
    dialog->activateWindow();
    // QApplication::focusWidget, which key and type use, reports only widgets in the active
    // window, so the dialog is made active and the test waits for it.
    QApplication::setActiveWindow(dialog);
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
}

// Sends a key to the widget that has the keyboard focus.
void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *focus = QApplication::focusWidget();
    // ASSERT here returns only from this helper; with no focus widget, the key is not sent.
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key(k), mods);
}

void type(const QString &text)
{
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClicks(focus, text);
}

} // namespace

// The whole start-up by keyboard alone: the address typed and confirmed with Enter, the first
// account set taken with Enter on the list, the user code confirmed with Enter (which moves to
// the password) and the password confirmed with Enter.
TEST_F(StartupTest, TheWholeStartUpByKeyboardAlone)
{
    ClientStartup::Options options;
    options.startPictureMs = 0;
    ClientStartup startup(options);
    const QString address = QStringLiteral("%1:%2").arg(server()->host()).arg(server()->port());
    QString focusAfterCode;
    // Each dialog's Return comes last in its handler, after the handler for the next dialog is
    // registered, because that Return is what opens the next dialog.
    whenModal<TFrmSeverAdress>([&](TFrmSeverAdress *dlg) {
        activate(dlg);
        EXPECT_EQ(QApplication::focusWidget(), dlg->addressEdit());
        type(address); // the shown address is selected: typing replaces it
        whenModal<TfrmZTLogin>([&](TfrmZTLogin *accounts) {
            activate(accounts);
            EXPECT_EQ(QApplication::focusWidget(), accounts->grid());
            whenModal<TfrmLogin>([&](TfrmLogin *login) {
                activate(login);
                EXPECT_EQ(QApplication::focusWidget(), login->passwordEdit());
                // Shift+Backtab moves from the password to the code box, and Ctrl+A selects its
                // text so typing replaces it.
                key(Qt::Key_Backtab, Qt::ShiftModifier); // back to the user code
                key(Qt::Key_A, Qt::ControlModifier);
                type("SYS");
                // Return on the code moves focus to the password field instead of accepting, and
                // the field's objectName is kept to check after run.
                key(Qt::Key_Return);
                focusAfterCode =
                    QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
                key(Qt::Key_Return); // the empty password of a new account set
            });
            key(Qt::Key_Return);
        });
        key(Qt::Key_Return);
    });
    ASSERT_TRUE(startup.run()) << startup.failedStep().toStdString() << " "
                               << messages().shownTexts().join('|').toStdString();
    EXPECT_EQ(focusAfterCode, "edtPassword");
    ASSERT_NE(startup.mainWindow(), nullptr);
    EXPECT_TRUE(startup.mainWindow()->isVisible());
    EXPECT_EQ(sessionInfo().accountNo, "001");
    EXPECT_EQ(sessionInfo().userCode, "SYS");
    // The typed address is the one used and kept for the next start.
    EXPECT_EQ(sessionInfo().serverPort, server()->port());
    // Because the address dialog ran, the typed address with its port is stored, unlike a run
    // given a server option.
    EXPECT_EQ(ClientSettings::readHost(), address);
    messages().script({QMessageBox::Yes});
    EXPECT_TRUE(startup.mainWindow()->close());
}

// Escape cancels each start-up dialog, which ends the start-up at that step.
TEST_F(StartupTest, EscapeCancelsEachStartUpDialog)
{
    // Each step name is also the value failedStep must report. A fresh ClientStartup per loop
    // finds the fixture's address written by writeServerHost, so Return on the address dialog can
    // go on.
    const char *const steps[] = {"address", "account", "login"};
    for (const char *step : steps) {
        SCOPED_TRACE(step);
        ClientStartup::Options options;
        options.startPictureMs = 0;
        writeServerHost();
        ClientStartup startup(options);
        const QString wanted = QString::fromLatin1(step);
        // Escape goes to the wanted dialog; every earlier dialog is confirmed with Return after
        // the next handler is registered.
        whenModal<TFrmSeverAdress>([wanted](TFrmSeverAdress *dlg) {
            activate(dlg);
            if (wanted == "address") {
                key(Qt::Key_Escape);
                return;
            }
            whenModal<TfrmZTLogin>([wanted](TfrmZTLogin *accounts) {
                activate(accounts);
                if (wanted == "account") {
                    key(Qt::Key_Escape);
                    return;
                }
                whenModal<TfrmLogin>([](TfrmLogin *login) {
                    activate(login);
                    key(Qt::Key_Escape);
                });
                key(Qt::Key_Return);
            });
            key(Qt::Key_Return);
        });
        EXPECT_FALSE(startup.run());
        EXPECT_EQ(startup.failedStep(), wanted);
    }
}
