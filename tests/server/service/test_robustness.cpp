// What a hostile client can send a real ZqServer over TCP: well-framed requests with wrong
// argument kinds and shapes, SQL that is no SQL or reaches beyond the account set, change sets
// that must be refused, calls before login, stale tokens, huge batches and a bounded stream of
// pseudo-random requests. After each group the server still runs, a fresh client logs in and
// reads pKh, and the data and files that must not change did not.
#include "platform/remote/remoteconnection.h"
#include "schema/providers.h"
#include "support/serverfixture.h"
#include "wire/framereader.h"
#include "wire/protocol.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <sqlite3.h>

namespace
{

namespace proto = zq::wire;
using zq::remote::RemoteConnection;
using zq::wire::RemoteError;

// The protected account set, made by the server's --demo start. Snapshots read only this set's
// database, and no hostile request may change it.
const QString kAccount = QStringLiteral("001");
// Created in SetUpTestSuite before the baseline snapshot is taken, so its folder is part of the
// file list that every later snapshot must match.
const QString kScratchAccount = QStringLiteral("R01"); // where random requests may write

// ---- a raw client ------------------------------------------------------------------------

struct Answer {
    bool closed = false; // the connection closed (or stayed silent) instead of answering
    // True only when decodeAnswer accepted the body as a success answer; then result holds the
    // decoded value, otherwise error holds the server's message.
    bool ok = false;
    QString error;
    QVariant result;
};

// Lets gtest print an Answer after <<. The error is cut to 300 characters and the result to 100,
// so a 1 MiB echo cannot flood the test log.
std::ostream &operator<<(std::ostream &os, const Answer &a)
{
    if (a.closed)
        return os << "<connection closed>";
    if (!a.ok)
        return os << "error: " << a.error.left(300).toStdString();
    return os << "ok: " << a.result.toString().left(100).toStdString();
}

// Speaks frames built from QCborValues, so any shape can be sent.
class Wire
{
public:
    // Waits up to 10 seconds for the TCP connection and returns false on timeout.
    bool connect(const zq::test::TestServer &server)
    {
        m_socket.connectToHost(server.host(), server.port());
        return m_socket.waitForConnected(10000);
    }
    // hello as the given class; returns the answer (the token is kept).
    Answer hello(const QString &cls, const QCborValue &token = {})
    {
        // The token goes in only when the caller passes one. The default QCborValue is undefined
        // and means none, while an explicit null, number or map is sent as is, which the token
        // tests use.
        QCborMap args{{QStringLiteral("class"), cls}};
        if (!token.isUndefined())
            args.insert(QStringLiteral("token"), token);
        Answer a = request(QStringLiteral("hello"), args);
        // The token is kept only on success, so a failed hello leaves the earlier token in place.
        if (a.ok)
            m_token = a.result.toMap().value(QStringLiteral("token")).toString();
        return a;
    }
    // A datas connection bound to the account set, logged in as SYS when login is set.
    bool start(const zq::test::TestServer &server, const QString &account, bool login)
    {
        // Each step stops at the first failure. ConnectAct reports success as the value 0 and not
        // as an error, so its result is compared; the account number is the second of its four
        // arguments.
        if (!connect(server) || !hello(QStringLiteral("datas")).ok)
            return false;
        if (call(QStringLiteral("ConnectAct"), {QString(), account, QString(), QString()}).result.toInt() !=
            0)
            return false;
        // With login false the session stays bound to the set but unauthenticated, as the random
        // test needs for its pre-login wire. Login is SYS with an empty password.
        return !login || call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()}).ok;
    }
    void sendBody(const QByteArray &body)
    {
        // A frame is a 4-byte big-endian length of the body followed by the body, so a 10-byte
        // body goes out as 00 00 00 0A and then the 10 bytes.
        QByteArray frame(4, '\0');
        qToBigEndian<quint32>(quint32(body.size()), frame.data());
        sendRaw(frame + body);
    }
    void sendRaw(const QByteArray &bytes)
    {
        // The wait's result is not checked; bytes that never leave show up later as a closed
        // answer.
        m_socket.write(bytes);
        m_socket.waitForBytesWritten(10000);
    }
    Answer request(const QString &op, const QCborMap &args)
    {
        // Ids count up from 1 on each Wire, and read expects the answer to carry the same id. A
        // fresh Wire's hello therefore takes id 1.
        const qint64 id = ++m_id;
        sendBody(QCborValue(QCborMap{{QStringLiteral("id"), id},
                                     {QStringLiteral("op"), op},
                                     {QStringLiteral("args"), args}})
                     .toCbor());
        return read(id);
    }
    Answer call(const QString &method, const QVariantList &args = {})
    {
        // The method's arguments travel as a CBOR array converted from the QVariantList.
        return request(QStringLiteral("call"), {{QStringLiteral("method"), method},
                                                {QStringLiteral("args"), QCborArray::fromVariantList(args)}});
    }
    Answer open(const QString &provider, const QString &text = {}, qint64 packetRows = -1)
    {
        // packetRows is always sent, -1 by default. The text goes in only when non-empty, so an
        // empty text leaves the provider's own command.
        QCborMap args{{QStringLiteral("provider"), provider}, {QStringLiteral("packetRows"), packetRows}};
        if (!text.isEmpty())
            args.insert(QStringLiteral("text"), text);
        return request(QStringLiteral("open"), args);
    }
    Answer read(qint64 expectedId)
    {
        Answer a;
        QByteArray body;
        // Generous: the runaway-query answers read a gigabyte before refusing, which takes
        // long on a loaded machine; a hang still ends the test.
        QDeadlineTimer deadline(180000);
        // Loop until the reader yields a whole frame. Buffered bytes are fed first; otherwise the
        // loop gives up once the socket is no longer connected or the deadline passed; otherwise
        // it waits for more. A close and silence both end as closed.
        while (m_reader.next(&body) != proto::FrameReader::Status::Frame) {
            if (m_socket.bytesAvailable() > 0) {
                m_reader.append(m_socket.readAll());
                continue;
            }
            if (m_socket.state() != QAbstractSocket::ConnectedState || deadline.hasExpired()) {
                a.closed = true;
                return a;
            }
            // The wait is held at 1 ms at least, so a nearly spent deadline still waits briefly
            // instead of passing zero.
            m_socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        }
        qint64 id = -1;
        // decodeAnswer fills the id and the error text, hands the result value to the lambda, and
        // returns whether the answer was a success.
        a.ok = proto::decodeAnswer(body, &id, &a.error,
                                   [&](QCborStreamReader &r) { a.result = proto::readValue(r); });
        // EXPECT rather than ASSERT, so a wrong id is reported but the answer still reaches the
        // caller.
        EXPECT_EQ(id, expectedId);
        return a;
    }
    bool closedByServer()
    {
        // Reads and drops incoming data for up to 20 seconds until the socket leaves the connected
        // state. Returns true only if the server closed it in that time.
        QDeadlineTimer deadline(20000);
        while (m_socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            m_socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
            m_socket.readAll();
        }
        return m_socket.state() != QAbstractSocket::ConnectedState;
    }
    QString token() const { return m_token; }
    void abort() { m_socket.abort(); }

private:
    QTcpSocket m_socket;
    // Holds partial frames between reads, so bytes of a later answer are not lost.
    proto::FrameReader m_reader;
    // The id of the last request sent; request increments it before each send.
    qint64 m_id = 0;
    QString m_token;
};

// ---- what must not change -------------------------------------------------------------------

// Row count and a digest of every stored byte of a query's rows.
QString digest(sqlite3 *db, const char *sql)
{
    // A query that does not prepare yields a text naming the query and SQLite's message, which can
    // never equal a digest. SetUpTestSuite checks the baseline's first entry for " rows " so that
    // a failing baseline is caught.
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return QStringLiteral("<%1: %2>").arg(QLatin1String(sql), QString::fromUtf8(sqlite3_errmsg(db)));
    QCryptographicHash h(QCryptographicHash::Sha256);
    qint64 rows = 0;
    // A failing step ends the loop just like the end of the rows, so the digest then covers only
    // the rows read so far.
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            // Per column the hash takes the type code, then the stored bytes, then a separator.
            // The type keeps integer 1 apart from text "1"; a NULL adds zero bytes.
            const int kind = sqlite3_column_type(st, i);
            h.addData(QByteArray::number(kind));
            h.addData(QByteArrayView(static_cast<const char *>(sqlite3_column_blob(st, i)),
                                     sqlite3_column_bytes(st, i)));
            h.addData("|");
        }
    }
    sqlite3_finalize(st);
    // The text reads as the row count, then " rows ", then the first 16 hex digits of the SHA-256.
    return QStringLiteral("%1 rows %2").arg(rows).arg(QString::fromLatin1(h.result().toHex().left(16)));
}

// expectHealthy compares the joined lists instead of using operator==, so a mismatch prints both
// sides line by line.
struct Snapshot {
    QStringList data;  // digests of the protected tables and of the schema
    QStringList files; // every file under the server's folder and the outside folder
    bool operator==(const Snapshot &o) const { return data == o.data && files == o.files; }
};

// Lists files and folders recursively, hidden ones included, as paths relative to dir. The list is
// sorted, so the order of iteration never matters.
QStringList filesUnder(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The engine's journals come and go with the connections.
        if (path.endsWith(QLatin1String("-wal")) || path.endsWith(QLatin1String("-shm")) ||
            path.endsWith(QLatin1String("-journal")))
            continue;
        out << QDir(dir).relativeFilePath(path);
    }
    out.sort();
    return out;
}

// ---- the fixture ----------------------------------------------------------------------------

class RobustnessTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The outside folder is made first and the server second. The scratch set is created
        // before the baseline, so its files count as expected.
        s_outside = std::make_unique<QTemporaryDir>();
        s_server = std::make_unique<zq::test::TestServer>();
        // One server runs for all tests of the suite. The --demo start provides the 001 set that
        // the snapshots protect.
        ASSERT_TRUE(s_server->start({QStringLiteral("--demo")})) << s_server->error().toStdString();
        // A scratch account set for requests that may legitimately write.
        Wire w;
        ASSERT_TRUE(w.connect(*s_server));
        ASSERT_TRUE(w.hello(QStringLiteral("datas")).ok);
        // Made over a bound but not logged-in datas connection. The scratch set is where the
        // random requests may legitimately write.
        const Answer created = w.call(QStringLiteral("CreateAccount"),
                                      {kScratchAccount, QStringLiteral("scratch"), QStringLiteral("x")});
        ASSERT_TRUE(created.ok) << created;
        s_baseline = snapshot();
        // Fails the suite if the baseline's first digest is an error text instead of a row count.
        ASSERT_TRUE(s_baseline.data.first().contains(QLatin1String(" rows ")))
            << s_baseline.data.join(u'\n').toStdString();
    }
    static void TearDownTestSuite()
    {
        // The server stops before the outside folder is removed.
        s_server.reset();
        s_outside.reset();
    }
    void SetUp() override
    {
        // Every test gets its own m_wire logged in as SYS on 001. Once the server has stopped,
        // each following test fails here.
        ASSERT_TRUE(s_server && s_server->isRunning());
        ASSERT_TRUE(m_wire.start(*s_server, kAccount, true));
    }

    static Snapshot snapshot()
    {
        Snapshot s;
        sqlite3 *db = nullptr;
        const QByteArray path =
            QDir(s_server->dataDir()).filePath(kAccount + QStringLiteral("/ZqData.db")).toUtf8();
        // Opened read-only, so taking a snapshot cannot change the protected database. The
        // 5-second busy timeout waits out the server's writes.
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 5000);
            // KH, AppUser, DQ, XSDDZB and CHTJZB are read in rowid order, and the schema by name,
            // so equal content always gives equal digests.
            for (const char *sql : {"select * from KH order by rowid", "select * from AppUser order by rowid",
                                    "select * from DQ order by rowid", "select * from XSDDZB order by rowid",
                                    "select * from CHTJZB order by rowid",
                                    "select type, name, sql from sqlite_master order by name"})
                s.data << digest(db, sql);
        } else {
            s.data << QStringLiteral("<cannot open %1>").arg(QString::fromUtf8(path));
        }
        // Also runs when the open failed, because the handle may still need releasing.
        sqlite3_close(db);
        // Files are listed from the parent of the data folder, so a file written beside the data
        // folder counts as well.
        s.files = filesUnder(QFileInfo(s_server->dataDir()).absolutePath());
        // The prefix keeps an entry in the outside folder from matching a server-side path with
        // the same relative name.
        for (const QString &f : filesUnder(s_outside->path()))
            s.files << QStringLiteral("outside/") + f;
        return s;
    }

    // The server runs, a fresh client logs in and reads customers, and nothing protected changed.
    static void expectHealthy(const std::string &what)
    {
        // Three checks in turn: the server still runs, showing the last 2000 characters of its
        // output otherwise; a brand-new client binds, logs in and reads customers; and the
        // snapshot equals the baseline. A failing ASSERT here leaves only this helper.
        ASSERT_TRUE(s_server->isRunning()) << what << "\n" << s_server->output().right(2000).toStdString();
        try {
            RemoteConnection c;
            c.connectTo(s_server->host(), s_server->port(), QStringLiteral("datas"));
            ASSERT_EQ(
                c.call(QStringLiteral("ConnectAct"), {QString(), kAccount, QString(), QString()}).toInt(), 0)
                << what;
            // The Login result is not checked here; a refused login shows up in the catch or in
            // the pKh read below.
            c.call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
            EXPECT_GT(c.open(QStringLiteral("pKh")).rows.size(), 0) << what;
        } catch (const RemoteError &e) {
            ADD_FAILURE() << what << ": fresh client failed: " << e.message().toStdString();
        }
        const Snapshot now = snapshot();
        // Joined strings are compared so that gtest prints every digest and path on a mismatch.
        EXPECT_EQ(now.data.join(u'\n').toStdString(), s_baseline.data.join(u'\n').toStdString())
            << what << ": protected data changed";
        EXPECT_EQ(now.files.join(u'\n').toStdString(), s_baseline.files.join(u'\n').toStdString())
            << what << ": files appeared or vanished";
    }

    // An error answer with a message; the connection stays.
    static void expectRefused(const Answer &a, const std::string &what, const char *part = nullptr)
    {
        // A refusal must be an error answer on a connection that stays open, with a non-blank
        // message. When part is given, the message must also contain it, ignoring case.
        EXPECT_FALSE(a.closed) << what;
        EXPECT_FALSE(a.ok) << what << " succeeded: " << a;
        EXPECT_FALSE(a.error.trimmed().isEmpty()) << what;
        if (part) {
            EXPECT_TRUE(a.error.contains(QString::fromUtf8(part), Qt::CaseInsensitive)) << what << ": " << a;
        }
    }

    static QString outside(const char *name)
    {
        // Builds a path inside the outside folder, which the snapshot watches for any file a
        // request might create.
        return QDir(s_outside->path()).filePath(QString::fromLatin1(name));
    }

    static std::unique_ptr<zq::test::TestServer> s_server;
    static std::unique_ptr<QTemporaryDir> s_outside; // a folder no request may write into
    // Taken once in SetUpTestSuite; each expectHealthy compares against it.
    static Snapshot s_baseline;
    Wire m_wire; // logged in as SYS on 001
};
std::unique_ptr<zq::test::TestServer> RobustnessTest::s_server;
std::unique_ptr<QTemporaryDir> RobustnessTest::s_outside;
Snapshot RobustnessTest::s_baseline;

// Values of every kind a request may carry, keyed by the kind they are.
struct Hostile {
    // Matched with qstrcmp against Arg::kind, so the one kind an argument accepts is skipped.
    const char *kind;
    QCborValue value;
};
QList<Hostile> hostileValues()
{
    // One value of each CBOR kind. The bytes value holds a NUL, so its length is given. The text
    // is a real provider name and is wrong only where another kind is required.
    return {
        {"integer", QCborValue(qint64(-7))},
        {"double", QCborValue(1.5)},
        {"bool", QCborValue(true)},
        {"text", QCborValue(QStringLiteral("pKh"))},
        {"bytes", QCborValue(QByteArray("\x00\xff", 2))},
        {"array", QCborValue(QCborArray{1, QStringLiteral("x")})},
        {"map", QCborValue(QCborMap{{QStringLiteral("a"), QCborMap{{QStringLiteral("b"), 1}}}})},
        {"tag", QCborValue(QCborTag(1), QCborValue(5))},
    };
}

} // namespace

// Every argument of every operation, given a value of each wrong kind, is an error answer
// that names the argument; the connection and the session go on.
TEST_F(RobustnessTest, EveryArgumentOfTheWrongKindIsAnErrorAnswer)
{
    // One argument of an operation: its name, the only kind it accepts, and a text its refusal
    // must contain.
    struct Arg {
        const char *name;
        const char *kind;      // the kind it must be
        const char *inMessage; // part of the refusal
    };
    struct Op {
        const char *op;
        // Argument sets that pass the kind checks, so that swapping in one wrong value is what the
        // refusal is about.
        QCborMap valid; // arguments that work (or fail for a reason of their own)
        QList<Arg> args;
    };
    // An apply on pDq with an empty change set: the valid base for the apply cases.
    const QCborMap noChanges{{QStringLiteral("provider"), QStringLiteral("pDq")},
                             {QStringLiteral("changes"), QCborArray{}}};
    // The change-set refusal is checked against a fixed message text instead of the argument's
    // name.
    const QList<Op> ops = {
        {"open",
         {{QStringLiteral("provider"), QStringLiteral("pKh")}},
         {{"provider", "text", "provider"},
          {"text", "text", "text"},
          {"params", "array", "params"},
          {"packetRows", "integer", "packetRows"},
          {"typesFromAllRows", "bool", "typesFromAllRows"}}},
        {"fetch",
         {{QStringLiteral("provider"), QStringLiteral("pKh")}},
         {{"provider", "text", "provider"}, {"packetRows", "integer", "packetRows"}}},
        {"close", {{QStringLiteral("provider"), QStringLiteral("pKh")}}, {{"provider", "text", "provider"}}},
        {"apply",
         noChanges,
         {{"provider", "text", "provider"},
          {"changes", "array", "变更集"},
          {"maxErrors", "integer", "maxErrors"}}},
        {"execute",
         {{QStringLiteral("provider"), QStringLiteral("pTmpf")},
          {QStringLiteral("text"), QStringLiteral("update KH set MC = MC where ID = -1")}},
         {{"provider", "text", "provider"}, {"text", "text", "text"}, {"params", "array", "params"}}},
        {"fetchBlob",
         {{QStringLiteral("provider"), QStringLiteral("pKh")},
          {QStringLiteral("field"), QStringLiteral("BZ")},
          {QStringLiteral("key"), QCborMap{{QStringLiteral("ID"), 1}}}},
         {{"provider", "text", "provider"}, {"field", "text", "field"}, {"key", "map", "key"}}},
        {"call",
         {{QStringLiteral("method"), QStringLiteral("GetServerDate")}},
         {{"method", "text", "method"}, {"args", "array", "args"}}},
        {"batch", {{QStringLiteral("steps"), QCborArray{}}}, {{"steps", "array", "steps"}}},
    };
    // pKh is opened first, so fetch and close have a cursor and refuse only for the wrong kind,
    // not for a provider that was never opened.
    ASSERT_TRUE(m_wire.open(QStringLiteral("pKh")).ok);
    int cases = 0;
    for (const Op &op : ops) {
        for (const Arg &arg : op.args) {
            for (const Hostile &h : hostileValues()) {
                if (qstrcmp(h.kind, arg.kind) == 0)
                    continue;
                // Starts from the valid arguments and overwrites one key with the hostile value.
                QCborMap args = op.valid;
                args.insert(QLatin1StringView(arg.name), h.value);
                const std::string what = std::string(op.op) + " with " + arg.name + " as " + h.kind;
                const Answer a = m_wire.request(QString::fromLatin1(op.op), args);
                // A tagged value inside an array is refused as a bad argument too, by its kind.
                expectRefused(a, what, qstrcmp(h.kind, "tag") == 0 ? nullptr : arg.inMessage);
                ++cases;
            }
        }
    }
    // Twenty arguments across the eight operations, each given the seven kinds it does not accept,
    // make 140 cases.
    EXPECT_GT(cases, 100);
    // Arguments of no kind at all (null, undefined) count as absent; unknown keys are ignored.
    EXPECT_TRUE(
        m_wire.request(QStringLiteral("providerNames"), {{QStringLiteral("provider"), QCborMap{}}}).ok);
    // A null args counts as absent and the unknown key zzz is ignored, so GetServerDate still
    // succeeds.
    EXPECT_TRUE(
        m_wire
            .request(QStringLiteral("call"), {{QStringLiteral("method"), QStringLiteral("GetServerDate")},
                                              {QStringLiteral("args"), QCborValue(nullptr)},
                                              {QStringLiteral("zzz"), QCborArray{QCborArray{}}}})
            .ok);
    expectHealthy("wrong argument kinds");
}

