// Hardening of the service: clients cannot control transactions, the server caps its
// connections and closes a connection whose request frame stalls, and the pipelined
// "all rows" open gives what packet-by-packet reading gives. Real TCP on loopback.
#include "platform/remote/remoteconnection.h"
#include "serverthread.h"
#include "support/login.h"
#include "test_session_fixture.h"
#include "wire/protocol.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <atomic>

namespace zq::test
{
namespace
{

using remote::RemoteConnection;
using service::DataServer;
using wire::RemoteError;

// ---- transactions from clients --------------------------------------------------------

class ClientTransactionTest : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        m_s = loggedIn();
    }
    std::unique_ptr<service::Session> m_s;
};

TEST_F(ClientTransactionTest, TransactionStatementsFromClientsAreRefusedServerWorkGoesOn)
{
    const struct {
        const char *text;
        const char *message; // part of the refusal
    } texts[] = {
        {"BEGIN", "事务由服务器控制"},
        {"begin immediate transaction", "事务由服务器控制"},
        {"  Begin Exclusive", "事务由服务器控制"},
        {"COMMIT", "事务由服务器控制"},
        {"END", "事务由服务器控制"},
        {"ROLLBACK", "事务由服务器控制"},
        {"SAVEPOINT zq_sp0", "事务由服务器控制"},
        {"RELEASE zq_sp0", "事务由服务器控制"},
        // Behind a comment the text check does not see it; the engine's authorizer refuses.
        {"/* x */ BEGIN IMMEDIATE", "不允许执行"},
        {"-- x\nSAVEPOINT a", "不允许执行"},
    };
    for (const auto &t : texts) {
        const QString text = QString::fromUtf8(t.text);
        const QString part = QString::fromUtf8(t.message);
        expectRemoteError([&] { m_s->execute(Module::Main, QStringLiteral("pTmpf"), text, {}); }, part);
        expectRemoteError([&] { m_s->open(Module::Main, QStringLiteral("pTmp"), text, {}, -1); }, part);
        wire::BatchStep step;
        step.provider = QStringLiteral("pTmpf");
        step.commandText = text;
        expectRemoteError([&] { m_s->applyBatch(Module::Main, {step}); }, part);
    }

    // No write lock was left behind: another session writes at once (a held lock would make
    // it wait out the busy timeout and fail).
    auto other = loggedIn();
    EXPECT_EQ(other->execute(Module::Main, QStringLiteral("pTmpf"),
                             QStringLiteral("insert into DQ (ID, MC) values (1, '华东')"), {}),
              1);

    // The server's own transactions still work: a change set, a batch (all or nothing) and
    // the numbering methods.
    wire::RowChange insert;
    insert.kind = wire::RowChange::Kind::Insert;
    insert.newValues = {{QStringLiteral("ID"), 2}, {QStringLiteral("MC"), QStringLiteral("华北")}};
    EXPECT_EQ(m_s->apply(Module::Main, QStringLiteral("pDq"), {insert}, 0).errorCount, 0);
    wire::BatchStep good;
    good.provider = QStringLiteral("pTmpf");
    good.commandText = QStringLiteral("insert into DQ (ID, MC) values (3, '西南')");
    wire::BatchStep bad;
    bad.provider = QStringLiteral("pTmpf");
    bad.commandText = QStringLiteral("insert into DQ (ID, MC) values (1, 'duplicate')");
    EXPECT_THROW(m_s->applyBatch(Module::Main, {good, bad}), RemoteError);
    EXPECT_EQ(m_s->applyBatch(Module::Main, {good}).size(), 1);
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT count(*) FROM DQ")).toInt(), 3);
    EXPECT_EQ(m_s->call(Module::Main, QStringLiteral("NextBillNo"), {QStringLiteral("XSD")}).toLongLong(), 1);
    EXPECT_EQ(m_s->call(Module::Main, QStringLiteral("NextBillNo"), {QStringLiteral("XSD")}).toLongLong(), 2);
}

