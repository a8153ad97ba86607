// The data service's limits as settings of the ZqServer program: the connection cap, the
// stalled-frame time-out and the largest frame, from the command line and from ZqServer.ini.
// Real process, real TCP on loopback.
#include "platform/remote/remoteconnection.h"
#include "support/serverfixture.h"
#include "wire/types.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using zq::remote::RemoteConnection;
using zq::test::TestServer;
using zq::wire::RemoteError;

namespace
{

// True when the server ends a connection that sent `bytes` and then went quiet.
bool serverClosesAfter(quint16 port, const QByteArray &bytes)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return false;
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    socket.write(bytes);
    socket.waitForBytesWritten(5000);
    return closed.wait(10000) || socket.state() == QAbstractSocket::UnconnectedState;
}

// A frame header announcing `length` body bytes (big-endian), then ten of them.
QByteArray partialFrame(quint32 length)
{
    QByteArray header(4, '\0');
    header[0] = char((length >> 24) & 0xff);
    header[1] = char((length >> 16) & 0xff);
    header[2] = char((length >> 8) & 0xff);
    header[3] = char(length & 0xff);
    return header + QByteArray(10, '\xa1');
}

// A third connection is refused by a cap of two; those inside are served.
void expectCapOfTwo(quint16 port)
{
    RemoteConnection a, b, c;
    a.connectTo(QStringLiteral("127.0.0.1"), port, QStringLiteral("datas"));
    b.connectTo(QStringLiteral("127.0.0.1"), port, QStringLiteral("DatasBb"), a.sessionToken());
    EXPECT_THROW(c.connectTo(QStringLiteral("127.0.0.1"), port, QStringLiteral("datas")), RemoteError);
    EXPECT_FALSE(c.isConnected());
    EXPECT_FALSE(a.call(QStringLiteral("GetServerDate")).toString().isEmpty());
}

TEST(ServerLimits, ConnectionCapFromCommandLineAndSettingsFile)
{
    {
        TestServer server;
        ASSERT_TRUE(server.start({QStringLiteral("--max-connections"), QStringLiteral("2")}))
            << server.error().toStdString();
        expectCapOfTwo(server.port());
    }
    {
        QTemporaryDir dir;
        const QString ini = dir.path() + QStringLiteral("/limits.ini");
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[server]\nMaxConnections=2\n");
        f.close();
        TestServer server;
        ASSERT_TRUE(server.start({QStringLiteral("--config"), ini})) << server.error().toStdString();
        expectCapOfTwo(server.port());
    }
}

TEST(ServerLimits, ShortFrameTimeoutDropsAStalledPeer)
{
    TestServer server;
    ASSERT_TRUE(server.start({QStringLiteral("--frame-timeout-ms"), QStringLiteral("300")}))
        << server.error().toStdString();
    RemoteConnection idle;
    idle.connectTo(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("datas"));
    EXPECT_TRUE(serverClosesAfter(server.port(), partialFrame(100)));
    EXPECT_TRUE(server.output().contains(QStringLiteral("not completed within 0.3 s")))
        << server.output().toStdString();
    // Idling between requests is no stall.
    EXPECT_FALSE(idle.call(QStringLiteral("GetServerDate")).toString().isEmpty());
}

TEST(ServerLimits, LowFrameLimitRefusesABigFrame)
{
    TestServer server;
    ASSERT_TRUE(server.start({QStringLiteral("--max-frame-bytes"), QStringLiteral("4096")}))
        << server.error().toStdString();
    // A frame announcing 8 KiB is over the limit and closes the connection at once (the
    // default limit would wait for the rest of it for 30 s).
    EXPECT_TRUE(serverClosesAfter(server.port(), partialFrame(8192)));

    RemoteConnection conn;
    conn.connectTo(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("datas"));
    EXPECT_FALSE(conn.call(QStringLiteral("GetServerDate")).toString().isEmpty());
    EXPECT_THROW(conn.call(QStringLiteral("GetServerDate"), {QString(8192, QLatin1Char('x'))}), RemoteError);
}

} // namespace

namespace
{

// Resident memory of a process in MiB, from /proc/<pid>/status; -1 when unreadable.
qint64 residentMiB(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    }
    return -1;
}

// Many large, different statement texts (before any login: the registry provider answers them)
// do not pile up in the server: the translation cache is bounded by bytes, not entries.
TEST(ServerMemory, LargeDistinctTextsBeforeLoginDoNotPileUp)
{
    TestServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    const qint64 pid = server.process().processId();
    const qint64 before = residentMiB(pid);
    ASSERT_GT(before, 0);

    RemoteConnection conn;
    conn.connectTo(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("datas"));
    // Just under the translator's length limit, so that each one is translated (about 1 MB).
    const QString filler(990000, QLatin1Char('x'));
    for (int i = 0; i < 200; ++i) {
        const QString text =
            QStringLiteral("select * from Act_ZQSys where AccountName <> '%1%2'").arg(i).arg(filler);
        try {
            conn.open(QStringLiteral("dspAccounts"), text);
        } catch (const RemoteError &) {
            // Refusing such a text before login is as good: nothing of it may stay behind.
        }
        ASSERT_TRUE(conn.isConnected()) << "text " << i;
    }
    const qint64 after = residentMiB(pid);
    std::printf("server resident memory: %lld MiB before, %lld MiB after 200 texts of 1 MB\n",
                static_cast<long long>(before), static_cast<long long>(after));
    EXPECT_LT(after, 300) << "the server holds on to the texts it was sent";
}

} // namespace