// Provider names and row counts a client should never send.
TEST_F(RobustnessTest, ProviderNamesAndPacketSizes)
{
    // 1 << 20 makes a name of 1,048,576 characters.
    const QString huge(1 << 20, u'p');
    const struct {
        const char *what;
        QString provider;
    } badNames[] = {
        {"empty", QString()},
        {"blank", QStringLiteral("   ")},
        {"NUL inside", QStringLiteral("pKh") + QChar(0)},
        {"path", QStringLiteral("../pKh")},
        {"quote", QStringLiteral("pKh'; delete from KH; --")},
        {"unicode", QStringLiteral("客户资料")},
        {"huge", huge},
        {"report provider on datas", QStringLiteral("pBbPub")},
    };
    // Eight bad names across five operations make 40 refusals. Each message must stay under 4096
    // characters, so a huge name is never echoed whole.
    for (const auto &b : badNames) {
        for (const char *op : {"open", "fetch", "close", "execute", "fetchBlob"}) {
            const Answer a = m_wire.request(QString::fromLatin1(op),
                                            {{QStringLiteral("provider"), b.provider},
                                             {QStringLiteral("text"), QStringLiteral("select 1 as X")},
                                             {QStringLiteral("field"), QStringLiteral("X")},
                                             {QStringLiteral("key"), QCborMap{}}});
            expectRefused(a, std::string(op) + " provider " + b.what);
            EXPECT_LT(a.error.size(), 4096) << "the message does not echo a huge name whole";
        }
    }
    // Names are matched without regard to case.
    EXPECT_TRUE(m_wire.open(QStringLiteral("PKH"), {}, 1).ok);

    // A full read fixes the row count. At least three rows are needed, so the one-row packet below
    // still leaves a remainder to fetch.
    const Answer all = m_wire.open(QStringLiteral("pKh"));
    ASSERT_TRUE(all.ok) << all;
    const qsizetype total = all.result.toMap().value(QStringLiteral("rows")).toList().size();
    ASSERT_GT(total, 2);
    // Negative or absent: all rows; beyond the table: all rows; zero: none yet.
    const struct {
        qint64 packetRows;
        qsizetype rows;
        bool eof;
    } sizes[] = {
        {-1, total, true},
        {-5, total, true},
        {std::numeric_limits<qint64>::min(), total, true},
        {std::numeric_limits<qint64>::max(), total, true},
        {qint64(1) << 40, total, true},
        {0, 0, false},
        {1, 1, false},
    };
    // The last open asks for one row, so the cursor stays with total - 1 rows for the fetch below;
    // the order of the table matters.
    for (const auto &s : sizes) {
        const Answer a = m_wire.open(QStringLiteral("pKh"), {}, s.packetRows);
        ASSERT_TRUE(a.ok) << s.packetRows << ": " << a;
        EXPECT_EQ(a.result.toMap().value(QStringLiteral("rows")).toList().size(), s.rows) << s.packetRows;
        EXPECT_EQ(a.result.toMap().value(QStringLiteral("eof")).toBool(), s.eof) << s.packetRows;
    }
    // The rest with a hostile fetch size, then nothing more.
    Answer rest = m_wire.request(QStringLiteral("fetch"),
                                 {{QStringLiteral("provider"), QStringLiteral("pKh")},
                                  {QStringLiteral("packetRows"), std::numeric_limits<qint64>::min()}});
    ASSERT_TRUE(rest.ok) << rest;
    EXPECT_EQ(rest.result.toMap().value(QStringLiteral("rows")).toList().size(), total - 1);
    // Once at the end, every packet size, huge or negative, gives no rows and eof.
    for (qint64 n : {qint64(-1), qint64(0), qint64(5), std::numeric_limits<qint64>::max()}) {
        const Answer more =
            m_wire.request(QStringLiteral("fetch"), {{QStringLiteral("provider"), QStringLiteral("pKh")},
                                                     {QStringLiteral("packetRows"), n}});
        ASSERT_TRUE(more.ok) << more;
        EXPECT_TRUE(more.result.toMap().value(QStringLiteral("rows")).toList().isEmpty());
        EXPECT_TRUE(more.result.toMap().value(QStringLiteral("eof")).toBool());
    }

    // Fetch before any open of that provider is an error; after close it gives no rows.
    Wire fresh;
    // A new session that never opened pGys, so the fetch must be refused with the not-yet-opened
    // message.
    ASSERT_TRUE(fresh.start(*s_server, kAccount, true));
    expectRefused(
        fresh.request(QStringLiteral("fetch"), {{QStringLiteral("provider"), QStringLiteral("pGys")}}),
        "fetch before open", "尚未打开");
    ASSERT_TRUE(fresh.open(QStringLiteral("pKh"), {}, 1).ok);
    ASSERT_TRUE(
        fresh.request(QStringLiteral("close"), {{QStringLiteral("provider"), QStringLiteral("pKh")}}).ok);
    const Answer afterClose =
        fresh.request(QStringLiteral("fetch"), {{QStringLiteral("provider"), QStringLiteral("pKh")}});
    // After close, fetch may refuse or give an empty eof answer; only a closed connection fails.
    EXPECT_FALSE(afterClose.closed);
    if (afterClose.ok) {
        EXPECT_TRUE(afterClose.result.toMap().value(QStringLiteral("rows")).toList().isEmpty())
            << "rows after close";
        EXPECT_TRUE(afterClose.result.toMap().value(QStringLiteral("eof")).toBool());
    }
    expectHealthy("provider names and packet sizes");
}

// Texts that are not SQL, several statements, and statements that reach beyond the account
// set or its transactions: all error answers through open, execute and batch; nothing changes.
TEST_F(RobustnessTest, SqlTextsThatMustBeRefused)
{
    // 100,000 parentheses deep, and 5000 deep inside a where clause, to hit nesting limits.
    const QString deep = QStringLiteral("select ") + QString(100000, u'(') + u'1' + QString(100000, u')');
    const QString deepJet = QStringLiteral("select * from KH where ") + QString(5000, u'(') +
                            QStringLiteral("ID=1") + QString(5000, u')');
    // A where clause with 20,001 terms.
    QString longChain = QStringLiteral("select 1 from KH where ID=0");
    for (int i = 0; i < 20000; ++i)
        longChain += QStringLiteral(" or ID=0");
    const QStringList texts = {
        QStringLiteral("this is not sql"),
        QStringLiteral("select"),
        QStringLiteral("select 'unterminated"),
        QStringLiteral("select [KH"),
        QStringLiteral("select 1; delete from KH"),
        QStringLiteral("select 1; select 2"),
        QStringLiteral("delete from KH where ID < 0; delete from KH"),
        QStringLiteral("select 1") + QChar(0) + QStringLiteral("; delete from KH"),
        QStringLiteral("delete from KH where ID = -1") + QChar(0) + QStringLiteral(" or 1=1"),
        QStringLiteral("ATTACH DATABASE '%1' AS evil").arg(outside("attached.db")),
        QStringLiteral("attach '%1' as evil").arg(outside("attached.db")),
        QStringLiteral("VACUUM INTO '%1'").arg(outside("vacuumed.db")),
        QStringLiteral("DETACH main"),
        QStringLiteral("PRAGMA writable_schema = ON"),
        QStringLiteral("PRAGMA main.writable_schema=1"),
        QStringLiteral("PRAGMA journal_mode = OFF"),
        QStringLiteral("PRAGMA foreign_keys = OFF"),
        QStringLiteral("select load_extension('%1')").arg(outside("evil.so")),
        QStringLiteral("select fts3_tokenizer('simple')"),
        QStringLiteral("select writefile('%1', 'x')").arg(outside("written.txt")),
        QStringLiteral("BEGIN"),
        QStringLiteral("begin; delete from KH"),
        QStringLiteral("/* hidden */ BEGIN IMMEDIATE"),
        QStringLiteral("COMMIT"),
        QStringLiteral("ROLLBACK"),
        QStringLiteral("SAVEPOINT s1"),
        QStringLiteral("RELEASE s1"),
        QStringLiteral("update sqlite_master set sql = 'x' where name = 'KH'"),
        QStringLiteral("update AppUser set uPassword = 'x'"),
        QStringLiteral("UPDATE KH"),
        QStringLiteral("insert into KH select * from KH"),          // duplicate keys
        QStringLiteral("update KH set BH = '1234567890123456789'"), // wider than BH
        QStringLiteral(
            "update KH set MC = '客户名称客户名称客户名称客户名称客户名称客户'"), // 21 characters in 20
        QStringLiteral("update KH set ZT = 7"),                                   // not a yes/no
        QStringLiteral("insert into XSDDZB (ID, DJBH, RQ) values (900001, 'R1', '2009-02-30')"),
        QStringLiteral("insert into XSDDZB (ID, DJBH, RQ) values (900001, 'R1', '2009-2-3')"),
        QStringLiteral("insert into XSDDZB (ID, DJBH, RQ) values (900001, 'R1', 'tomorrow')"),
        QStringLiteral("select * from KH where RQ = #2009-02-30#"),
        deep,
        deepJet,
        longChain,
        QString(1 << 20, u'x'),
    };
    // Texts that execute may take but that open, being for queries only, must refuse.
    const QStringList readOnlyRefusals = {QStringLiteral("delete from KH"),
                                          QStringLiteral("insert into DQ (ID, MC) values (999, 'x')"),
                                          QStringLiteral("with x as (select 1) delete from KH")};
    const QStringList schemaRefusals = {QStringLiteral("drop table KH"),
                                        QStringLiteral("create table Z (a)")};
    // Each text is sent three ways. In the batch, step 0 is a valid insert into DQ and step 1 is
    // the text, so the refusal must also undo the insert; the DQ digest proves it.
    for (const QString &text : texts) {
        const std::string what = text.left(60).toStdString();
        expectRefused(m_wire.open(QStringLiteral("pTmp"), text), "open " + what);
        expectRefused(
            m_wire.request(QStringLiteral("execute"), {{QStringLiteral("provider"), QStringLiteral("pTmpf")},
                                                       {QStringLiteral("text"), text}}),
            "execute " + what);
        const QCborArray steps{
            QCborMap{
                {QStringLiteral("provider"), QStringLiteral("pTmpf")},
                {QStringLiteral("text"), QStringLiteral("insert into DQ (ID, MC) values (424242, 'batch')")}},
            QCborMap{{QStringLiteral("provider"), QStringLiteral("pTmpf")}, {QStringLiteral("text"), text}}};
        expectRefused(m_wire.request(QStringLiteral("batch"), {{QStringLiteral("steps"), steps}}),
                      "batch " + what, "批处理第1步失败");
    }
    // A dataset opens queries only.
    for (const QString &text : readOnlyRefusals)
        expectRefused(m_wire.open(QStringLiteral("pTmp"), text), "open " + text.toStdString(),
                      "只能使用查询语句");
    // Nor does any text change the schema.
    for (const QString &text : schemaRefusals)
        expectRefused(m_wire.open(QStringLiteral("pTmp"), text), "open " + text.toStdString(),
                      "不能修改数据库结构");
    // Passwords read as null even when asked for by name.
    const Answer pw =
        m_wire.open(QStringLiteral("pTmp"), QStringLiteral("select uCode, uPassword from AppUser"));
    ASSERT_TRUE(pw.ok) << pw;
    for (const QVariant &row : pw.result.toMap().value(QStringLiteral("rows")).toList())
        EXPECT_TRUE(row.toList().value(1).isNull());
    // Parameters that are arrays or maps are no values to store.
    for (const QCborValue &param :
         {QCborValue(QCborArray{1, 2}), QCborValue(QCborMap{{QStringLiteral("a"), 1}})}) {
        expectRefused(
            m_wire.request(QStringLiteral("execute"),
                           {{QStringLiteral("provider"), QStringLiteral("pTmpf")},
                            {QStringLiteral("text"),
                             QStringLiteral("update KH set MC = ? where ID = (select min(ID) from KH)")},
                            {QStringLiteral("params"), QCborArray{param}}}),
            "a composite parameter");
    }
    // Too few and too many parameters.
    for (const QCborArray &params : {QCborArray{}, QCborArray{1, 2}})
        expectRefused(
            m_wire.request(QStringLiteral("execute"),
                           {{QStringLiteral("provider"), QStringLiteral("pTmpf")},
                            {QStringLiteral("text"), QStringLiteral("update KH set MC = MC where ID = ?")},
                            {QStringLiteral("params"), params}}),
            "parameter count", "参数");
    // The session goes on, with no transaction left open.
    EXPECT_TRUE(m_wire.call(QStringLiteral("NextBillNo"), {QStringLiteral("ROBUST")}).ok);
    expectHealthy("sql texts");
}

