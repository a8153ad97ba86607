// What crosses the wire between RemoteConnection and a real ZqServer: class naming, session
// tokens, the shared account of a session, hostile bytes, errors that keep the session, and
// parallel sessions.
#include "platform/remote/connectionlost.h"
#include "platform/remote/remoteconnection.h"
#include "support/demoserversuite.h"
#include "support/serverfixture.h"
#include "wire/framereader.h"
#include "wire/protocol.h"

#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QDeadlineTimer>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

using zq::remote::RemoteConnection;
using zq::wire::RemoteError;
namespace proto = zq::wire;

namespace
{

// Accepted in place of the name "datas" in the first request: ClassIsNamedByNameProgIdOrClassId
// passes it both as written and lower-cased, so the server must compare class identifiers without
// regard to case.
const QString kDatasClassId = QStringLiteral("{7EC66AE4-5977-11D4-927E-0000210072AB}");
// Accepted in place of the name "DatasBb" when a report connection joins a session; only its
// upper-case spelling is tried.
const QString kDatasBbClassId = QStringLiteral("{129E7A02-80EC-11D4-927E-0000210072AB}");

// A client's two connections, bound to one account set and logged in as SYS.
struct Client {
    // The datas connection. Connecting it creates the session, and its sessionToken() is what
    // report must present to join.
    RemoteConnection main;
    // The DatasBb connection. It works on whatever account set main is bound to, so it has to be
    // connected after main.
    RemoteConnection report;

    // The steps must run in this order: a token exists only once main is connected, and the
    // account set is chosen by ConnectAct before report joins. ASSERT_EQ in a void function
    // returns only from connect, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test.
    void connect(const zq::test::TestServer &server, const QString &account = QStringLiteral("001"))
    {
        main.connectTo(server.host(), server.port(), QStringLiteral("datas"));
        // ConnectAct takes four arguments with the account number second; 0 is the only answer
        // treated as success.
        ASSERT_EQ(main.call(QStringLiteral("ConnectAct"), {QString(), account, QString(), QString()}).toInt(),
                  0);
        // The result of Login is not checked; a refusal would only show up as a RemoteError thrown
        // here.
        main.call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
        report.connectTo(server.host(), server.port(), QStringLiteral("DatasBb"), main.sessionToken());
    }
};

// A connection that speaks raw frames, for what RemoteConnection would never send.
class RawClient
{
public:
    // Blocks for up to ten seconds; false means no TCP connection, before any frame has been sent.
    bool connect(const zq::test::TestServer &server)
    {
        m_socket.connectToHost(server.host(), server.port());
        return m_socket.waitForConnected(10000);
    }
    // Waits until the bytes have been handed to the socket, so a test that then waits for the
    // server's reaction is not racing its own write.
    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.waitForBytesWritten(10000);
    }
    // Waits for one answer frame; returns false when the connection closed first.
    bool answer(qint64 *id, QString *error, QVariant *result)
    {
        // Reads one whole frame or gives up. The reader keeps bytes between calls, so two frames
        // that arrive in one read are returned by two calls.
        QByteArray body;
        QDeadlineTimer deadline(20000);
        // next() reports anything but Frame until a complete frame is buffered; the loop feeds it
        // everything available before blocking again.
        while (m_reader.next(&body) != proto::FrameReader::Status::Frame) {
            if (m_socket.bytesAvailable() > 0) {
                m_reader.append(m_socket.readAll());
                continue;
            }
            // Stops on a closed socket or after 20 s. The caller cannot tell these apart, and both
            // give false.
            if (m_socket.state() != QAbstractSocket::ConnectedState || deadline.hasExpired())
                return false;
            // The max keeps the wait at least 1 ms. An expired timer reports 0, which is then
            // caught on the next pass by the check above.
            m_socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        }
        // Cleared first so that a previous request's error is not read as this answer's.
        error->clear();
        proto::decodeAnswer(body, id, error, [&](QCborStreamReader &r) { *result = proto::readValue(r); });
        return true;
    }
    // Sends one request and reads exactly one answer. It assumes the next frame answers this id,
    // which EXPECT_EQ then checks.
    QVariant request(qint64 id, const QString &op, const std::function<void(QCborStreamWriter &)> &args,
                     QString *error)
    {
        send(proto::encodeRequest(id, op, args));
        qint64 gotId = -1;
        QVariant result;
        if (!answer(&gotId, error, &result)) {
            *error = QStringLiteral("<closed>");
            return {};
        }
        EXPECT_EQ(gotId, id);
        return result;
    }
    // True when the server closes the connection (without our doing).
    bool waitClosedByServer()
    {
        // Keeps reading and discarding whatever the server sends (an error answer, for instance)
        // until the socket leaves ConnectedState or 20 s pass. The test itself never closes the
        // socket here, so a change of state means the server closed it.
        QDeadlineTimer deadline(20000);
        while (m_socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            m_socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
            m_socket.readAll();
        }
        return m_socket.state() != QAbstractSocket::ConnectedState;
    }
    // Exposed so that a test can abort the socket itself, as the truncated-frame case does.
    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    // Holds partial frames across answer() calls; one reader per socket, because its buffer
    // belongs to that stream.
    proto::FrameReader m_reader;
};