// ---- limits over TCP ----------------------------------------------------------------------

const QString kHost = QStringLiteral("127.0.0.1");

TEST(ServiceLimits, ConnectionsOverTheCapAreAnsweredWithAnErrorAndClosed)
{
    QTemporaryDir dir;
    ServerThread thread(dir.path() + QStringLiteral("/data"), limitedSettings(2, 30000));
    DataServer *server = thread.launch();
    ASSERT_NE(server, nullptr);

    RemoteConnection a, b, c;
    a.connectTo(kHost, server->port(), QStringLiteral("datas"));
    b.connectTo(kHost, server->port(), QStringLiteral("DatasBb"), a.sessionToken());
    try {
        c.connectTo(kHost, server->port(), QStringLiteral("datas"));
        ADD_FAILURE() << "a third connection was accepted";
    } catch (const RemoteError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("refused the connection")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("请稍后再试"))) << e.message().toStdString();
    }
    EXPECT_FALSE(c.isConnected());
    // Those inside go on.
    EXPECT_FALSE(a.call(QStringLiteral("GetServerDate")).toString().isEmpty());
    EXPECT_FALSE(b.call(QStringLiteral("GetServerDate")).toString().isEmpty());

    // Once one leaves, a new one gets in (the server reaps the thread on its own time).
    b.disconnectFromServer();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            try {
                c.connectTo(kHost, server->port(), QStringLiteral("datas"));
                return true;
            } catch (const RemoteError &) {
                return false;
            }
        },
        10000));
    EXPECT_TRUE(c.isConnected());
}

TEST(ServiceLimits, AStalledFrameClosesItsConnectionAnIdleOneStays)
{
    QTemporaryDir dir;
    ServerThread thread(dir.path() + QStringLiteral("/data"), limitedSettings(512, 300));
    DataServer *server = thread.launch();
    ASSERT_NE(server, nullptr);

    RemoteConnection idle;
    idle.connectTo(kHost, server->port(), QStringLiteral("datas"));

    QTcpSocket stalled;
    stalled.connectToHost(kHost, server->port());
    ASSERT_TRUE(stalled.waitForConnected(5000));
    QSignalSpy closed(&stalled, &QTcpSocket::disconnected);
    // A header announcing 100 bytes, then 10 of them, then nothing.
    stalled.write(QByteArray("\x00\x00\x00\x64", 4) + QByteArray(10, '\xa1'));
    ASSERT_TRUE(stalled.waitForBytesWritten(5000));
    EXPECT_TRUE(closed.wait(10000)) << "the server must close a connection whose frame stalls";

    // The idle connection waited as long between requests and is still served.
    EXPECT_TRUE(idle.isConnected());
    EXPECT_FALSE(idle.call(QStringLiteral("GetServerDate")).toString().isEmpty());

    // A frame sent in pieces in good time goes through.
    RemoteConnection later;
    later.connectTo(kHost, server->port(), QStringLiteral("datas"));
    EXPECT_FALSE(later.call(QStringLiteral("GetServerDateTime")).toString().isEmpty());
}

// ---- the pipelined open -------------------------------------------------------------------