// Change sets that must change nothing: each row fails, or the whole request is refused.
TEST_F(RobustnessTest, ChangeSetsThatMustChangeNothing)
{
    // The first customers' ID and BH let cases aim at a row that exists.
    const Answer kh =
        m_wire.open(QStringLiteral("pTmp"), QStringLiteral("select ID, BH from KH order by ID"));
    ASSERT_TRUE(kh.ok) << kh;
    const QVariantList khRows = kh.result.toMap().value(QStringLiteral("rows")).toList();
    ASSERT_GE(khRows.size(), 2);
    const qint64 id1 = khRows.at(0).toList().at(0).toLongLong();
    const QString bh1 = khRows.at(0).toList().at(1).toString();
    // pKh is opened with a one-row packet before the applies to it.
    ASSERT_TRUE(m_wire.open(QStringLiteral("pKh"), {}, 1).ok);

    // Builds one change row. old and new are left out when empty, so the cases without old values
    // really lack them.
    auto row = [](const char *kind, const QCborMap &oldValues, const QCborMap &newValues) {
        QCborMap m{{QStringLiteral("kind"), QString::fromLatin1(kind)}};
        if (!oldValues.isEmpty())
            m.insert(QStringLiteral("old"), oldValues);
        if (!newValues.isEmpty())
            m.insert(QStringLiteral("new"), newValues);
        return QCborValue(m);
    };
    const QCborMap id{{QStringLiteral("ID"), id1}};
    // A new customer with ID 880001 and a few fields; entries in extra replace or add fields.
    auto fresh = [](std::initializer_list<std::pair<QString, QCborValue>> extra) {
        QCborMap m{{QStringLiteral("ID"), 880001},
                   {QStringLiteral("BH"), QStringLiteral("R880001")},
                   {QStringLiteral("MC"), QStringLiteral("robust")},
                   {QStringLiteral("DQID"), 1}};
        for (const auto &[k, v] : extra)
            m.insert(k, v);
        return m;
    };
    // wholeRequestRefused means an error answer. Otherwise the apply answers ok but lists the
    // row's error, and nothing is written.
    const struct {
        const char *what;
        const char *provider;
        QCborValue changes;
        bool wholeRequestRefused; // else: an apply result with every row failed
    } cases[] = {
        {"not an array", "pKh", QCborValue(QStringLiteral("insert")), true},
        {"row not a map", "pKh", QCborArray{1}, true},
        {"unknown kind", "pKh", QCborArray{row("upsert", {}, fresh({}))}, true},
        {"kind not text", "pKh",
         QCborArray{QCborMap{{QStringLiteral("kind"), 1}, {QStringLiteral("new"), fresh({})}}}, true},
        {"old as array", "pKh",
         QCborArray{QCborMap{{QStringLiteral("kind"), QStringLiteral("delete")},
                             {QStringLiteral("old"), QCborArray{id1}}}},
         true},
        {"numeric field names", "pKh",
         QCborArray{QCborMap{{QStringLiteral("kind"), QStringLiteral("insert")},
                             {QStringLiteral("new"), QCborMap{{1, 2}}}}},
         true},
        {"password through a change set", "pAppUser",
         QCborArray{row("modify", {{QStringLiteral("ID"), 1}},
                        {{QStringLiteral("uPassword"), QStringLiteral("x")}})},
         true},
        {"registry is read-only", "dspAccounts",
         QCborArray{row("delete", {{QStringLiteral("AccountNo"), kAccount}}, {})}, true},
        {"duplicate insert", "pKh", QCborArray{row("insert", {}, fresh({{QStringLiteral("ID"), id1}}))},
         false},
        {"text wider than the column", "pKh",
         QCborArray{row("insert", {}, fresh({{QStringLiteral("BH"), QString(13, u'9')}}))}, false},
        {"yes/no that is text", "pKh",
         QCborArray{row("insert", {}, fresh({{QStringLiteral("ZT"), QStringLiteral("yes")}}))}, false},
        {"number field as text", "pKh",
         QCborArray{row("insert", {}, fresh({{QStringLiteral("QCJE"), QStringLiteral("lots")}}))}, false},
        {"integer field as text", "pKh",
         QCborArray{row("modify", id, {{QStringLiteral("DQID"), QStringLiteral("north")}})}, false},
        {"key as text", "pKh", QCborArray{row("modify", id, {{QStringLiteral("ID"), QStringLiteral("abc")}})},
         false},
        {"map as a value", "pKh",
         QCborArray{row("insert", {}, fresh({{QStringLiteral("MC"), QCborMap{{QStringLiteral("a"), 1}}}}))},
         false},
        {"array as a value", "pKh", QCborArray{row("modify", id, {{QStringLiteral("MC"), QCborArray{1, 2}}})},
         false},
        {"bytes as a number", "pKh",
         QCborArray{row("modify", id, {{QStringLiteral("XYED"), QByteArray("\x01\x02")}})}, false},
        {"date that does not exist", "pChtjzb",
         QCborArray{row("insert", {},
                        {{QStringLiteral("ID"), 1},
                         {QStringLiteral("DJBH"), QStringLiteral("R1")},
                         {QStringLiteral("RQ"), QStringLiteral("2009-02-30")}})},
         false},
        {"date in another form", "pChtjzb",
         QCborArray{row("insert", {},
                        {{QStringLiteral("ID"), 1},
                         {QStringLiteral("DJBH"), QStringLiteral("R1")},
                         {QStringLiteral("RQ"), QStringLiteral("30.02.2009")}})},
         false},
        {"modify without old values", "pKh",
         QCborArray{row("modify", {}, {{QStringLiteral("MC"), QStringLiteral("x")}})}, false},
        {"modify located by a non-key only", "pKh",
         QCborArray{
             row("modify", {{QStringLiteral("BH"), bh1}}, {{QStringLiteral("MC"), QStringLiteral("x")}})},
         false},
        {"modify of a row that is not there", "pKh",
         QCborArray{
             row("modify", {{QStringLiteral("ID"), 987654}}, {{QStringLiteral("MC"), QStringLiteral("x")}})},
         false},
        {"delete without old values", "pKh", QCborArray{row("delete", {}, {})}, false},
        {"delete of a row that is not there", "pKh",
         QCborArray{row("delete", {{QStringLiteral("ID"), 987654}}, {})}, false},
        {"delete with the key as a map", "pKh",
         QCborArray{row("delete", {{QStringLiteral("ID"), QCborMap{{QStringLiteral("ID"), id1}}}}, {})},
         false},
        {"insert of unknown fields only", "pKh",
         QCborArray{row("insert", {},
                        {{QStringLiteral("NOSUCH"), 1}, {QStringLiteral("ALSO_NOT"), QStringLiteral("x")}})},
         false},
        {"insert of a user with a too long code", "pAppUser",
         QCborArray{
             row("insert", {},
                 {{QStringLiteral("ID"), 99}, {QStringLiteral("uCode"), QStringLiteral("ABCDEFGHIJ")}})},
         false},
    };
    for (const auto &c : cases) {
        // Runs each case with maxErrors 0 and -1.
        for (int maxErrors : {0, -1}) {
            const std::string what = std::string(c.what) + " (maxErrors " + std::to_string(maxErrors) + ")";
            const Answer a = m_wire.request(QStringLiteral("apply"),
                                            {{QStringLiteral("provider"), QString::fromLatin1(c.provider)},
                                             {QStringLiteral("changes"), c.changes},
                                             {QStringLiteral("maxErrors"), maxErrors}});
            if (c.wholeRequestRefused) {
                expectRefused(a, what);
                continue;
            }
            ASSERT_TRUE(a.ok) << what << ": " << a;
            const QVariantMap r = a.result.toMap();
            // With -1 every row is tried, so errorCount equals the number of rows. Each row-level
            // case has a single row, so both settings expect 1.
            const int rows = int(c.changes.toArray().size());
            // With maxErrors 0 the first failure stops (and undoes) the set.
            EXPECT_EQ(r.value(QStringLiteral("errorCount")).toInt(), maxErrors == 0 ? 1 : rows) << what;
            // Every listed row error must carry a message.
            for (const QVariant &e : r.value(QStringLiteral("errors")).toList())
                EXPECT_FALSE(e.toMap().value(QStringLiteral("message")).toString().isEmpty()) << what;
        }
    }
    // A password column under another name is still no column a change set may write.
    const Answer aliased = m_wire.open(QStringLiteral("pTmp"),
                                       QStringLiteral("select ID, uPassword as P, uPassword from AppUser"));
    ASSERT_TRUE(aliased.ok) << aliased;
    for (const char *field : {"P", "UPASSWORD"}) {
        const Answer w = m_wire.request(
            QStringLiteral("apply"), {{QStringLiteral("provider"), QStringLiteral("pTmp")},
                                      {QStringLiteral("changes"),
                                       QCborArray{row("modify", {{QStringLiteral("ID"), 1}},
                                                      {{QString::fromLatin1(field), QStringLiteral("x")}})}},
                                      {QStringLiteral("maxErrors"), 0}});
        EXPECT_FALSE(w.closed) << field; // refused, or not written: AppUser is checked below
    }
    // 500 good rows and one bad at the end: with maxErrors 0 nothing of it stays.
    QCborArray many;
    // Inserts DQ IDs 700000 to 700499, then repeats 700000 as the 501st row. errorCount is 1, and
    // the unchanged DQ digest proves the first 500 rows were undone.
    for (int i = 0; i < 500; ++i)
        many.append(
            row("insert", {},
                {{QStringLiteral("ID"), 700000 + i}, {QStringLiteral("MC"), QStringLiteral("m%1").arg(i)}}));
    many.append(
        row("insert", {}, {{QStringLiteral("ID"), 700000}, {QStringLiteral("MC"), QStringLiteral("dup")}}));
    const Answer a =
        m_wire.request(QStringLiteral("apply"), {{QStringLiteral("provider"), QStringLiteral("pDq")},
                                                 {QStringLiteral("changes"), many},
                                                 {QStringLiteral("maxErrors"), 0}});
    ASSERT_TRUE(a.ok) << a;
    EXPECT_EQ(a.result.toMap().value(QStringLiteral("errorCount")).toInt(), 1);
    expectHealthy("change sets");
}