// Builds the body writer for proto::encodeRequest from key/value pairs. Each key is written as
// text and then its value through proto::writeValue, in the order given.
std::function<void(QCborStreamWriter &)>
textArgs(std::initializer_list<std::pair<const char *, QVariant>> args)
{
    // Copied because an initializer_list's elements live only until the end of the call
    // expression, while the returned lambda runs later, inside encodeRequest. The keys stay valid
    // only as long as the pointers refer to string literals.
    QList<std::pair<const char *, QVariant>> list(args);
    return [list](QCborStreamWriter &w) {
        for (const auto &[k, v] : list) {
            w.append(QLatin1StringView(k));
            proto::writeValue(w, v);
        }
    };
}

// Every TEST_F below uses s_server, the running server from the DemoServerSuite base, which takes
// this class as its template argument.
class TransportTest : public zq::test::DemoServerSuite<TransportTest>
{
protected:
};

} // namespace

// The first request names the class by name, program identifier or class identifier, in any case.
TEST_F(TransportTest, ClassIsNamedByNameProgIdOrClassId)
{
    // Five spellings of the main class: the plain name, the program identifier, the class
    // identifier in upper and in lower case, and the name in capitals. Each one must also accept
    // report connections under all three spellings.
    for (const QString &datasName : {QStringLiteral("datas"), QStringLiteral("VtxS.datas"), kDatasClassId,
                                     kDatasClassId.toLower(), QStringLiteral("DATAS")}) {
        RemoteConnection main;
        ASSERT_NO_THROW(main.connectTo(s_server->host(), s_server->port(), datasName))
            << datasName.toStdString();
        EXPECT_TRUE(main.isConnected());
        // Thirty-two characters: the 128-bit token as hexadecimal digits.
        EXPECT_EQ(main.sessionToken().size(), 32) << "128-bit token in hex";
        for (const QString &bbName :
             {QStringLiteral("DatasBb"), QStringLiteral("vtxs.datasbb"), kDatasBbClassId}) {
            RemoteConnection report;
            ASSERT_NO_THROW(report.connectTo(s_server->host(), s_server->port(), bbName, main.sessionToken()))
                << bbName.toStdString();
            // A joined report connection is usable at once; ten characters is the length of the
            // server's date text.
            EXPECT_EQ(report.call(QStringLiteral("GetServerDate")).toString().size(), 10);
        }
    }
    RemoteConnection other;
    // An unknown class is refused by an exception out of connectTo, and the connection object
    // stays disconnected.
    EXPECT_THROW(other.connectTo(s_server->host(), s_server->port(), QStringLiteral("VtxS.Other")),
                 RemoteError);
    EXPECT_FALSE(other.isConnected());
}

