// The server's own view of its connections: session and connection counts, the count signal,
// and a clean stop with clients attached. DataServer runs on a thread of its own here (as on
// the main thread of ZqServer), serving real TCP on loopback over a real data folder.
#include "platform/remote/remoteconnection.h"
#include "server/service/datafolder.h"
#include "server/service/dataserver.h"
#include "serverthread.h"

#include <QEventLoop>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

using zq::remote::RemoteConnection;
using zq::service::DataServer;
using zq::wire::RemoteError;

namespace
{

using zq::test::ServerThread;

// Runs the event loop until pred holds or the time is up; the loop wakes on every change signal.
template <typename Signal>
bool waitFor(DataServer *server, Signal signal, const std::function<bool()> &pred, int ms = 20000)
{
    if (pred())
        return true;
    QEventLoop loop;
    QObject context;
    QObject::connect(
        server, signal, &context,
        [&] {
            if (pred())
                loop.quit();
        },
        Qt::QueuedConnection);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (!pred())
        loop.exec();
    return pred();
}

} // namespace

TEST(TransportCounts, SessionsAndConnectionsAreCounted)
{
    QTemporaryDir dir;
    ServerThread thread(dir.path() + QStringLiteral("/data"));
    DataServer *server = thread.launch();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->sessionCount(), 0);
    EXPECT_EQ(server->connectionCount(), 0);

    QList<int> announced;
    QObject context;
    QObject::connect(server, &DataServer::sessionCountChanged, &context, [&](int n) { announced.append(n); });

    RemoteConnection main, report;
    main.connectTo(QStringLiteral("127.0.0.1"), server->port(), QStringLiteral("datas"));
    EXPECT_EQ(server->sessionCount(), 1);
    report.connectTo(QStringLiteral("127.0.0.1"), server->port(), QStringLiteral("DatasBb"),
                     main.sessionToken());
    EXPECT_EQ(server->sessionCount(), 1) << "a DatasBb joins, it makes no session";
    EXPECT_EQ(server->connectionCount(), 2);

    RemoteConnection second;
    second.connectTo(QStringLiteral("127.0.0.1"), server->port(), QStringLiteral("VtxS.datas"));
    EXPECT_EQ(server->sessionCount(), 2);

    // Closing the report connection leaves the session; closing datas ends it.
    report.disconnectFromServer();
    // No signal tells a connection count; the server's threads wind down on their own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->connectionCount() == 2; }, 10000));
    EXPECT_EQ(server->sessionCount(), 2);
    main.disconnectFromServer();
    EXPECT_TRUE(
        waitFor(server, &DataServer::sessionCountChanged, [&] { return server->sessionCount() == 1; }));
    second.disconnectFromServer();
    EXPECT_TRUE(waitFor(server, &DataServer::sessionCountChanged, [&] { return announced.endsWith(0); }));
    EXPECT_EQ(server->sessionCount(), 0);
    EXPECT_EQ(announced, (QList<int>{1, 2, 1, 0}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->connectionCount() == 0; }, 10000));
    thread.shutdown();
}

// stop() with clients attached closes their connections, waits for the threads and ends the
// sessions; the clients see a dropped connection, not a hang.
TEST(TransportCounts, StopClosesEverythingCleanly)
{
    QTemporaryDir dir;
    ServerThread thread(dir.path() + QStringLiteral("/data"));
    DataServer *server = thread.launch();
    ASSERT_NE(server, nullptr);
    const quint16 port = server->port();
    RemoteConnection main, report;
    main.connectTo(QStringLiteral("127.0.0.1"), port, QStringLiteral("datas"));
    report.connectTo(QStringLiteral("127.0.0.1"), port, QStringLiteral("DatasBb"), main.sessionToken());
    QSignalSpy spy(&main, &RemoteConnection::disconnected);
    thread.shutdown(); // DataServer::stop() and its destructor run on the server's thread
    EXPECT_TRUE(spy.count() > 0 || spy.wait(10000));
    EXPECT_THROW(report.call(QStringLiteral("GetServerDate")), RemoteError);
    EXPECT_THROW(main.call(QStringLiteral("GetServerDate")), RemoteError);
}