// A batch of 10,000 steps runs or fails as one; hostile step shapes are refused.
TEST_F(RobustnessTest, BatchesAreAllOrNothing)
{
    // A pTmpf step with a text and its parameters.
    auto step = [](const QString &text, const QCborArray &params = {}) {
        return QCborValue(QCborMap{{QStringLiteral("provider"), QStringLiteral("pTmpf")},
                                   {QStringLiteral("text"), text},
                                   {QStringLiteral("params"), params}});
    };
    QCborArray steps;
    // 9999 inserts of IDs 600000 to 609998, then a 10,000th that repeats 600000. The refusal must
    // name step 9999, and expectHealthy proves that none of the inserts stayed.
    for (int i = 0; i < 9999; ++i)
        steps.append(step(QStringLiteral("insert into DQ (ID, MC) values (?, ?)"),
                          {600000 + i, QStringLiteral("b%1").arg(i)}));
    steps.append(step(QStringLiteral("insert into DQ (ID, MC) values (600000, 'again')")));
    const Answer failed = m_wire.request(QStringLiteral("batch"), {{QStringLiteral("steps"), steps}});
    expectRefused(failed, "10,000 steps, the last a duplicate", "9999");
    expectHealthy("failed 10,000-step batch");

    QCborArray harmless;
    // 10,000 updates of IDs -1 to -10000, none of which exists, so the batch succeeds without
    // changing anything and answers one entry per step.
    for (int i = 0; i < 10000; ++i)
        harmless.append(step(QStringLiteral("update DQ set MC = MC where ID = ?"), {-1 - i}));
    const Answer done = m_wire.request(QStringLiteral("batch"), {{QStringLiteral("steps"), harmless}});
    ASSERT_TRUE(done.ok) << done;
    EXPECT_EQ(done.result.toList().size(), 10000);

    // Goes before every bad shape, so each refusal must also roll back this insert of DQ 424243.
    const QCborValue good = step(QStringLiteral("insert into DQ (ID, MC) values (424243, 'kept?')"));
    const struct {
        const char *what;
        QCborValue bad;
    } shapes[] = {
        {"step not a map", QCborValue(5)},
        {"step without provider", QCborMap{{QStringLiteral("text"), QStringLiteral("select 1")}}},
        {"step with neither text nor changes",
         QCborMap{{QStringLiteral("provider"), QStringLiteral("pTmpf")}}},
        {"step on the registry", QCborMap{{QStringLiteral("provider"), QStringLiteral("dspAccounts")},
                                          {QStringLiteral("text"), QStringLiteral("delete from Act_ZQSys")}}},
        {"step on no provider", QCborMap{{QStringLiteral("provider"), QStringLiteral("nope")},
                                         {QStringLiteral("text"), QStringLiteral("select 1")}}},
        {"step with a bad change set",
         QCborMap{{QStringLiteral("provider"), QStringLiteral("pDq")},
                  {QStringLiteral("changes"), QCborArray{QCborMap{{QStringLiteral("kind"), 3}}}}}},
        {"step whose row fails",
         QCborMap{{QStringLiteral("provider"), QStringLiteral("pDq")},
                  {QStringLiteral("changes"),
                   QCborArray{QCborMap{{QStringLiteral("kind"), QStringLiteral("delete")},
                                       {QStringLiteral("old"), QCborMap{{QStringLiteral("ID"), 987654}}}}}}}},
        {"COMMIT in the middle", step(QStringLiteral("COMMIT"))},
        {"ROLLBACK in the middle", step(QStringLiteral("rollback"))},
        {"params not an array", QCborMap{{QStringLiteral("provider"), QStringLiteral("pTmpf")},
                                         {QStringLiteral("text"), QStringLiteral("select 1")},
                                         {QStringLiteral("params"), QStringLiteral("x")}}},
    };
    // Each batch is the good step followed by one bad shape.
    for (const auto &s : shapes)
        expectRefused(
            m_wire.request(QStringLiteral("batch"), {{QStringLiteral("steps"), QCborArray{good, s.bad}}}),
            s.what);
    expectHealthy("batch shapes");
}

// Before a login, and after a failed one, nothing but the way to the login is served.
TEST_F(RobustnessTest, NothingIsServedBeforeLoginOrAfterAFailedOne)
{
    // One request that must be refused before a successful login.
    struct Probe {
        const char *what;
        QString op;
        QCborMap args;
    };
    // Arguments for a call request: the method name and its argument array.
    auto callArgs = [](const char *method, const QCborArray &args) {
        return QCborMap{{QStringLiteral("method"), QString::fromLatin1(method)},
                        {QStringLiteral("args"), args}};
    };
    // Covers every data operation and every session-bound method, including reading AppUser with a
    // caller's own text.
    const QList<Probe> probes = {
        {"open pKh", QStringLiteral("open"), {{QStringLiteral("provider"), QStringLiteral("pKh")}}},
        {"user list with own text",
         QStringLiteral("open"),
         {{QStringLiteral("provider"), QStringLiteral("pAppUser")},
          {QStringLiteral("text"), QStringLiteral("select * from AppUser")}}},
        {"fetch pKh", QStringLiteral("fetch"), {{QStringLiteral("provider"), QStringLiteral("pKh")}}},
        {"execute",
         QStringLiteral("execute"),
         {{QStringLiteral("provider"), QStringLiteral("pTmpf")},
          {QStringLiteral("text"), QStringLiteral("delete from KH")}}},
        {"apply",
         QStringLiteral("apply"),
         {{QStringLiteral("provider"), QStringLiteral("pKh")},
          {QStringLiteral("changes"),
           QCborArray{QCborMap{{QStringLiteral("kind"), QStringLiteral("delete")},
                               {QStringLiteral("old"), QCborMap{{QStringLiteral("ID"), 1}}}}}}}},
        {"batch",
         QStringLiteral("batch"),
         {{QStringLiteral("steps"),
           QCborArray{QCborMap{{QStringLiteral("provider"), QStringLiteral("pTmpf")},
                               {QStringLiteral("text"), QStringLiteral("delete from KH")}}}}}},
        {"fetchBlob",
         QStringLiteral("fetchBlob"),
         {{QStringLiteral("provider"), QStringLiteral("pKh")},
          {QStringLiteral("field"), QStringLiteral("BZ")},
          {QStringLiteral("key"), QCborMap{{QStringLiteral("ID"), 1}}}}},
        {"NextId", QStringLiteral("call"), callArgs("NextId", {QStringLiteral("KH")})},
        {"NextBillNo", QStringLiteral("call"), callArgs("NextBillNo", {QStringLiteral("X")})},
        {"SetFilter", QStringLiteral("call"),
         callArgs("SetFilter",
                  QCborArray{QCborValue(QCborArray{QStringLiteral("Kh"), QStringLiteral("ID=1")})})},
        {"ChangePassword", QStringLiteral("call"),
         callArgs("ChangePassword", {QString(), QStringLiteral("new")})},
        {"BackupAccount", QStringLiteral("call"), callArgs("BackupAccount", {})},
        {"ListBackups", QStringLiteral("call"), callArgs("ListBackups", {})},
        {"RestoreAccount", QStringLiteral("call"),
         callArgs("RestoreAccount", {QStringLiteral("x"), QStringLiteral("R77"), QStringLiteral("x")})},
    };
    // Wrong argument counts, a wrong password, injection text, a map as the user, 1 MiB user and
    // password, a NUL, and an unknown user. Each must be refused.
    const QList<QCborArray> badLogins = {
        {},
        {QStringLiteral("SYS")},
        {QStringLiteral("SYS"), QString(), QString()},
        {QStringLiteral("SYS"), QStringLiteral("wrong")},
        {QStringLiteral("SYS' or '1'='1"), QStringLiteral("' or '1'='1")},
        {QCborMap{{QStringLiteral("uCode"), QStringLiteral("SYS")}}, QCborArray{}},
        {QString(1 << 20, u'S'), QString(1 << 20, u'p')},
        {QStringLiteral("SYS") + QChar(0), QString()},
        {QStringLiteral("NOBODY"), QString()},
    };
    const QString step[] = {QStringLiteral("unbound"), QStringLiteral("bound"),
                            QStringLiteral("after failed login"),
                            QStringLiteral("logged in, then a failed login")};
    // Stage 0 is unbound and stage 1 bound. Stage 2 is bound after the failed logins, and stage 3
    // logged in as SYS before them. At stage 3 the probes must still be refused, so a failed login
    // ends the earlier one.
    for (int stage = 0; stage < 4; ++stage) {
        Wire w;
        ASSERT_TRUE(w.connect(*s_server));
        ASSERT_TRUE(w.hello(QStringLiteral("datas")).ok);
        if (stage >= 1) {
            ASSERT_EQ(w.call(QStringLiteral("ConnectAct"), {QString(), kAccount, QString(), QString()})
                          .result.toInt(),
                      0);
        }
        if (stage == 3) {
            ASSERT_TRUE(w.call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()}).ok);
        }
        if (stage >= 2) {
            for (const QCborArray &args : badLogins)
                expectRefused(w.request(QStringLiteral("call"), callArgs("Login", args)),
                              step[stage].toStdString() + ": login " +
                                  args.toCborValue().toDiagnosticNotation().left(40).toStdString());
        }
        for (const Probe &p : probes)
            expectRefused(w.request(p.op, p.args), step[stage].toStdString() + ": " + p.what);
        // The way to the login stays open.
        EXPECT_TRUE(w.call(QStringLiteral("GetServerDate")).ok);
        EXPECT_TRUE(w.request(QStringLiteral("providerNames"), {}).ok);
        // A bound session may read the user list it needs for logging in, but the list must have
        // no password field.
        if (stage >= 1) {
            const Answer users = w.open(QStringLiteral("pAppUser"));
            ASSERT_TRUE(users.ok) << users;
            for (const QVariant &f : users.result.toMap().value(QStringLiteral("fields")).toList())
                EXPECT_NE(f.toMap().value(QStringLiteral("name")).toString().toLower(),
                          QStringLiteral("upassword"));
        }
    }
    expectHealthy("before login");
}