TEST_F(TransportTest, TokensAreDistinctAndUnknownTokensRefused)
{
    RemoteConnection a, b;
    // Two sessions from one host: the tokens differ even for the same class.
    a.connectTo(s_server->host(), s_server->port(), QStringLiteral("datas"));
    b.connectTo(s_server->host(), s_server->port(), QStringLiteral("datas"));
    EXPECT_NE(a.sessionToken(), b.sessionToken());

    // None of these three tokens belongs to a live session; each must be refused with the
    // session-token message, and no connection must be left open.
    for (const QString &token :
         {QStringLiteral("00000000000000000000000000000000"), QString(), QStringLiteral("x")}) {
        RemoteConnection report;
        try {
            report.connectTo(s_server->host(), s_server->port(), QStringLiteral("DatasBb"), token);
            // Reached only if connectTo returned normally, meaning the server accepted the token.
            ADD_FAILURE() << "token accepted: " << token.toStdString();
        } catch (const RemoteError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("会话令牌"))) << e.message().toStdString();
        }
        EXPECT_FALSE(report.isConnected());
    }
    // The refused connection is closed by the server.
    RawClient raw;
    ASSERT_TRUE(raw.connect(*s_server));
    QString error;
    // The same refusal at the frame level, where the test can see the connection itself. An error
    // answer comes first, and then the server closes the socket.
    raw.request(1, QStringLiteral("hello"),
                textArgs({{"class", QStringLiteral("DatasBb")}, {"token", QStringLiteral("nope")}}), &error);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(raw.waitClosedByServer());
}

// A DatasBb connection works on the account set of its datas connection: two clients bound to
// two account sets each see their own rows through both modules.
TEST_F(TransportTest, ReportConnectionSharesTheSessionsAccountSet)
{
    {
        // The second account set is created through its own connection, which the block ends once
        // the account set exists.
        RemoteConnection admin;
        admin.connectTo(s_server->host(), s_server->port(), QStringLiteral("datas"));
        admin.call(QStringLiteral("CreateAccount"),
                   {QStringLiteral("002"), QStringLiteral("第二帐套"), QStringLiteral("乙公司")});
    }
    Client one, two;
    ASSERT_NO_FATAL_FAILURE(one.connect(*s_server, QStringLiteral("001")));
    ASSERT_NO_FATAL_FAILURE(two.connect(*s_server, QStringLiteral("002")));
    // The same key is used in both account sets; it gives different counts only if each set keeps
    // its own MaxBillNo table.
    const QString key = QStringLiteral("WIRETEST");
    // Account 001 allocates three numbers of the key, account 002 one.
    for (int i = 0; i < 3; ++i)
        one.main.call(QStringLiteral("NextBillNo"), {key});
    two.main.call(QStringLiteral("NextBillNo"), {key});

    const QString sql = QStringLiteral("select MaxNo from MaxBillNo where TableName = '%1'").arg(key);
    struct Case {
        RemoteConnection *conn;
        const char *provider;
        qint64 expected;
    };
    // Each account set is read through both its main connection (pTmp) and its report connection
    // (pBbPub). Matching values show that the report connection reads the account set of its own
    // session, not another client's.
    const Case cases[] = {{&one.main, "pTmp", 4},
                          {&one.report, "pBbPub", 4},
                          {&two.main, "pTmp", 2},
                          {&two.report, "pBbPub", 2}};
    for (const Case &c : cases) {
        const zq::wire::DataPacket p = c.conn->open(QString::fromLatin1(c.provider), sql);
        ASSERT_EQ(p.rows.size(), 1) << c.provider;
        EXPECT_EQ(p.rows[0][0].toLongLong(), c.expected) << c.provider;
    }
}