TEST(ServicePipeline, AllRowsOpenEqualsPacketByPacketReading)
{
    QTemporaryDir dir;
    const QString dataDir = dir.path() + QStringLiteral("/data");
    ServerThread thread(dataDir, limitedSettings(512, 30000));
    DataServer *server = thread.launch();
    ASSERT_NE(server, nullptr);
    constexpr int kRows = 12345; // several pipelined packets and a short last one
    {
        service::DataFolder folder(dataDir);
        storage::Connection c(folder.accountDbPath(QStringLiteral("001")));
        c.execScript(QStringLiteral("CREATE TABLE P (ID INTEGER, MC VARCHAR(20), RQ DATETIME, JE DOUBLE)"));
        c.begin(true);
        storage::Statement ins = c.prepare(QStringLiteral("INSERT INTO P VALUES (?, ?, ?, ?)"));
        for (int i = 1; i <= kRows; ++i) {
            ins.bindAll({i, QStringLiteral("名称%1").arg(i),
                         i % 7 ? QVariant(QStringLiteral("2024-06-15 %1:%2:00")
                                              .arg(i % 24, 2, 10, QLatin1Char('0'))
                                              .arg(i % 60, 2, 10, QLatin1Char('0')))
                               : QVariant(),
                         i * 0.5});
            ins.step();
            ins.reset();
        }
        c.commit();
    }
    RemoteConnection conn;
    conn.connectTo(kHost, server->port(), QStringLiteral("datas"));
    ASSERT_EQ(zq::test::bindAndLogin(conn), 0);

    const QString sql = QStringLiteral("select * from P order by ID");
    wire::DataPacket paged = conn.open(QStringLiteral("pTmp"), sql, {}, 1000);
    QList<wire::Row> pagedRows = paged.rows;
    while (!paged.eof) {
        paged = conn.fetch(QStringLiteral("pTmp"), 777);
        pagedRows << paged.rows;
    }
    for (int round = 0; round < 2; ++round) { // twice: the pipeline leaves no answer behind
        const wire::DataPacket all = conn.open(QStringLiteral("pTmp"), sql);
        EXPECT_TRUE(all.eof);
        EXPECT_EQ(all.fields.size(), 4);
        ASSERT_EQ(all.rows.size(), kRows);
        ASSERT_EQ(pagedRows.size(), kRows);
        EXPECT_EQ(all.rows, pagedRows);
        EXPECT_EQ(all.rows.last().at(0), QVariant(qint64(kRows)));
        EXPECT_EQ(all.rows.at(0).at(2), QVariant(QDateTime(QDate(2024, 6, 15), QTime(1, 1))));
        EXPECT_TRUE(all.rows.at(6).at(2).isNull());
    }
    // A filter applies to every pipelined packet alike.
    conn.call(QStringLiteral("SetFilter"),
              QVariantList{
                  QVariant(QVariantList{schema::findProvider(Module::Main, QStringLiteral("pTmp"))->dataset,
                                        QStringLiteral("JE >= 6000")})});
    const wire::DataPacket filtered = conn.open(QStringLiteral("pTmp"), sql);
    EXPECT_EQ(filtered.rows.size(), kRows - 11999);
    EXPECT_EQ(filtered.rows.first().at(0), QVariant(qint64(12000)));
    // An error answer to the open is the caller's error; the connection goes on.
    EXPECT_THROW(conn.open(QStringLiteral("pTmp"), QStringLiteral("select * from NoSuchTable")), RemoteError);
    EXPECT_FALSE(conn.call(QStringLiteral("GetServerDate")).toString().isEmpty());

    conn.call(QStringLiteral("SetFilter"),
              QVariantList{QVariant(QVariantList{
                  schema::findProvider(Module::Main, QStringLiteral("pTmp"))->dataset, QString()})});
    // A column typed by its values takes the type of its first value among all rows, as a
    // one-packet open does, even when the first packet holds none.
    const wire::DataPacket late =
        conn.open(QStringLiteral("pTmp"),
                  QStringLiteral("select ID, case when ID > 4321 then ID * 2 end as X from P order by ID"));
    ASSERT_EQ(late.fields.size(), 2);
    EXPECT_EQ(late.fields.at(1).type, FieldType::Integer);
    ASSERT_EQ(late.rows.size(), kRows);
    EXPECT_TRUE(late.rows.at(0).at(1).isNull());
    EXPECT_EQ(late.rows.at(4321).at(1), QVariant(qint64(8644)));
    EXPECT_EQ(late.rows.last().at(1), QVariant(qint64(2 * kRows)));
}

} // namespace
} // namespace zq::test