// Methods called with hostile arguments: filters, account numbers and paths, table names.
TEST_F(RobustnessTest, MethodsWithHostileArguments)
{
    // The dataset name of pKh, which SetFilter takes as its first element.
    const zq::schema::ProviderDef *kh =
        zq::schema::findProvider(zq::schema::Module::Main, QStringLiteral("pKh"));
    ASSERT_TRUE(kh);
    const QString ds = kh->dataset;
    // A filter of 50,001 terms; nested is 100,000 parentheses deep and notNot has 100,000 leading
    // minus signs.
    QString chain = QStringLiteral("ID=1");
    for (int i = 0; i < 50000; ++i)
        chain += QStringLiteral(" or ID=1");
    const QString nested = QString(100000, u'(') + QStringLiteral("ID=1") + QString(100000, u')');
    const QString notNot = QString(100000, u'-') + QStringLiteral("1=ID");
    // The one argument of SetFilter: a two-element array.
    auto filterArgs = [](const QString &dataset, const QString &expr) {
        // Wraps the dataset and the expression as one two-element list, the single argument
        // SetFilter takes.
        return QVariantList{QVariant(QVariantList{dataset, expr})};
    };
    struct Case {
        const char *what;
        const char *method;
        QVariantList args;
        bool mayWork = false; // an answer either way, as long as nothing protected changes
    };
    // The cases cover bad filter shapes and texts, account numbers that are paths or NULs,
    // injection in NextId, the server's own Backup and deleted folders, and restores from outside
    // paths.
    const QList<Case> cases = {
        {"SetFilter without args", "SetFilter", {}},
        {"SetFilter flat", "SetFilter", {ds, QStringLiteral("ID=1")}},
        {"SetFilter one element", "SetFilter", {QVariant(QVariantList{ds})}},
        {"SetFilter map", "SetFilter", {QVariantMap{{ds, QStringLiteral("ID=1")}}}},
        {"SetFilter unknown dataset", "SetFilter",
         filterArgs(QStringLiteral("NoSuch"), QStringLiteral("ID=1"))},
        {"SetFilter unknown field", "SetFilter", filterArgs(ds, QStringLiteral("NOSUCH=1"))},
        {"SetFilter unterminated", "SetFilter", filterArgs(ds, QStringLiteral("MC='abc"))},
        {"SetFilter garbage", "SetFilter", filterArgs(ds, QStringLiteral(")))((( and or not ="))},
        {"SetFilter deep nesting", "SetFilter", filterArgs(ds, nested)},
        {"SetFilter deep unary", "SetFilter", filterArgs(ds, notNot), true},
        {"SetFilter huge chain", "SetFilter", filterArgs(ds, chain), true},
        {"SetFilter NUL", "SetFilter",
         filterArgs(ds, QStringLiteral("MC='a") + QChar(0) + QStringLiteral("'")), true},
        {"SetFilter sql", "SetFilter", filterArgs(ds, QStringLiteral("1=1; delete from KH"))},
        {"ConnectAct ..", "ConnectAct", {QString(), QStringLiteral("..")}},
        {"ConnectAct other set while open", "ConnectAct", {QString(), kScratchAccount}},
        {"ConnectAct absolute", "ConnectAct", {QString(), s_outside->path()}},
        {"NextId no table", "NextId", {QStringLiteral("NoTable")}},
        {"NextId injection in table", "NextId", {QStringLiteral("KH; delete from KH")}},
        {"NextId injection in column",
         "NextId",
         {QStringLiteral("KH"), QStringLiteral("ID) from KH; delete from KH; --")}},
        {"NextId quoted column", "NextId", {QStringLiteral("KH"), QStringLiteral("\"ID\"")}},
        {"NextId system table", "NextId", {QStringLiteral("sqlite_master")}},
        {"NextId registry table", "NextId", {QStringLiteral("Act_ZQSys")}},
        {"NextId no args", "NextId", {}},
        {"NextId three args", "NextId", {QStringLiteral("KH"), QStringLiteral("ID"), 3}},
        {"NextId map", "NextId", {QVariantMap{{QStringLiteral("table"), QStringLiteral("KH")}}}},
        {"NextBillNo none", "NextBillNo", {}},
        {"NextBillNo blank", "NextBillNo", {QStringLiteral("  ")}},
        {"NextBillNo two", "NextBillNo", {QStringLiteral("A"), QStringLiteral("B")}},
        {"ChangePassword none", "ChangePassword", {}},
        {"ChangePassword wrong old", "ChangePassword", {QStringLiteral("wrong"), QStringLiteral("new")}},
        {"CreateAccount ..",
         "CreateAccount",
         {QStringLiteral(".."), QStringLiteral("x"), QStringLiteral("y")}},
        {"CreateAccount relative path",
         "CreateAccount",
         {QStringLiteral("../evil"), QStringLiteral("x"), QStringLiteral("y")}},
        {"CreateAccount absolute path",
         "CreateAccount",
         {outside("evil"), QStringLiteral("x"), QStringLiteral("y")}},
        {"CreateAccount sub folder",
         "CreateAccount",
         {QStringLiteral("a/b"), QStringLiteral("x"), QStringLiteral("y")}},
        {"CreateAccount backslash",
         "CreateAccount",
         {QStringLiteral("a\\b"), QStringLiteral("x"), QStringLiteral("y")}},
        {"CreateAccount NUL",
         "CreateAccount",
         {QStringLiteral("a") + QChar(0), QStringLiteral("x"), QStringLiteral("y")}},
        {"CreateAccount empty", "CreateAccount", {QString(), QStringLiteral("x"), QStringLiteral("y")}},
        // The server's own folders are no account sets: deleting one would move every backup aside.
        {"CreateAccount in the backup folder",
         "CreateAccount",
         {QStringLiteral("Backup"), QStringLiteral("x"), QStringLiteral("y")}},
        {"CreateAccount in the trash folder",
         "CreateAccount",
         {QStringLiteral("deleted"), QStringLiteral("x"), QStringLiteral("y")}},
        {"DeleteAccount of the backup folder", "DeleteAccount", {QStringLiteral("Backup"), QString()}},
        {"CreateAccount existing", "CreateAccount", {kAccount, QStringLiteral("x"), QStringLiteral("y")}},
        {"CreateAccount no name", "CreateAccount", {QStringLiteral("R55"), QString(), QStringLiteral("y")}},
        {"RenameAccount unknown", "RenameAccount", {QStringLiteral("nope"), QStringLiteral("x")}},
        {"RenameAccount empty name", "RenameAccount", {kAccount, QStringLiteral("  ")}},
        {"DeleteAccount ..", "DeleteAccount", {QStringLiteral(".."), QString()}},
        {"DeleteAccount own set", "DeleteAccount", {kAccount, QString()}},
        {"DeleteAccount wrong password", "DeleteAccount", {kScratchAccount, QStringLiteral("wrong")}},
        {"DeleteAccount absolute", "DeleteAccount", {s_outside->path(), QString()}},
        {"BackupAccount other set", "BackupAccount", {QStringLiteral("../001")}},
        {"BackupAccount path", "BackupAccount", {outside("b.db")}},
        {"RestoreAccount absolute",
         "RestoreAccount",
         {QStringLiteral("/etc/passwd"), QStringLiteral("R66"), QStringLiteral("x")}},
        {"RestoreAccount relative",
         "RestoreAccount",
         {QStringLiteral("../ZqSys.db"), QStringLiteral("R66"), QStringLiteral("x")}},
        {"RestoreAccount into ..",
         "RestoreAccount",
         {QStringLiteral("x.db"), QStringLiteral(".."), QStringLiteral("x")}},
        {"unknown method", "NoSuchMethod", {}},
    };
    // After each call pKh is opened again, so a filter the call may have set cannot break the
    // session.
    for (const Case &c : cases) {
        const Answer a = m_wire.call(QString::fromLatin1(c.method), c.args);
        EXPECT_FALSE(a.closed) << c.what;
        // Whatever filter stands now, reading the dataset is answered.
        EXPECT_FALSE(m_wire.open(QStringLiteral("pKh")).closed) << c.what;
        if (c.mayWork)
            continue;
        // ConnectAct reports its outcome as a value.
        if (qstrcmp(c.method, "ConnectAct") == 0) {
            ASSERT_TRUE(a.ok) << c.what << ": " << a;
            EXPECT_EQ(a.result.toInt(), -1) << c.what;
            continue;
        }
        expectRefused(a, c.what);
    }
    // The session's filter is whatever last succeeded; clear it and read all customers.
    const Answer cleared = m_wire.call(QStringLiteral("SetFilter"), filterArgs(ds, QString()));
    ASSERT_TRUE(cleared.ok) << cleared;
    EXPECT_TRUE(m_wire.open(QStringLiteral("pKh")).ok);

    // Unbound sessions: names that are not plain folders fail; others bind lazily and fail at login.
    for (const QString &no :
         {QStringLiteral(".."), QStringLiteral("/"), QStringLiteral("../001"), QStringLiteral("001/."),
          QStringLiteral("/etc"), QString(), QStringLiteral("a") + QChar(0), QStringLiteral("Backup"),
          QStringLiteral("DELETED")}) {
        Wire w;
        ASSERT_TRUE(w.connect(*s_server) && w.hello(QStringLiteral("datas")).ok);
        const Answer a = w.call(QStringLiteral("ConnectAct"), {QString(), no, QString(), QString()});
        ASSERT_TRUE(a.ok) << a;
        EXPECT_EQ(a.result.toInt(), -1) << no.toStdString();
    }
    // These may bind or answer -1; when one binds, a SYS login on it must be refused.
    for (const QString &no : {QStringLiteral("帐套甲"), QStringLiteral("."), QStringLiteral("nope")}) {
        Wire w;
        ASSERT_TRUE(w.connect(*s_server) && w.hello(QStringLiteral("datas")).ok);
        const Answer a = w.call(QStringLiteral("ConnectAct"), {QString(), no, QString(), QString()});
        ASSERT_TRUE(a.ok) << a;
        if (a.result.toInt() == 0)
            expectRefused(w.call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()}),
                          "login on " + no.toStdString());
    }
    expectHealthy("methods");
}