// Hostile bytes close only the connection that sent them; other clients keep working.
TEST_F(TransportTest, HostileBytesCloseOnlyTheirConnection)
{
    Client good;
    ASSERT_NO_FATAL_FAILURE(good.connect(*s_server));
    // Not used below: each case that needs a hello sends it through RawClient::request.
    const QByteArray hello =
        proto::encodeRequest(1, QStringLiteral("hello"), textArgs({{"class", QStringLiteral("datas")}}));
    // afterHello: complete a hello first, so that the bytes reach a connection that already has a
    // class. serverCloses: wait for the server to drop the socket; when false the test aborts it
    // itself.
    struct Case {
        const char *what;
        bool afterHello;
        QByteArray bytes;
        bool serverCloses;
    };
    // Labelled by what each byte string is meant to be. The last case is a client that sends part
    // of a frame and then vanishes, so it is aborted from this side instead of being waited on.
    const Case cases[] = {
        {"http request", false, QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n"), true},
        {"oversized frame header", false, QByteArray("\x7f\xff\xff\xff", 4), true},
        {"empty frame", true, QByteArray(4, '\0'), true},
        {"malformed cbor body", true, QByteArray("\x00\x00\x00\x03\xff\xfe\xfd", 7), true},
        {"request without id", true, QByteArray("\x00\x00\x00\x06\xa1\x62op\x61x", 10), true},
        {"data before hello", false,
         proto::encodeRequest(1, QStringLiteral("open"), textArgs({{"provider", QStringLiteral("pKh")}})),
         true},
        {"truncated frame, then gone", true, QByteArray("\x00\x00\x01\x00\xa3\x62id", 8), false},
    };
    for (const Case &c : cases) {
        RawClient raw;
        ASSERT_TRUE(raw.connect(*s_server)) << c.what;
        if (c.afterHello) {
            QString error;
            raw.request(1, QStringLiteral("hello"), textArgs({{"class", QStringLiteral("datas")}}), &error);
            ASSERT_TRUE(error.isEmpty()) << c.what << error.toStdString();
        }
        raw.send(c.bytes);
        if (c.serverCloses)
            EXPECT_TRUE(raw.waitClosedByServer()) << c.what;
        else
            raw.socket().abort();
        // The other client's session is untouched.
        EXPECT_EQ(good.main.call(QStringLiteral("GetServerDate")).toString().size(), 10) << c.what;
        EXPECT_EQ(good.report.open(QStringLiteral("pBbPub"), QStringLiteral("select 1 as X")).rows.size(), 1)
            << c.what;
    }
    EXPECT_TRUE(s_server->isRunning());
    // The reason is logged (the process's output reaches us through its pipe).
    QDeadlineTimer deadline(10000);
    // The server's output arrives through a pipe and may lag; the loop waits up to ten seconds for
    // the log line of the oversized-frame case.
    while (!s_server->output().contains(QStringLiteral("exceeds the limit")) && !deadline.hasExpired())
        s_server->process().waitForReadyRead(200);
    EXPECT_TRUE(s_server->output().contains(QStringLiteral("exceeds the limit")))
        << "oversized frame is logged";
}

// Unknown operations, providers, methods and bad arguments are error answers; the session lives.
TEST_F(TransportTest, ErrorsAreAnswersAndTheSessionLives)
{
    RawClient raw;
    ASSERT_TRUE(raw.connect(*s_server));
    QString error;
    const QVariantMap hello =
        raw.request(1, QStringLiteral("hello"), textArgs({{"class", QStringLiteral("VtxS.datas")}}), &error)
            .toMap();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Asked for "VtxS.datas", the hello answer names the class as "datas".
    EXPECT_EQ(hello.value(QStringLiteral("class")).toString(), QStringLiteral("datas"));
    struct Case {
        const char *what;
        QString op;
        std::function<void(QCborStreamWriter &)> args;
        const char *expectedInError;
    };
    // Each case expects an error answer whose text contains the given fragment, compared without
    // regard to case; the connection must stay open through all of them.
    const Case cases[] = {
        {"unknown op", QStringLiteral("frobnicate"), {}, "frobnicate"},
        {"second hello", QStringLiteral("hello"), textArgs({{"class", QStringLiteral("datas")}}), "已经指定"},
        {"provider not text", QStringLiteral("open"), textArgs({{"provider", 5}}), "provider"},
        {"missing provider", QStringLiteral("fetch"), {}, "provider"},
        {"params not an array", QStringLiteral("execute"),
         textArgs({{"provider", QStringLiteral("pTmp")},
                   {"text", QStringLiteral("select 1")},
                   {"params", QStringLiteral("x")}}),
         "params"},
        {"bad change set", QStringLiteral("apply"),
         textArgs({{"provider", QStringLiteral("pKh")}, {"changes", 3}}), "变更集"},
        {"bad change kind", QStringLiteral("apply"),
         textArgs(
             {{"provider", QStringLiteral("pKh")},
              {"changes", QVariantList{QVariantMap{{QStringLiteral("kind"), QStringLiteral("upsert")}}}}}),
         "类型无效"},
        {"unknown method", QStringLiteral("call"), textArgs({{"method", QStringLiteral("NoSuchMethod")}}),
         "NoSuchMethod"},
    };
    // The ids start at 11 and grow, so each answer can be matched to its own request by
    // RawClient::request.
    qint64 id = 10;
    for (const Case &c : cases) {
        raw.request(++id, c.op, c.args, &error);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.expectedInError), Qt::CaseInsensitive))
            << c.what << ": " << error.toStdString();
        // "<closed>" would mean the server dropped the connection instead of answering with an
        // error.
        EXPECT_NE(error, QStringLiteral("<closed>")) << c.what;
    }
    // After every refusal, an ordinary call still succeeds on the same connection.
    const QVariant date = raw.request(++id, QStringLiteral("call"),
                                      textArgs({{"method", QStringLiteral("GetServerDate")}}), &error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(date.toString().size(), 10);

    // The same through the client API: a failed call throws the server's message and the
    // connection goes on.
    Client c;
    ASSERT_NO_FATAL_FAILURE(c.connect(*s_server));
    try {
        c.main.open(QStringLiteral("pNoSuchProvider"));
        ADD_FAILURE() << "unknown provider opened";
    } catch (const RemoteError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("pNoSuchProvider"))) << e.message().toStdString();
    }
    // Through the report connection as well: an unknown method throws, and both connections stay
    // up.
    EXPECT_THROW(c.report.call(QStringLiteral("NoSuchMethod")), RemoteError);
    EXPECT_TRUE(c.main.isConnected());
    EXPECT_TRUE(c.report.isConnected());
    EXPECT_EQ(c.main.open(QStringLiteral("pTmp"), QStringLiteral("select 1 as X")).rows.size(), 1);
}

