/*
 * Starts one demo test server per suite and gives each test a fresh temporary settings folder with
 * reset session and message state, then logs in over real connections and fills the session state
 * from the server's reply. SetUpTestSuite must run before SetUp, which fails the test when no
 * server is running. adminSql borrows its own administrator login and puts the caller's session
 * and current data module back afterwards. LookSessionTest applies the screenshot look before the
 * SYS login and removes it only after logout.
 */
#include "client/support/sessionfixture.h"

#include "client/data/clientsettings.h"
#include "client/data/datahelpers.h"
#include "client/data/sessioninfo.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/visualsystem.h"

#include <QDir>
#include <QFontDatabase>

using namespace zq::session;

namespace
{
// Null when the start failed, so each later SetUp fails its assertion instead of crashing.
zq::test::TestServer *g_server = nullptr;
}

void ServerSessionTest::SetUpTestSuite()
{
    // Started once; a failed start is reported, and the pointer is left null.
    if (!g_server) {
        g_server = new zq::test::TestServer;
        if (!g_server->start({QStringLiteral("--demo")})) {
            ADD_FAILURE() << g_server->error().toStdString();
            delete g_server;
            g_server = nullptr;
        }
    }
}

void ServerSessionTest::TearDownTestSuite()
{
    delete g_server;
    g_server = nullptr;
}

zq::test::TestServer *ServerSessionTest::server()
{
    return g_server;
}

void ServerSessionTest::SetUp()
{
    // The server's output is attached so a dead server explains itself.
    ASSERT_NE(g_server, nullptr);
    ASSERT_TRUE(g_server->isRunning()) << g_server->output().toStdString();
    ASSERT_TRUE(m_dir.isValid());
    // Each fixture has its own temporary folder, so no settings carry over between tests.
    ClientSettings::setBaseDir(m_dir.path());
    SessionInfo::reset();
    zq::widgets::MessageService::instance().reset();
    zq::widgets::MessageService::instance().setScripted(true);
}

void ServerSessionTest::TearDown()
{
    zq::widgets::MessageService::instance().reset();
    // An empty base dir undoes the redirect before the temporary folder goes with the fixture.
    ClientSettings::setBaseDir(QString());
    SessionInfo::reset();
}

void ServerSessionTest::writeServerHost()
{
    ClientSettings::writeHost(QStringLiteral("%1:%2").arg(g_server->host()).arg(g_server->port()));
}

std::unique_ptr<TData> ServerSessionTest::login(const QString &code, const QString &password,
                                                const QString &accountNo)
{
    auto data = std::make_unique<TData>();
    data->connectServer(g_server->host(), g_server->port());
    // A nonzero result means the account set was not bound; this throws because ASSERT cannot be
    // used in a function returning a value.
    const int bound =
        data->cn().call(QStringLiteral("ConnectAct"), {QString(), accountNo, QString(), QString()}).toInt();
    if (bound != 0)
        throw std::runtime_error("ConnectAct failed");
    const QVariantMap user = data->cn().call(QStringLiteral("Login"), {code, password}).toMap();
    SessionInfo &s = sessionInfo();
    s.serverHost = g_server->host();
    s.serverPort = g_server->port();
    s.accountNo = accountNo;
    s.accountName = QStringLiteral("演示帐套");
    s.userId = user.value(QStringLiteral("ID")).toLongLong();
    s.userCode = user.value(QStringLiteral("uCode")).toString();
    s.userName = user.value(QStringLiteral("uName")).toString();
    s.userGroup = user.value(QStringLiteral("gName")).toString();
    return data;
}

void ServerSessionTest::adminSql(const QString &sql)
{
    // login overwrites the session state and makes the new module current, so both are saved
    // first.
    TData *previous = TData::instance();
    const SessionInfo saved = sessionInfo();
    {
        // The admin module is destroyed at the end of this block, before the caller's state
        // returns.
        auto admin = login(QStringLiteral("SYS"));
        admin->cn().execute(QStringLiteral("pTmp"), sql);
    }
    sessionInfo() = saved;
    // The most recently created module is the current one; put the caller's back.
    if (previous)
        TData::makeCurrent(previous);
}

void SysSessionTest::SetUp()
{
    ServerSessionTest::SetUp();
    // Without a running server the login below would dereference a null server.
    if (HasFatalFailure())
        return;
    m_data = login(QStringLiteral("SYS"));
    ASSERT_TRUE(m_data);
}

void SysSessionTest::TearDown()
{
    m_data.reset();
    ServerSessionTest::TearDown();
}

ScreenshotLook::ScreenshotLook() : m_font(QApplication::font()), m_palette(QApplication::palette())
{
    zq::widgets::applyVisualSystem(*qApp);
    if (QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei"))) {
        QFont f(QStringLiteral("WenQuanYi Micro Hei"));
        f.setPointSize(10);
        QApplication::setFont(f);
    }
}

ScreenshotLook::~ScreenshotLook()
{
    QApplication::setFont(m_font);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(m_palette);
}

QString screenshotPath(const QString &name)
{
    const QString dir = qEnvironmentVariableIsEmpty("ZQ_SHOTS_DIR") ? QStringLiteral("/tmp")
                                                                    : qEnvironmentVariable("ZQ_SHOTS_DIR");
    // Unlike the header's ScreenshotLook::path, the folder is created here.
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

void LookSessionTest::SetUp()
{
    // The look is applied before login and, in TearDown, removed after logout, the reverse order.
    m_look.emplace();
    SysSessionTest::SetUp();
}

void LookSessionTest::TearDown()
{
    SysSessionTest::TearDown();
    m_look.reset();
}

QString LookSessionTest::shotPath(const QString &name)
{
    return screenshotPath(name);
}