// DatasBb joins live sessions only; its session ends with its datas connection.
TEST_F(RobustnessTest, ReportConnectionsJoinLiveSessionsOnly)
{
    QString deadToken;
    {
        Wire main;
        ASSERT_TRUE(main.start(*s_server, kAccount, true));
        // The token of a live, logged-in session, which a DatasBb connection must present to join
        // it.
        deadToken = main.token();
        Wire report;
        ASSERT_TRUE(report.connect(*s_server));
        // Sent in upper case: the hello must still succeed.
        ASSERT_TRUE(report.hello(QStringLiteral("DatasBb"), deadToken.toUpper()).ok)
            << "tokens match without case";
        // The report connection serves its own providers with a caller's text.
        EXPECT_TRUE(report.open(QStringLiteral("pBbPub"), QStringLiteral("select 1 as X")).ok);
        // Methods of the main module only, and the main module's providers, are refused here.
        for (const char *m : {"Login", "ConnectAct", "NextId", "CreateAccount", "DeleteAccount"})
            expectRefused(report.call(QString::fromLatin1(m), {QStringLiteral("SYS"), QString()}), m);
        expectRefused(report.open(QStringLiteral("pKh")), "pKh on DatasBb");
        // Dropping the main connection must make the server close the report connection too.
        main.abort();
        EXPECT_TRUE(report.closedByServer());
    }
    const struct {
        const char *what;
        QCborValue token;
    } tokens[] = {
        {"token of a closed session", QCborValue(deadToken)},
        {"no token", QCborValue()},
        {"empty token", QCborValue(QString())},
        {"token as a number", QCborValue(5)},
        {"token as a map", QCborValue(QCborMap{{QStringLiteral("token"), deadToken}})},
        {"huge token", QCborValue(QString(1 << 20, u'f'))},
        {"token with NUL", QCborValue(deadToken.left(8) + QChar(0))},
    };
    // Each bad token makes the hello fail, through an error or a close, and the server must then
    // close the connection.
    for (const auto &t : tokens) {
        Wire report;
        ASSERT_TRUE(report.connect(*s_server));
        const Answer a = report.hello(QStringLiteral("DatasBb"), t.token);
        EXPECT_FALSE(a.ok) << t.what;
        EXPECT_TRUE(a.closed || !a.error.isEmpty()) << t.what;
        EXPECT_TRUE(report.closedByServer()) << t.what;
    }
    expectHealthy("report tokens");
}

// Frames that are well-formed as frames but not as requests close only their connection.
TEST_F(RobustnessTest, MalformedBodiesCloseOnlyTheirConnection)
{
    // Joins hex pieces into one body.
    auto body = [](std::initializer_list<const char *> hex) {
        QByteArray b;
        for (const char *h : hex)
            b += QByteArray::fromHex(h);
        return b;
    };
    // The start of a call request, shared by the UTF-8 cases and the deep case.
    const QByteArray callPrefix = QByteArray::fromHex("a3626964016"
                                                      "26f706463616c6c6461726773a1");
    // {"id": 1, "op": "call", "args": {"method": <text>}} with the method's bytes given.
    auto callWithMethodBytes = [&](const QByteArray &utf8) {
        // The method's length goes into one header byte before its bytes, which works only for
        // lengths below 24. The cases here use 2 to 5 bytes.
        return callPrefix + QByteArray::fromHex("666d6574686f64") + char(0x60 + utf8.size()) + utf8;
    };
    // {"id": 1, "op": "call", "args": {"args": [[[[...1]]]]}} nested 100,000 deep.
    QByteArray deep = callPrefix + QByteArray::fromHex("6461726773");
    // 100,000 header bytes, each opening a one-element array, end in one small integer.
    deep += QByteArray(100000, char(0x81));
    deep += char(0x01);
    const struct {
        const char *what;
        QByteArray body;
    } cases[] = {
        {"invalid UTF-8 in a text value", callWithMethodBytes(QByteArray("Get\xff\xfe", 5))},
        {"overlong UTF-8 encoding", callWithMethodBytes(QByteArray("\xc0\xaf", 2))},
        {"UTF-16 surrogate in UTF-8", callWithMethodBytes(QByteArray("\xed\xa0\x80", 3))},
        {"id above the signed range", body({"a2", "626964", "1bffffffffffffffff", "626f70", "6463616c6c"})},
        {"negative id", body({"a2", "626964", "20", "626f70", "6463616c6c"})},
        {"id as text", body({"a2", "626964", "6131", "626f70", "6463616c6c"})},
        {"tagged id", body({"a2", "626964", "c101", "626f70", "6463616c6c"})},
        {"op as bytes", body({"a2", "626964", "01", "626f70", "4463616c6c"})},
        {"args as array", body({"a3", "626964", "01", "626f70", "6463616c6c", "6461726773", "80"})},
        {"a map announced longer than it is", body({"a5", "626964", "01"})},
        {"trailing bytes", body({"a2", "626964", "01", "626f70", "6463616c6c", "00"})},
        {"not a map", body({"83", "01", "02", "03"})},
        {"break without start", body({"ff"})},
        {"nesting 100,000 deep", deep},
    };
    Wire good;
    // A logged-in session held open throughout, to prove that each malformed body affects only its
    // own connection.
    ASSERT_TRUE(good.start(*s_server, kAccount, true));
    for (const auto &c : cases) {
        Wire w;
        ASSERT_TRUE(w.connect(*s_server));
        ASSERT_TRUE(w.hello(QStringLiteral("datas")).ok);
        // Sent raw, past request, so the id counter stays at 1 from the hello; the bodies
        // themselves carry id 1, and read(1) expects it.
        w.sendBody(c.body);
        // Either the server names the fault and goes on, or it closes this connection.
        const Answer a = w.read(1);
        if (!a.closed) {
            EXPECT_FALSE(a.ok) << c.what << ": " << a;
        }
        // After each case the other session must still be answered, and the server must still run.
        EXPECT_TRUE(good.call(QStringLiteral("GetServerDate")).ok) << c.what;
        ASSERT_TRUE(s_server->isRunning()) << c.what;
    }
    expectHealthy("malformed bodies");
}