// Every provider operation of the client API, as it crosses the wire.
TEST_F(TransportTest, ProviderOperationsOverTheWire)
{
    using zq::wire::RowChange;
    Client c;
    ASSERT_NO_FATAL_FAILURE(c.connect(*s_server));
    // Providers depend on the class: pDq is offered on main only, and pBbPub on report.
    const QStringList mainNames = c.main.providerNames();
    const QStringList reportNames = c.report.providerNames();
    EXPECT_TRUE(mainNames.contains(QStringLiteral("pDq")));
    EXPECT_TRUE(reportNames.contains(QStringLiteral("pBbPub")));
    EXPECT_FALSE(reportNames.contains(QStringLiteral("pDq")));

    // Packets continue where the last stopped; eof marks the end.
    const QString fiveRegions = QStringLiteral("select * from DQ where ID <= 5 order by ID");
    // A packet size of 2 over five rows gives packets of 2, 2 and 1 rows, and only the last has
    // eof set.
    const zq::wire::DataPacket first = c.main.open(QStringLiteral("pDq"), fiveRegions, {}, 2);
    ASSERT_EQ(first.fields.size(), 2);
    EXPECT_EQ(first.fields[0].name, QStringLiteral("ID"));
    EXPECT_EQ(first.fields[0].role, zq::UpdateRole::Identity);
    EXPECT_EQ(first.fields[1].type, zq::FieldType::Text);
    EXPECT_EQ(first.fields[1].size, 12);
    ASSERT_EQ(first.rows.size(), 2);
    EXPECT_FALSE(first.eof);
    EXPECT_EQ(first.rows[1][0], QVariant(qint64(2)));
    // "PDQ" reaches the provider opened as "pDq", so provider names match without regard to case.
    const zq::wire::DataPacket second = c.main.fetch(QStringLiteral("PDQ"), 2);
    ASSERT_EQ(second.rows.size(), 2);
    EXPECT_EQ(second.rows[0][0], QVariant(qint64(3)));
    const zq::wire::DataPacket last = c.main.fetch(QStringLiteral("pDq"), 2);
    EXPECT_EQ(last.rows.size(), 1);
    EXPECT_TRUE(last.eof);
    c.main.close(QStringLiteral("pDq"));

    // A change set: an insert applies; a modify of a row that is gone comes back as that row's
    // error, and the rows beside it are applied.
    c.main.open(QStringLiteral("pDq"), QStringLiteral("select * from DQ where ID >= 901"));
    zq::wire::ChangeSet insert{
        RowChange{RowChange::Kind::Insert,
                  {},
                  {{QStringLiteral("ID"), 901}, {QStringLiteral("MC"), QStringLiteral("西北")}}}};
    EXPECT_EQ(c.main.apply(QStringLiteral("pDq"), insert).errorCount, 0);
    // The first change modifies ID 999, which does not exist, and the second modifies the row just
    // inserted. One error at index 0 and an applied second row show that errors are reported per
    // row.
    zq::wire::ChangeSet mixed{
        RowChange{RowChange::Kind::Modify,
                  {{QStringLiteral("ID"), 999}, {QStringLiteral("MC"), QStringLiteral("无")}},
                  {{QStringLiteral("MC"), QStringLiteral("新名")}}},
        RowChange{RowChange::Kind::Modify,
                  {{QStringLiteral("ID"), 901}, {QStringLiteral("MC"), QStringLiteral("西北")}},
                  {{QStringLiteral("MC"), QStringLiteral("西北二")}}}};
    const zq::wire::ApplyResult refused = c.main.apply(QStringLiteral("pDq"), mixed);
    EXPECT_EQ(refused.errorCount, 1);
    ASSERT_EQ(refused.errors.size(), 1);
    EXPECT_EQ(refused.errors[0].index, 0);
    EXPECT_FALSE(refused.errors[0].message.isEmpty());
    EXPECT_TRUE(refused.errors[0].current.isEmpty()) << "the row does not exist";
    EXPECT_EQ(c.main.open(QStringLiteral("pTmp"), QStringLiteral("select MC from DQ where ID = 901"))
                  .rows.value(0)
                  .value(0),
              QVariant(QStringLiteral("西北二")));

    // execute returns the number of rows changed; one row has ID 901.
    EXPECT_EQ(c.main.execute(QStringLiteral("pTmp"), QStringLiteral("update DQ set MC = ? where ID = ?"),
                             {QStringLiteral("东北"), 901}),
              1);

    // A batch stands or falls as a whole.
    QList<zq::wire::BatchStep> steps;
    // Two steps: an insert through pDq, then a command against a table that does not exist. The
    // batch must fail as a whole, so row 902 must not remain.
    zq::wire::BatchStep insertDq;
    insertDq.provider = QStringLiteral("pDq");
    insertDq.changes = {
        RowChange{RowChange::Kind::Insert,
                  {},
                  {{QStringLiteral("ID"), 902}, {QStringLiteral("MC"), QStringLiteral("东南")}}}};
    zq::wire::BatchStep failing;
    failing.provider = QStringLiteral("pTmp");
    failing.commandText = QStringLiteral("update NoSuchTable set X = 1");
    steps << insertDq << failing;
    EXPECT_THROW(c.main.applyBatch(steps), RemoteError);
    EXPECT_TRUE(c.main.open(QStringLiteral("pTmp"), QStringLiteral("select * from DQ where ID = 902"))
                    .rows.isEmpty());
    // With the failing step removed, the same insert succeeds, and one result comes back per step.
    steps.removeLast();
    const QList<QVariant> results = c.main.applyBatch(steps);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(c.main.open(QStringLiteral("pTmp"), QStringLiteral("select MC from DQ where ID = 902"))
                  .rows.value(0)
                  .value(0),
              QVariant(QStringLiteral("东南")));
}

