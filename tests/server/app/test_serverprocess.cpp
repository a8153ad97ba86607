// The ZqServer program as a process: headless runs, clean ends on signals, and one server per
// data folder.
#include "server/app/singleinstance.h"
#include "support/serverfixture.h"

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using zq::serverapp::SingleInstance;
using zq::test::TestServer;

namespace
{

// A bare TCP connect to loopback that waits up to 5 s. No request is sent, so this only shows that
// something listens on the port.
bool acceptsConnections(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    return socket.waitForConnected(5000);
}

// Waits for the process to end; its exit code, or -1 when it crashed or hung.
int exitCodeOf(QProcess &process)
{
    // Thirty seconds without an end counts as hung.
    if (!process.waitForFinished(30000))
        return -1;
    // After a crash the exit code means nothing, so it is folded into -1.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(ServerProcess, SecondInstanceOnSameFolderReplacesFirst)
{
    TestServer a;
    ASSERT_TRUE(a.start()) << a.error().toStdString();
    ASSERT_TRUE(acceptsConnections(a.port()));

    TestServer b;
    // B is started on A's data folder, so B has to take the folder over. A is expected to exit
    // normally and to name a "newer instance" in its output.
    ASSERT_TRUE(b.start({}, a.dataDir())) << b.error().toStdString();
    // B reports listening only after A has stopped serving; A's process then ends by itself.
    EXPECT_EQ(exitCodeOf(a.process()), 0) << a.output().toStdString();
    EXPECT_TRUE(a.output().contains(QStringLiteral("newer instance"))) << a.output().toStdString();
    EXPECT_TRUE(acceptsConnections(b.port()));
    EXPECT_TRUE(b.isRunning());
    EXPECT_EQ(b.stop(), 0) << b.output().toStdString();
}

// Three spellings of one folder are used: the real path, a path through a symbolic link with ".."
// and a trailing slash, and the link alone. Each start takes over from the one before, which shows
// that the instance is tied to the resolved folder and not to the text of the path.
TEST(ServerProcess, SameFolderSpeltDifferentlyIsTheSameInstance)
{
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/data");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(folder, tmp.path() + QStringLiteral("/alias")));

    TestServer a;
    ASSERT_TRUE(a.start({}, folder)) << a.error().toStdString();
    TestServer b;
    ASSERT_TRUE(b.start({}, tmp.path() + QStringLiteral("/alias/../data/"))) << b.error().toStdString();
    EXPECT_EQ(exitCodeOf(a.process()), 0);
    TestServer c;
    ASSERT_TRUE(c.start({}, tmp.path() + QStringLiteral("/alias"))) << c.error().toStdString();
    EXPECT_EQ(exitCodeOf(b.process()), 0);
    EXPECT_TRUE(acceptsConnections(c.port()));
}

// A server that died without cleaning up (lock file and socket left behind) does not block the next.
TEST(ServerProcess, TakesOverFolderOfCrashedServer)
{
    TestServer a;
    ASSERT_TRUE(a.start()) << a.error().toStdString();
    // On Unix kill() sends SIGKILL, so the server gets no chance to remove its lock file or its
    // socket.
    a.process().kill();
    ASSERT_TRUE(a.process().waitForFinished(10000));
    // Without the leftover lock file this test would not cover a crashed owner at all.
    ASSERT_TRUE(QFileInfo::exists(QDir(a.dataDir()).filePath(SingleInstance::lockFileName())));

    TestServer b;
    ASSERT_TRUE(b.start({}, a.dataDir())) << b.error().toStdString();
    EXPECT_TRUE(acceptsConnections(b.port()));
    EXPECT_EQ(b.stop(), 0);
}

TEST(ServerProcess, InstanceOnAnotherFolderLeavesFirstAlone)
{
    TestServer a;
    ASSERT_TRUE(a.start()) << a.error().toStdString();
    TestServer other;
    // start() with no folder gives each server its own folder, as the assertion on the next lines
    // checks. Neither server should disturb the other.
    ASSERT_TRUE(other.start()) << other.error().toStdString();
    ASSERT_NE(a.dataDir(), other.dataDir());
    EXPECT_TRUE(a.isRunning());
    EXPECT_TRUE(acceptsConnections(a.port()));
    EXPECT_TRUE(acceptsConnections(other.port()));
    EXPECT_EQ(a.stop(), 0);
    EXPECT_EQ(other.stop(), 0);
}

TEST(ServerProcess, EndsCleanlyOnSigtermAndSigint)
{
    // Each signal gets a fresh server, so the first run cannot leave state behind for the second.
    for (const int signo : {SIGTERM, SIGINT}) {
        TestServer server;
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        ASSERT_TRUE(acceptsConnections(server.port()));
        ::kill(static_cast<pid_t>(server.process().processId()), signo);
        EXPECT_EQ(exitCodeOf(server.process()), 0)
            << "signal " << signo << ": " << server.output().toStdString();
        // The folder is free again: the lock file was released, not left to a dead owner.
        QLockFile lock(QDir(server.dataDir()).filePath(SingleInstance::lockFileName()));
        lock.setStaleLockTime(0);
        // tryLock(0) tries once without waiting, so a lock still held by anyone makes the check
        // fail at once.
        EXPECT_TRUE(lock.tryLock(0)) << "signal " << signo;
    }
}

// Without --headless the program still runs where no window can be shown.
TEST(ServerProcess, ChoosesHeadlessWithoutDisplayOrNotificationArea)
{
    // unset lists the variables removed from the environment and set lists the ones added
    // afterwards. why is the reason the server should print inside "running headless (...)".
    struct Case {
        const char *name;
        QStringList unset;
        QList<std::pair<QString, QString>> set;
        const char *why;
    };
    const QStringList displayVars{QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                  QStringLiteral("QT_QPA_PLATFORM")};
    // Both cases remove every display variable. The second case then puts QT_QPA_PLATFORM back
    // with "offscreen", so it still has a platform but no notification area.
    const Case cases[] = {
        {"no display", displayVars, {}, "no display"},
        {"offscreen platform",
         displayVars,
         {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}},
         "no notification area"},
    };
    for (const Case &c : cases) {
        QTemporaryDir tmp;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &v : c.unset)
            env.remove(v);
        // Insertion runs after removal, so the offscreen value survives even though its name is
        // also in the removal list.
        for (const auto &[k, v] : c.set)
            env.insert(k, v);
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        // No --headless is passed; the headless choice must come from the environment alone.
        p.start(zq::test::serverBinary(),
                {QStringLiteral("--data"), tmp.path() + QStringLiteral("/data"), QStringLiteral("--bind"),
                 QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0")});
        ASSERT_TRUE(p.waitForStarted()) << c.name;
        QByteArray out;
        // Reads until the line "listening on" appears. The loop also stops when 30 s pass without
        // new output; each new chunk starts the wait again.
        while (!out.contains("listening on") && p.waitForReadyRead(30000))
            out += p.readAll();
        ASSERT_TRUE(out.contains("listening on")) << c.name << ": " << out.toStdString();
        ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        EXPECT_EQ(exitCodeOf(p), 0) << c.name;
        // The output that came in between the listening line and the exit is collected before the
        // reason is checked.
        out += p.readAll();
        EXPECT_TRUE(out.contains(QByteArray("running headless (") + c.why + ")"))
            << c.name << ": " << out.toStdString();
    }
}

TEST(ServerProcess, RefusesBadOptionsWithMessage)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The value "x1" is not a number. The program should exit with code 2 and quote the option
    // together with the value as it was given.
    p.start(zq::test::serverBinary(),
            {QStringLiteral("--headless"), QStringLiteral("--port"), QStringLiteral("x1")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAll().contains("--port \"x1\"")) << "message missing";
}

TEST(SingleInstance, NameFollowsCanonicalFolder)
{
    QTemporaryDir tmp;
    const QString a = tmp.path() + QStringLiteral("/a");
    const QString b = tmp.path() + QStringLiteral("/b");
    ASSERT_TRUE(QDir().mkpath(a));
    ASSERT_TRUE(QDir().mkpath(b));
    // The second spelling goes through the sibling folder b with ".." and has a trailing slash.
    // Both folders exist on disk.
    EXPECT_EQ(SingleInstance::serverNameFor(a),
              SingleInstance::serverNameFor(tmp.path() + QStringLiteral("/b/../a/")));
    EXPECT_NE(SingleInstance::serverNameFor(a), SingleInstance::serverNameFor(b));
}

// An older instance that cannot answer (here: busy on the same thread) makes the newer one give
// up with a message naming the folder, without taking the folder.
TEST(SingleInstance, GivesUpWhenTheOlderInstanceDoesNotClose)
{
    QTemporaryDir tmp;
    SingleInstance older(tmp.path());
    // older takes the folder with a 1000 ms wait and then never runs an event loop on this thread,
    // so it can never answer newer's request.
    ASSERT_TRUE(older.takeOver(1000)) << older.errorString().toStdString();
    SingleInstance newer(tmp.path());
    // newer waits only 300 ms before giving up.
    EXPECT_FALSE(newer.takeOver(300));
    EXPECT_FALSE(newer.isHolding());
    EXPECT_TRUE(newer.errorString().contains(older.canonicalFolder())) << newer.errorString().toStdString();
    EXPECT_TRUE(older.isHolding());
}

// The hand-over itself: the older instance, on its own thread, is asked, stops, answers.
TEST(SingleInstance, OlderInstanceHandsOverWhenAsked)
{
    QTemporaryDir tmp;
    QThread thread;
    // older is created on the heap because it moves to another thread and is deleted there by
    // deleteLater when that thread finishes.
    auto *older = new SingleInstance(tmp.path());
    ASSERT_TRUE(older->takeOver(1000));
    older->moveToThread(&thread);
    // asked is atomic because the lambda writes it on the other thread while this thread reads it.
    std::atomic_bool asked{false};
    // older is given as the context object, so the lambda runs on older's thread. finishQuit there
    // is the answer newer waits for.
    QObject::connect(older, &SingleInstance::quitRequested, older, [older, &asked] {
        asked = true;
        older->finishQuit();
    });
    QObject::connect(&thread, &QThread::finished, older, &QObject::deleteLater);
    thread.start();

    SingleInstance newer(tmp.path());
    // The 10 s wait leaves room for the request to reach the other thread and for the answer to
    // come back.
    EXPECT_TRUE(newer.takeOver(10000)) << newer.errorString().toStdString();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(newer.isHolding());
    thread.quit();
    thread.wait();
}

} // namespace