// A bounded stream of pseudo-random requests (fixed seed): every one is answered, the server
// lives, and the account set that the hostile sessions cannot write stays as it was.
TEST_F(RobustnessTest, RandomRequestsAreAnsweredAndChangeNothingProtected)
{
    // SplitMix64: small, deterministic and good enough to spread the choices.
    struct Random {
        quint64 state;
        // The state advances by a fixed step on each call and is then mixed; the same seed always
        // gives the same 2000 requests.
        quint64 next()
        {
            quint64 z = (state += 0x9e3779b97f4a7c15ULL);
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            return z ^ (z >> 31);
        }
        // Maps a draw to 0 to n - 1 by remainder, so n must be positive. chance(30) is true when
        // the draw below 100 is under 30.
        int below(int n) { return int(next() % quint64(n)); }
        bool chance(int percent) { return below(100) < percent; }
    } rnd{20091230};

    // Real providers, a case variant, the report provider, the registry, an empty name, a NUL and
    // a name that does not exist.
    const QStringList providers = {QStringLiteral("pKh"),      QStringLiteral("pTmp"),
                                   QStringLiteral("pTmpf"),    QStringLiteral("pDq"),
                                   QStringLiteral("pGys"),     QStringLiteral("dspAccounts"),
                                   QStringLiteral("pAppUser"), QStringLiteral("pBbPub"),
                                   QStringLiteral("PKH"),      QString(),
                                   QStringLiteral("p\u0000"),  QStringLiteral("客户")};
    // The data operations plus hello again and an unknown operation.
    const QStringList ops = {
        QStringLiteral("open"),      QStringLiteral("fetch"),     QStringLiteral("close"),
        QStringLiteral("apply"),     QStringLiteral("execute"),   QStringLiteral("providerNames"),
        QStringLiteral("fetchBlob"), QStringLiteral("call"),      QStringLiteral("batch"),
        QStringLiteral("hello"),     QStringLiteral("frobnicate")};
    // Account-set administration is left out: its effects are legitimate for a client that
    // may call it, and the table tests above cover its refusals.
    const QStringList methods = {QStringLiteral("SetFilter"),
                                 QStringLiteral("GetAccounts"),
                                 QStringLiteral("ConnectAct"),
                                 QStringLiteral("GetServerDate"),
                                 QStringLiteral("GetServerDateTime"),
                                 QStringLiteral("Login"),
                                 QStringLiteral("ChangePassword"),
                                 QStringLiteral("NextBillNo"),
                                 QStringLiteral("NextId"),
                                 QStringLiteral("ListBackups"),
                                 QStringLiteral("nosuch")};
    // Texts that are fine, texts that write, and texts that must be refused, drawn at random.
    const QStringList texts = {QStringLiteral("select * from KH"),
                               QStringLiteral("select ID, MC from DQ where ID = ?"),
                               QStringLiteral("delete from DQ where ID = ?"),
                               QStringLiteral("update KH set MC = ? where ID = ?"),
                               QStringLiteral("insert into DQ (ID, MC) values (?, ?)"),
                               QStringLiteral("select 1; select 2"),
                               QStringLiteral("BEGIN"),
                               QStringLiteral("PRAGMA writable_schema=1"),
                               QStringLiteral("attach 'x.db' as x"),
                               QStringLiteral("select #2009-02-30#"),
                               QStringLiteral("not sql at all"),
                               QStringLiteral("select * from AppUser")};
    // Argument names of every operation, mixed in at random.
    const QStringList keys = {
        QStringLiteral("provider"),   QStringLiteral("text"),    QStringLiteral("params"),
        QStringLiteral("packetRows"), QStringLiteral("changes"), QStringLiteral("maxErrors"),
        QStringLiteral("method"),     QStringLiteral("args"),    QStringLiteral("steps"),
        QStringLiteral("field"),      QStringLiteral("key"),     QStringLiteral("typesFromAllRows")};

    std::function<QCborValue(int)> value = [&](int depth) -> QCborValue {
        // Below depth 3 all ten kinds are drawn; deeper, only scalars and fixed texts (cases 0 to
        // 6), which bounds the nesting. Containers hold at most three elements.
        switch (rnd.below(depth > 2 ? 7 : 10)) {
        case 0:
            return QCborValue(nullptr);
        case 1:
            // A random shift from 0 to 63 spreads integers across every magnitude.
            return QCborValue(qint64(rnd.next()) >> rnd.below(64));
        case 2:
            return QCborValue(double(qint64(rnd.next())) / double(1 + rnd.below(1000)));
        case 3:
            return QCborValue(rnd.chance(50));
        case 4: {
            QString s;
            for (int i = rnd.below(20); i > 0; --i)
                s += QChar(char16_t(rnd.chance(70) ? 32 + rnd.below(95) : rnd.below(0xd7ff)));
            return QCborValue(s);
        }
        case 5:
            return QCborValue(texts.at(rnd.below(int(texts.size()))));
        case 6:
            return QCborValue(providers.at(rnd.below(int(providers.size()))));
        case 7: {
            QCborArray a;
            for (int i = rnd.below(4); i > 0; --i)
                a.append(value(depth + 1));
            return a;
        }
        case 8: {
            QCborMap m;
            for (int i = rnd.below(4); i > 0; --i)
                m.insert(rnd.chance(50) ? QStringLiteral("kind") : keys.at(rnd.below(int(keys.size()))),
                         value(depth + 1));
            return m;
        }
        // Reached only by draw 9: a change row whose kind may be valid, upper case or unknown, and
        // whose old values may be anything.
        default: {
            // A change row of random kind and fields.
            const char *kinds[] = {"insert", "modify", "delete", "INSERT", "x"};
            QCborMap fields{{QStringLiteral("ID"), value(depth + 1)},
                            {QStringLiteral("MC"), value(depth + 1)}};
            return QCborMap{{QStringLiteral("kind"), QString::fromLatin1(kinds[rnd.below(5)])},
                            {QStringLiteral("old"), rnd.chance(50) ? QCborValue(fields) : value(depth + 1)},
                            {QStringLiteral("new"), fields}};
        }
        }
    };
    auto randomArgs = [&](const QString &op) {
        QCborMap args;
        // For a call, 80 percent of requests name a method. All others may carry a provider, in 85
        // percent of cases.
        if (op != QLatin1String("call") || rnd.chance(20)) {
            if (rnd.chance(85))
                args.insert(QStringLiteral("provider"), providers.at(rnd.below(int(providers.size()))));
        } else {
            args.insert(QStringLiteral("method"), methods.at(rnd.below(int(methods.size()))));
        }
        if (rnd.chance(60))
            args.insert(QStringLiteral("text"), texts.at(rnd.below(int(texts.size()))));
        if (rnd.chance(50)) {
            QCborArray a;
            for (int i = rnd.below(4); i > 0; --i)
                a.append(value(1));
            // The array goes under the key that this operation reads its list from.
            args.insert(op == QLatin1String("call")    ? QStringLiteral("args")
                        : op == QLatin1String("batch") ? QStringLiteral("steps")
                        : op == QLatin1String("apply") ? QStringLiteral("changes")
                                                       : QStringLiteral("params"),
                        a);
        }
        // Up to two extra keys with random values, which may overwrite ones set above.
        for (int i = rnd.below(3); i > 0; --i)
            args.insert(keys.at(rnd.below(int(keys.size()))), value(1));
        return args;
    };

    // Hostile sessions: bound to the protected set but not logged in, and logged in on the
    // scratch set (with its report connection).
    Wire preLogin, scratch, scratchReport;
    // The pre-login wire is bound to 001 without logging in. The scratch wire is logged in on R01,
    // and its report connection joins that session by token.
    ASSERT_TRUE(preLogin.start(*s_server, kAccount, false));
    ASSERT_TRUE(scratch.start(*s_server, kScratchAccount, true));
    ASSERT_TRUE(scratchReport.connect(*s_server));
    ASSERT_TRUE(scratchReport.hello(QStringLiteral("DatasBb"), scratch.token()).ok);
    Wire *wires[] = {&preLogin, &scratch, &scratchReport};
    int errors = 0;
    // Each of the 2000 requests goes to one of the three wires. An answer that never comes, or a
    // close, stops the test at once with the request shown.
    for (int i = 0; i < 2000; ++i) {
        Wire &w = *wires[rnd.below(3)];
        const QString op = ops.at(rnd.below(int(ops.size())));
        const QCborMap args = randomArgs(op);
        const Answer a = w.request(op, args);
        ASSERT_FALSE(a.closed) << "request " << i << ": " << op.toStdString() << " "
                               << QCborValue(args).toDiagnosticNotation().left(300).toStdString();
        if (!a.ok) {
            ++errors;
            EXPECT_FALSE(a.error.trimmed().isEmpty()) << "request " << i;
            if (&w == &preLogin && op == QLatin1String("call") &&
                args.value(QStringLiteral("method")).toString() == QLatin1String("Login"))
                continue;
        }
        // After requests 499, 999, 1499 and 1999 the server's health is checked.
        // ASSERT_NO_FATAL_FAILURE stops the loop if that check fails fatally.
        if (i % 500 == 499) {
            ASSERT_NO_FATAL_FAILURE(expectHealthy("after random request " + std::to_string(i)));
        }
    }
    // More than 500 of the 2000 requests must be refused, so the stream really reaches the
    // refusals.
    EXPECT_GT(errors, 500);
    expectHealthy("random requests");
}

// A query without end read as "all rows" is refused once its rows outgrow what one answer may
// hold, instead of taking the server's memory; read in packets it works.
TEST_F(RobustnessTest, RunawayQueriesAreRefusedNotFatal)
{
    // A recursive query with no end, each row carrying a 4,000,000-byte blob, so reading all rows
    // would outgrow any answer.
    const QString endless = QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c) "
                                           "select x, zeroblob(4000000) as B from c");
    for (const char *op : {"open all rows", "typed from all rows"}) {
        QCborMap args{{QStringLiteral("provider"), QStringLiteral("pTmp")},
                      {QStringLiteral("text"), endless}};
        // One row is asked for, but typing from all rows must still read every row, so the first
        // column is null in each one.
        if (qstrcmp(op, "typed from all rows") == 0) {
            args.insert(QStringLiteral("packetRows"), 1);
            args.insert(QStringLiteral("typesFromAllRows"), true);
            args[QStringLiteral("text")] =
                QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c) "
                               "select null as N, zeroblob(4000000) as B from c");
        }
        // Both reads must be refused as too large, and the server must keep running.
        expectRefused(m_wire.request(QStringLiteral("open"), args), op, "结果集太大");
        ASSERT_TRUE(s_server->isRunning());
    }
    // Before any login the registry provider takes no command text at all.
    Wire anonymous;
    // A connection that is not even bound; dspAccounts refuses any text from it with the
    // login-first message.
    ASSERT_TRUE(anonymous.connect(*s_server) && anonymous.hello(QStringLiteral("datas")).ok);
    expectRefused(anonymous.open(QStringLiteral("dspAccounts"), endless), "endless rows before login",
                  "请先登录");
    ASSERT_TRUE(s_server->isRunning());
    // In packets the endless rows come as asked.
    const Answer first = m_wire.open(QStringLiteral("pTmp"), endless, 2);
    ASSERT_TRUE(first.ok) << first;
    EXPECT_EQ(first.result.toMap().value(QStringLiteral("rows")).toList().size(), 2);
    EXPECT_FALSE(first.result.toMap().value(QStringLiteral("eof")).toBool());
    // A write must first read open cursors to their end: this one has none, so the write is
    // refused with the reason, the cursor is dropped and the next write goes through.
    expectRefused(m_wire.call(QStringLiteral("NextBillNo"), {QStringLiteral("RUNAWAY")}),
                  "write behind an endless cursor", "结果集太大");
    // The refused write dropped the cursor, so the same write now succeeds.
    EXPECT_TRUE(m_wire.call(QStringLiteral("NextBillNo"), {QStringLiteral("RUNAWAY")}).ok);
    expectHealthy("runaway queries");
}

// The Jet functions the server adds to SQLite, called with arguments at and beyond their ends:
// each call is answered (a value or an error), none takes the server down.
TEST_F(RobustnessTest, FunctionsAtTheirLimitsAreAnswered)
{
    // Each expression is run as "select ... as V" on pTmp, with lengths, counts, dates and codes
    // at and beyond their ranges.
    const char *calls[] = {
        "space(-1)",
        "space(1e12)",
        "space(null)",
        "mid('abc', -5, 9000000000000000000)",
        "mid('abc', 9e18)",
        "mid('abc', 0)",
        "jet_left('abc', -1)",
        "jet_right('abc', 9e18)",
        "jet_instr(-9e18, 'a', 'b')",
        "jet_instr(1, 'a', '', 99)",
        "chr(-1)",
        "chr(1e9)",
        "chr(55296)",
        "dateadd('d', 9e18, '2009-01-01')",
        "dateadd('yyyy', -1e9, '2009-01-01')",
        "dateadd('x', 1, '2009-01-01')",
        "dateserial(1e9, 1e9, 1e9)",
        "dateserial(-1e9, -1e9, -1e9)",
        "datediff('s', '0001-01-01', '9999-12-31')",
        "datediff('q', 'x', 'y', 99)",
        "cint(1e300)",
        "cint(40000)",
        "clng('x')",
        "ccur(1e308)",
        "cdbl('1e400')",
        "val('1e999')",
        "int(-9.3e18)",
        "fix(1e300)",
        "sgn('x')",
        "sqr(-1)",
        "jet_format(1e308, '0.00')",
        "jet_format('2009-02-30', 'yyyy-mm-dd')",
        "jet_format(1, '"
        "0000000000000000000000000000000000000000000000000000000000000000"
        "')",
        "weekday('x', 99)",
        "datepart('q', 'x')",
        "cdate('2009-02-30')",
        "cvdate(1e300)",
        "datevalue('')",
        "isdate(x'00ff')",
        "isnumeric(x'00')",
        "ucase(x'ff')",
        "len(zeroblob(10))",
        "nz(null, null)",
        "cbool('maybe')",
        "zeroblob(2000000000)",
        "replace(space(1000000), ' ', space(1000000))",
        "jet_concat(space(1000000), space(1000000), space(1000000))",
    };
    // Each call must be answered, with a value or a non-empty error, and the server must still run
    // before the next call.
    for (const char *c : calls) {
        const Answer a =
            m_wire.open(QStringLiteral("pTmp"), QStringLiteral("select %1 as V").arg(QLatin1String(c)));
        EXPECT_FALSE(a.closed) << c;
        if (!a.ok) {
            EXPECT_FALSE(a.error.isEmpty()) << c;
        }
        ASSERT_TRUE(s_server->isRunning()) << c;
    }
    expectHealthy("functions at their limits");
}