// The rest of a partly read result in one call (what a sort or a search of a list needs):
// every remaining row in order, across many packets, then nothing more.
TEST_F(TransportTest, FetchOfTheRestReadsEveryRemainingRowOnce)
{
    Client c;
    ASSERT_NO_FATAL_FAILURE(c.connect(*s_server));
    // The recursive query yields the values 1 to 12345, each with the text 'r' followed by its
    // number.
    const QString rows = QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c "
                                        "where x < 12345) select x as X, 'r' || x as T from c");
    const zq::wire::DataPacket first = c.main.open(QStringLiteral("pTmp"), rows, {}, 10);
    ASSERT_EQ(first.rows.size(), 10);
    // A count of -1 asks for all the rest: 12345 minus the 10 already read is 12335 rows. The
    // first of them is value 11, so row i must hold i + 11.
    const zq::wire::DataPacket rest = c.main.fetch(QStringLiteral("pTmp"), -1);
    EXPECT_TRUE(rest.eof);
    // A continuation packet carries no field list; the fields came with open().
    EXPECT_TRUE(rest.fields.isEmpty());
    ASSERT_EQ(rest.rows.size(), 12335);
    // Stops at the first wrong row instead of reporting thousands of failures.
    for (int i = 0; i < rest.rows.size(); ++i)
        if (rest.rows[i][0] != QVariant(qint64(i + 11)) ||
            rest.rows[i][1] != QVariant(QStringLiteral("r%1").arg(i + 11)))
            FAIL() << "row " << i << " is " << rest.rows[i][0].toLongLong();
    // Once the rest has been read, another fetch returns no rows and still reports eof.
    const zq::wire::DataPacket after = c.main.fetch(QStringLiteral("pTmp"), -1);
    EXPECT_TRUE(after.rows.isEmpty());
    EXPECT_TRUE(after.eof);
    // A provider not open: the error, and the connection goes on.
    EXPECT_THROW(c.main.fetch(QStringLiteral("pKh"), -1), RemoteError);
    EXPECT_TRUE(c.main.isConnected());
    EXPECT_EQ(c.main.open(QStringLiteral("pTmp"), QStringLiteral("select 1 as X")).rows.size(), 1);
}

