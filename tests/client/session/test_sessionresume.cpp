#include "client/data/sessioninfo.h"
#include "client/session/startup/frmlogin.h"
#include "client/session/startup/sessionresume.h"
#include "client/support/sessionfixture.h"
#include "platform/remote/connectionlost.h"
#include "platform/widgets/messageservice.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace zq::session;
using zq::dataset::ClientDataSet;
using zq::remote::ConnectionLost;
using zq::remote::RemoteConnection;
using zq::widgets::messages;

namespace
{

// A session on a server of its own, which the test stops and starts again.
class SessionResumeTest : public ServerSessionTest
{
protected:
    std::unique_ptr<TData> loginTo(zq::test::TestServer &server)
    {
        auto data = std::make_unique<TData>();
        data->connectServer(server.host(), server.port());
        EXPECT_EQ(data->cn().call("ConnectAct", {QString(), "001", QString(), QString()}).toInt(), 0);
        const QVariantMap user = data->cn().call("Login", {"SYS", QString()}).toMap();
        SessionInfo &s = sessionInfo();
        s.serverHost = server.host();
        s.serverPort = server.port();
        s.accountNo = "001";
        s.userId = user.value("ID").toLongLong();
        s.userCode = user.value("uCode").toString();
        return data;
    }
    // Waits until the message service has recorded count messages.
    static bool waitForMessages(int count)
    {
        return QTest::qWaitFor([count] { return messages().shown().size() >= count; }, 10000);
    }
};

} // namespace

// The server stops under an open client with unsaved changes: the user is told in Chinese and
// offered to reconnect, every call meanwhile says the same; once the server is back the
// session is resumed (same account set, same user, the password asked again) and the unsaved
// changes are saved.
TEST_F(SessionResumeTest, AStoppedAndRestartedServerIsToldAndSurvived)
{
    zq::test::TestServer own;
    ASSERT_TRUE(own.start({"--demo"})) << own.error().toStdString();
    const quint16 port = own.port();
    const QString dataDir = own.dataDir();
    auto data = loginTo(own);
    const qint64 userId = sessionInfo().userId;
    SessionResume resume(*data, nullptr);
    ASSERT_TRUE(resume.connected());

    // An open window's dataset with a change not yet saved.
    ClientDataSet &ck = data->Ck();
    ck.open();
    ASSERT_FALSE(ck.isEmpty());
    ck.first();
    const qint64 id = ck.fieldByName("ID").asInteger();
    ck.edit();
    ck.fieldByName("MC").setAsString("断线时未保存的名称");
    ck.post();
    ASSERT_EQ(ck.changeCount(), 1);

    // The server goes away: noticed between calls, told, and the offer declined.
    messages().script({QMessageBox::No, QMessageBox::No, QMessageBox::No});
    QSignalSpy dropped(&data->cn(), &RemoteConnection::disconnected);
    own.stop();
    ASSERT_TRUE(dropped.count() > 0 || dropped.wait(10000));
    ASSERT_TRUE(waitForMessages(1));
    EXPECT_EQ(messages().shown().at(0).text, SessionResume::question());
    EXPECT_TRUE(messages().shown().at(0).text.startsWith("与服务器的连接已中断"));
    EXPECT_FALSE(resume.connected());

    // A call while it is down says so, and the offer comes again.
    try {
        data->cn().call("GetServerDate");
        ADD_FAILURE() << "a call without a server succeeded";
    } catch (const ConnectionLost &e) {
        EXPECT_EQ(e.message(), "与服务器的连接已中断");
    }
    ASSERT_TRUE(waitForMessages(2));
    EXPECT_EQ(messages().shown().at(1).text, SessionResume::question());
    EXPECT_EQ(messages().shown().size(), 2); // one offer per drop or refused call
    EXPECT_TRUE(ck.isActive());
    EXPECT_EQ(ck.changeCount(), 1);

    // Saving while it is down fails the same way and keeps the change for later.
    EXPECT_THROW(ck.applyUpdates(), ConnectionLost);
    EXPECT_EQ(ck.changeCount(), 1);
    EXPECT_EQ(ck.fieldByName("MC").asString(), "断线时未保存的名称");
    ASSERT_TRUE(waitForMessages(3));

    // A reconnect while the server is still away fails with a message and keeps everything.
    messages().clearShown();
    EXPECT_FALSE(resume.resume());
    EXPECT_EQ(messages().last().title, "连接中断");
    EXPECT_EQ(ck.changeCount(), 1);
    EXPECT_EQ(sessionInfo().userId, userId);
    QCoreApplication::processEvents(); // the refused attempt asks nothing more
    EXPECT_EQ(messages().shown().size(), 1);

    // The server is back on its folder and port: yes, and the same user logs in again.
    ASSERT_TRUE(own.start({"--demo", "--port", QString::number(port)}, dataDir)) << own.error().toStdString();
    ASSERT_EQ(own.port(), port);
    messages().script({QMessageBox::Yes});
    bool asked = false;
    whenModal<TfrmLogin>([&asked](TfrmLogin *login) {
        asked = true;
        EXPECT_EQ(login->codeCombo()->currentText(), "SYS");
        EXPECT_FALSE(login->codeCombo()->isEnabled());
        EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget() : login->focusWidget(),
                  login->passwordEdit());
        login->passwordEdit()->clear();
        login->okButton()->click();
    });
    ASSERT_TRUE(resume.offer()) << messages().shownTexts().join('|').toStdString();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(resume.connected());
    EXPECT_EQ(sessionInfo().userId, userId);
    EXPECT_EQ(sessionInfo().accountNo, "001");

    // What the window held is still there and is saved now.
    EXPECT_EQ(ck.changeCount(), 1);
    EXPECT_EQ(ck.applyUpdates(), 0);
    EXPECT_EQ(ck.changeCount(), 0);
    const auto packet = data->cn().open("pTmp", QStringLiteral("select MC from CK where ID = %1").arg(id));
    ASSERT_EQ(packet.rows.size(), 1);
    EXPECT_EQ(packet.rows.at(0).at(0).toString(), "断线时未保存的名称");
    data->cn().close("pTmp");
    EXPECT_TRUE(data->CnBb().isConnected());
}
