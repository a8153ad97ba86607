// The server program's parts together, in-process: a real DataServer with real client sessions.
#include "platform/remote/remoteconnection.h"
#include "server/app/frmmains.h"
#include "server/app/scriptedprompt.h"
#include "server/app/serverapp.h"
#include "server/app/singleinstance.h"
#include "server/service/datafolder.h"
#include "server/service/dataserver.h"

#include <QDir>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using zq::remote::RemoteConnection;
using zq::wire::RemoteError;

namespace
{

// A client on a thread of its own (its calls block): connects a "datas" object, then waits until
// told to make one more call and to hang up. Records whether that call failed.
class ClientThread
{
public:
    // Starts the thread at once: it connects, records m_connected or m_failed, then blocks until
    // finish sets m_release.
    explicit ClientThread(quint16 port)
        : m_thread([this, port] {
              RemoteConnection c;
              try {
                  c.connectTo(QStringLiteral("127.0.0.1"), port, QStringLiteral("datas"));
                  m_connected = true;
              } catch (const RemoteError &) {
                  m_failed = true;
              }
              // The wait uses a predicate, so a finish that ran before this point is not missed.
              std::unique_lock lock(m_mutex);
              m_cv.wait(lock, [this] { return m_release; });
              lock.unlock();
              // Only a connected client makes the last call; a failure there sets m_callFailed,
              // which tells the tests whether the session was still served.
              if (m_connected) {
                  try {
                      c.call(QStringLiteral("GetServerDate"));
                  } catch (const RemoteError &) {
                      m_callFailed = true;
                  }
                  c.disconnectFromServer();
              }
              m_done = true;
          })
    {
    }
    // Calls finish so the thread is released and joined even when an ASSERT leaves the test early.
    ~ClientThread() { finish(); }

    // Lets the client make its last call and hang up; waits for it.
    void finish()
    {
        {
            std::lock_guard lock(m_mutex);
            // m_release is set under the mutex before notifying, pairing with the predicate in the
            // thread's wait.
            m_release = true;
        }
        m_cv.notify_all();
        // joinable prevents a second join when finish is called and the destructor runs later.
        if (m_thread.joinable())
            m_thread.join();
    }

    // Atomics because the test thread polls these while the client thread writes them.
    std::atomic_bool m_connected{false};
    std::atomic_bool m_failed{false};
    std::atomic_bool m_callFailed{false};
    std::atomic_bool m_done{false};

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_release = false;
    std::thread m_thread;
};

TEST(ServerWindow, CloseWarningFollowsRealSessions)
{
    QTemporaryDir tmp;
    zq::service::DataFolder folder(tmp.path());
    folder.ensure();
    zq::service::ServerSettings settings;
    settings.dataFolder = tmp.path();
    settings.bindAddress = QHostAddress::LocalHost;
    // Port 0 lets the system choose a free port, read back through server.port(); the prompt is
    // scripted to answer No once.
    settings.port = 0;
    zq::service::DataServer server(settings);
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();

    zq::serverapp::ScriptedPrompt prompt;
    prompt.addAnswer(false);
    TfrmMains window(
        server.log(), [&server] { return server.sessionCount(); }, prompt);
    QSignalSpy closed(&window, &TfrmMains::closed);

    {
        ClientThread client(server.port());
        // Waits until the server counts the session, or until the connect fails so the wait ends
        // early.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (client.m_connected && server.sessionCount() == 1) || client.m_failed; }, 10000));
        ASSERT_TRUE(client.m_connected);
        EXPECT_FALSE(window.close()) << "closed although a client holds a session";
        EXPECT_EQ(closed.count(), 0);
        ASSERT_EQ(prompt.shown().size(), 1);
        EXPECT_EQ(prompt.shown().first().title, QStringLiteral("COM Server Warning"));
        // Released inside the scope, before the client object is destroyed, so its last call runs
        // after the No answer and must succeed.
        client.finish();
        EXPECT_FALSE(client.m_callFailed) << "answering No must keep serving";
    }
    // The session count drops asynchronously after the hang-up, so it is polled before the second
    // close, which must not ask again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.sessionCount() == 0; }, 10000));
    EXPECT_TRUE(window.close());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(prompt.shown().size(), 1) << "asked although no session was left";
    server.stop();
}

// Shutting the program down ends every session and frees the data folder.
TEST(ServerApp, ShutdownClosesSessionsAndFreesFolder)
{
    QTemporaryDir tmp;
    zq::serverapp::AppSettings settings;
    settings.dataFolder = tmp.path() + QStringLiteral("/data");
    settings.bindAddress = QHostAddress::LocalHost;
    settings.port = 0;
    // withWindow true makes the app create the log window; start must leave ZqSys.db in the data
    // folder.
    zq::serverapp::ServerApp app(settings, /*withWindow=*/true);
    QString error;
    ASSERT_TRUE(app.start(&error)) << error.toStdString();
    ASSERT_NE(app.mainWindow(), nullptr);
    EXPECT_FALSE(app.mainWindow()->isVisible()) << "the log window starts hidden";
    EXPECT_TRUE(QFileInfo::exists(settings.dataFolder + QStringLiteral("/ZqSys.db")));

    ClientThread client(app.dataServer()->port());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (client.m_connected && app.dataServer()->sessionCount() == 1) || client.m_failed; },
        10000));
    ASSERT_TRUE(client.m_connected);
    // shutdown runs while the client still holds its session; afterwards no session is counted and
    // the server no longer listens, so the client's released call must fail.
    app.shutdown();
    EXPECT_EQ(app.dataServer()->sessionCount(), 0);
    EXPECT_FALSE(app.dataServer()->isListening());
    client.finish();
    EXPECT_TRUE(client.m_callFailed) << "the session survived the shutdown";

    QLockFile lock(QDir(settings.dataFolder).filePath(zq::serverapp::SingleInstance::lockFileName()));
    // A stale time of 0 turns off stale-lock detection, so tryLock(0) succeeds at once only if
    // shutdown released the folder's single-instance lock.
    lock.setStaleLockTime(0);
    EXPECT_TRUE(lock.tryLock(0)) << "the data folder is still held";
}

} // namespace