// Values of every type come back as the client's documented QVariant types.
TEST_F(TransportTest, ValuesCrossTheWireTyped)
{
    Client c;
    ASSERT_NO_FATAL_FAILURE(c.connect(*s_server));
    // One parameter of each kind: text, 64-bit integer, double, null and bytes. Each one comes
    // back as a column.
    const zq::wire::DataPacket p = c.main.open(
        QStringLiteral("pTmp"), QStringLiteral("select ? as T, ? as I, ? as F, ? as N, ? as B"),
        {QStringLiteral("中文 text"), qint64(1234567890123LL), 2.5, QVariant(), QByteArray("\x01\x02", 2)});
    ASSERT_EQ(p.rows.size(), 1);
    ASSERT_EQ(p.fields.size(), 5);
    EXPECT_EQ(p.rows[0][0], QVariant(QStringLiteral("中文 text")));
    EXPECT_EQ(p.rows[0][1].toLongLong(), 1234567890123LL);
    EXPECT_DOUBLE_EQ(p.rows[0][2].toDouble(), 2.5);
    // A null value arrives as an invalid QVariant.
    EXPECT_FALSE(p.rows[0][3].isValid());
    EXPECT_TRUE(p.eof);
}

// Many sessions allocate document numbers at the same time: no two get the same number.
TEST_F(TransportTest, ParallelSessionsNeverShareANumber)
{
    // 8 clients allocating 20 numbers each gives 160 numbers in all, every one of which must be
    // distinct.
    constexpr int kClients = 8;
    constexpr int kEach = 20;
    // Guards numbers and failures, which all the threads append to.
    std::mutex mutex;
    QList<qint64> numbers;
    QStringList failures;
    std::vector<std::thread> threads;
    for (int t = 0; t < kClients; ++t) {
        // Each thread builds its own RemoteConnection, so no connection object is shared between
        // threads.
        threads.emplace_back([&] {
            try {
                RemoteConnection conn;
                conn.connectTo(s_server->host(), s_server->port(), QStringLiteral("datas"));
                conn.call(QStringLiteral("ConnectAct"),
                          {QString(), QStringLiteral("001"), QString(), QString()});
                conn.call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
                for (int i = 0; i < kEach; ++i) {
                    const qint64 n =
                        conn.call(QStringLiteral("NextBillNo"), {QStringLiteral("PARALLEL")}).toLongLong();
                    std::lock_guard lock(mutex);
                    numbers.append(n);
                }
            } catch (const RemoteError &e) {
                std::lock_guard lock(mutex);
                failures.append(e.message());
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(numbers.size(), kClients * kEach);
    // Duplicates collapse in the set, so equal sizes mean that no number was handed out twice.
    const QSet<qint64> distinct(numbers.cbegin(), numbers.cend());
    EXPECT_EQ(distinct.size(), numbers.size()) << "a number was handed out twice";
}

// Closing the datas connection ends the session: its DatasBb connection is closed too.
TEST_F(TransportTest, ClosingDatasClosesItsReportConnection)
{
    Client c;
    ASSERT_NO_FATAL_FAILURE(c.connect(*s_server));
    // The spy is created before the disconnect, so a disconnected() emitted at once is still
    // counted.
    QSignalSpy spy(&c.report, &RemoteConnection::disconnected);
    c.main.disconnectFromServer();
    ASSERT_TRUE(spy.wait(20000)) << "the report connection was not closed";
    EXPECT_FALSE(c.report.isConnected());
    try {
        c.report.call(QStringLiteral("GetServerDate"));
        ADD_FAILURE() << "call on a closed connection succeeded";
    } catch (const RemoteError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    // A new DatasBb cannot join the ended session.
    RemoteConnection late;
    // The token of the ended session is refused like any unknown token.
    EXPECT_THROW(
        late.connectTo(s_server->host(), s_server->port(), QStringLiteral("DatasBb"), c.main.sessionToken()),
        RemoteError);
}

// kill() only queues SIGSTOP: wait until every thread of the process has really stopped, or a
// request sent at once may still be answered.
static void stopProcess(qint64 pid)
{
    ::kill(pid_t(pid), SIGSTOP);
    // Polls for up to 500 × 2 ms, about one second, then returns whether or not the process has
    // stopped.
    for (int i = 0; i < 500; ++i) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray text = stat.readAll();
            // The command name in /proc/<pid>/stat is in parentheses and may itself contain ')'.
            // The state letter follows the last ')' and a space, and "T" means stopped.
            const qsizetype close = text.lastIndexOf(')');
            if (close > 0 && text.mid(close + 2, 1) == "T")
                return;
        }
        QThread::msleep(2);
    }
}

// A server that goes away, or stops answering, gives RemoteError and disconnected(), never a hang.
TEST(TransportDrop, DroppedOrSilentServerGivesRemoteError)
{
    zq::test::TestServer server;
    ASSERT_TRUE(server.start({QStringLiteral("--demo")})) << server.error().toStdString();
    RemoteConnection conn;
    conn.connectTo(server.host(), server.port(), QStringLiteral("datas"));
    // Counts across the whole test: 1 after the silent server, 2 after the dropped one.
    QSignalSpy spy(&conn, &RemoteConnection::disconnected);

    // Silent: the process is stopped; the call gives up after the timeout.
    conn.setTimeout(500);
    // The server cannot answer while stopped, so the 500 ms timeout must end the call.
    stopProcess(server.process().processId());
    try {
        conn.call(QStringLiteral("GetServerDate"));
        ADD_FAILURE() << "a stopped server answered";
    } catch (const zq::remote::ConnectionLost &e) {
        EXPECT_TRUE(e.message().startsWith(zq::remote::ConnectionLost::text())) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("没有应答"))) << e.message().toStdString();
    }
    ::kill(pid_t(server.process().processId()), SIGCONT);
    // The timeout also closed the connection and emitted disconnected() once.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(conn.isConnected());

    // Dropped: the server ends while the client is connected.
    conn.setTimeout(30000);
    // The same RemoteConnection object reconnects after it was disconnected.
    conn.connectTo(server.host(), server.port(), QStringLiteral("datas"));
    EXPECT_EQ(conn.call(QStringLiteral("GetServerDate")).toString().size(), 10);
    server.stop();
    try {
        conn.call(QStringLiteral("GetServerDate"));
        ADD_FAILURE() << "a stopped server answered";
    } catch (const zq::remote::ConnectionLost &e) {
        // When the server ends, the message is exactly the common text, with no detail added as in
        // the timeout case.
        EXPECT_EQ(e.message(), zq::remote::ConnectionLost::text());
    }
    EXPECT_FALSE(conn.isConnected());
    EXPECT_EQ(spy.count(), 2);

    // Nobody listening: connecting fails with a clear message.
    RemoteConnection none;
    try {
        // Nothing is listening on the port any more, so connectTo throws RemoteError.
        none.connectTo(server.host(), server.port(), QStringLiteral("datas"));
        ADD_FAILURE() << "connected to a stopped server";
    } catch (const RemoteError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("cannot connect"))) << e.message().toStdString();
    }
}
