// A statement step of a batch may say how many rows it must change: an update conditional on
// what the client loaded that finds nothing refuses the whole batch, and nothing of it stays.
#include "platform/remote/remoteconnection.h"
#include "server/service/datafolder.h"
#include "server/storage/connection.h"
#include "support/demoserversuite.h"
#include "support/login.h"
#include "support/serverfixture.h"
#include "wire/protocol.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

using zq::remote::RemoteConnection;
using zq::wire::BatchStep;
using zq::wire::ErrorCode;
using zq::wire::RemoteError;

namespace
{

// Derives from the demo server suite with itself as the template argument; the static s_server
// that client() and the tests connect to comes from that base.
class BatchExpectTest : public zq::test::DemoServerSuite<BatchExpectTest>
{
protected:
    // Opens a new connection to the shared server, binds it to an account set and logs in as SYS
    // with an empty password. A failed bind is only an EXPECT, because gtest's ASSERT cannot be
    // used in a function that returns a value, so the test goes on and fails later.
    static std::unique_ptr<RemoteConnection> client()
    {
        auto c = std::make_unique<RemoteConnection>();
        c->connectTo(s_server->host(), s_server->port(), QStringLiteral("datas"));
        EXPECT_EQ(zq::test::bindAccount(*c), 0);
        c->call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
        return c;
    }

    // Builds one step on provider pTmp. An expectRows of -1 leaves the changed-row count
    // unchecked. The message and code are what the step asks to be refused with when the count
    // differs.
    static BatchStep statement(const QString &text, const QVariantList &params, int expectRows = -1,
                               const QString &message = {}, ErrorCode code = ErrorCode::GuardRefused)
    {
        BatchStep s;
        s.provider = QStringLiteral("pTmp");
        s.commandText = text;
        s.params = params;
        s.expectRows = expectRows;
        s.guardMessage = message;
        s.guardCode = code;
        return s;
    }

    // Gives the first column of the first row, or an invalid QVariant when the query returns no
    // rows. That invalid value's toInt() is 0, so a missing row reads as a count of zero.
    static QVariant scalar(RemoteConnection &c, const QString &sql)
    {
        const zq::wire::DataPacket p = c.open(QStringLiteral("pTmp"), sql);
        return p.rows.isEmpty() ? QVariant() : p.rows.first().first();
    }
};

} // namespace

// Each case: the rows a conditional update finds, the rows it expects, and how the batch ends.
TEST_F(BatchExpectTest, ExpectedRowCountDecidesTheBatch)
{
    auto c = client();
    struct Case {
        const char *name;
        int storedFlag;  // uFlag of the document before the batch
        int loadedFlag;  // what the client believes it is
        int expectRows;  // -1: any
        QString message; // empty: the server's default text
        ErrorCode code;  // as the step asks
        bool refused;
        ErrorCode refusedWith;
    };
    // The refusal text most cases ask for. An empty message instead leaves the server's own
    // default text, which is checked further down.
    const QString stale = QStringLiteral("单据已被其他用户修改，请重新打开");
    // Worked case "another user raised it": stored 1, loaded 0. The update's "uFlag = 0" finds no
    // row, expectRows is 1, so the batch is refused with Conflict. In "expecting none and finding
    // one", stored and loaded are both 0: the update changes one row where none was expected, so
    // it is refused too.
    const Case cases[] = {
        {"loaded level still stored", 0, 0, 1, stale, ErrorCode::Conflict, false, ErrorCode::Failed},
        {"another user raised it", 1, 0, 1, stale, ErrorCode::Conflict, true, ErrorCode::Conflict},
        {"default code reads as conflict", 1, 0, 1, {}, ErrorCode::GuardRefused, true, ErrorCode::Conflict},
        {"a code of the step's own", 1, 0, 1, stale, ErrorCode::InvalidValue, true, ErrorCode::InvalidValue},
        {"no expectation, no refusal", 1, 0, -1, {}, ErrorCode::GuardRefused, false, ErrorCode::Failed},
        {"expecting none and finding one", 0, 0, 0, stale, ErrorCode::Conflict, true, ErrorCode::Conflict},
    };
    for (const Case &k : cases) {
        // Each case starts from the same rows, whatever the previous case left behind; the insert
        // then sets the stored level for this case.
        c->execute(QStringLiteral("pTmp"), QStringLiteral("delete from CGDDZB where ID = 990001"));
        c->execute(QStringLiteral("pTmp"), QStringLiteral("delete from DQ where ID = 9901"));
        c->execute(QStringLiteral("pTmp"),
                   QStringLiteral("insert into CGDDZB (ID, DJBH, uFlag) values (990001, 'CD2099010001', ?)"),
                   {k.storedFlag});
        bool threw = false;
        // Only read when the batch was refused; a batch that goes through leaves it at Failed,
        // unused.
        ErrorCode code = ErrorCode::Failed;
        QString message;
        try {
            // A write before the conditional step: it must not stay when the batch is refused.
            c->applyBatch(
                {statement(QStringLiteral("insert into DQ (ID, MC) values (9901, '批前')"), {}),
                 statement(QStringLiteral("update CGDDZB set uFlag = ? where ID = ? and uFlag = ?"),
                           {k.loadedFlag + 1, 990001, k.loadedFlag}, k.expectRows, k.message, k.code)});
        } catch (const RemoteError &e) {
            threw = true;
            code = e.code();
            message = e.message();
        }
        // The server's message is printed beside the case name, so an unexpected refusal shows why
        // it happened.
        EXPECT_EQ(threw, k.refused) << k.name << ": " << message.toStdString();
        const int dq = scalar(*c, QStringLiteral("select count(*) from DQ where ID = 9901")).toInt();
        if (k.refused) {
            EXPECT_EQ(code, k.refusedWith) << k.name;
            // A step with no message of its own must come back with the server's default sentence,
            // not an empty one.
            EXPECT_EQ(message,
                      k.message.isEmpty() ? QStringLiteral("数据已被其他用户修改，操作未完成") : k.message)
                << k.name;
            // The DQ insert ran before the refused step, so a zero count shows the earlier write
            // was undone with the batch.
            EXPECT_EQ(dq, 0) << k.name;
            // In "expecting none and finding one", the update did set uFlag from 0 to 1 before the
            // refusal. Reading 0 back shows the refused step itself was undone as well, not only
            // the insert before it.
            EXPECT_EQ(scalar(*c, QStringLiteral("select uFlag from CGDDZB where ID = 990001")).toInt(),
                      k.storedFlag)
                << k.name;
        } else {
            // An accepted batch keeps its first step's insert.
            EXPECT_EQ(dq, 1) << k.name;
        }
    }
    // Removes this test's rows so the shared demo data is left as it was found.
    c->execute(QStringLiteral("pTmp"), QStringLiteral("delete from CGDDZB where ID = 990001"));
    c->execute(QStringLiteral("pTmp"), QStringLiteral("delete from DQ where ID = 9901"));
}

// Eight sessions raise one document from the level they all loaded at the same moment: exactly
// one succeeds, every other is refused as a conflict, and the level went up once.
TEST_F(BatchExpectTest, RacingConditionalUpdatesLetExactlyOneThrough)
{
    auto setup = client();
    for (int round = 0; round < 3; ++round) {
        // Each round resets the document to level 0 and clears the winners' ID range. The race is
        // run three times so that a win by chance does not pass.
        setup->execute(QStringLiteral("pTmp"), QStringLiteral("delete from CGDDZB where ID = 990002"));
        setup->execute(QStringLiteral("pTmp"),
                       QStringLiteral("delete from DQ where ID between 9910 and 9919"));
        setup->execute(
            QStringLiteral("pTmp"),
            QStringLiteral("insert into CGDDZB (ID, DJBH, uFlag) values (990002, 'CD2099010002', 0)"));
        std::atomic<int> passed{0}, conflicts{0}, others{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) {
            // Each thread opens a session of its own through client(), so the eight updates come
            // from eight separate sessions.
            threads.emplace_back([&, i] {
                auto c = client();
                try {
                    // Only the session whose update finds uFlag still at 0 changes one row. Every
                    // later one finds none, against an expectation of 1, and its batch is refused
                    // together with its DQ insert.
                    c->applyBatch(
                        {statement(
                             QStringLiteral("update CGDDZB set uFlag = 1 where ID = 990002 and uFlag = 0"),
                             {}, 1),
                         statement(QStringLiteral("insert into DQ (ID, MC) values (?, '赢家')"),
                                   {9910 + i})});
                    ++passed;
                } catch (const RemoteError &e) {
                    (e.code() == ErrorCode::Conflict ? conflicts : others)++;
                }
            });
        }
        for (std::thread &t : threads)
            t.join();
        EXPECT_EQ(passed.load(), 1) << "round " << round;
        EXPECT_EQ(conflicts.load(), 7) << "round " << round;
        EXPECT_EQ(others.load(), 0) << "round " << round;
        // Exactly one DQ row in the range shows that only the winner's second step stayed.
        EXPECT_EQ(
            scalar(*setup, QStringLiteral("select count(*) from DQ where ID between 9910 and 9919")).toInt(),
            1);
    }
    setup->execute(QStringLiteral("pTmp"), QStringLiteral("delete from CGDDZB where ID = 990002"));
    setup->execute(QStringLiteral("pTmp"), QStringLiteral("delete from DQ where ID between 9910 and 9919"));
}

// An account set made by an older program, without the ledger's covering index: the first
// session to open it adds the index, and the stock query reads it alone.
TEST(AccountIndexes, AnOlderAccountSetGetsTheMissingIndexesWhenOpened)
{
    QTemporaryDir dir;
    {
        // The inner scope closes the connection and the folder before the server opens the same
        // file.
        zq::service::DataFolder folder(dir.path());
        folder.ensureDemoAccount();
        zq::storage::Connection conn(folder.accountDbPath(QStringLiteral("001")));
        // Dropping both indexes turns the demo account set into one without them, as an older
        // program would have made it.
        conn.exec(QStringLiteral("DROP INDEX ix_Inv_Itemlist_HPID_CKID_RQ_Flag_SL"));
        conn.exec(QStringLiteral("DROP INDEX ix_Inv_Itemlist_DJBH"));
    }
    zq::test::TestServer server;
    ASSERT_TRUE(server.start({}, dir.path())) << server.error().toStdString();
    RemoteConnection c;
    c.connectTo(server.host(), server.port(), QStringLiteral("datas"));
    ASSERT_EQ(zq::test::bindAccount(c), 0);
    c.call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
    // Each row of EXPLAIN QUERY PLAN has its detail text in the last column; the rows are joined
    // and searched for the index name.
    QStringList plan;
    for (const auto &r :
         c.open(QStringLiteral("pTmp"),
                QStringLiteral("EXPLAIN QUERY PLAN select sum(Flag * SL) from Inv_Itemlist where "
                               "HPID = 1 and CKID = 1 and RQ <= '2099-01-01'"))
             .rows)
        plan << r.last().toString();
    // "COVERING INDEX" means the sum is answered from the index alone, without reading the table
    // rows.
    EXPECT_TRUE(plan.join(QLatin1Char(' '))
                    .contains(QStringLiteral("COVERING INDEX ix_Inv_Itemlist_HPID_CKID_RQ_Flag_SL")))
        << plan.join(QLatin1Char(' ')).toStdString();
    // The server is stopped before the file is opened directly, to show the indexes were written
    // to the file.
    server.stop();
    zq::storage::Connection conn(zq::service::DataFolder(dir.path()).accountDbPath(QStringLiteral("001")));
    // Each index must appear exactly once in sqlite_master.
    for (const char *name : {"ix_Inv_Itemlist_HPID_CKID_RQ_Flag_SL", "ix_Inv_Itemlist_DJBH"})
        EXPECT_EQ(conn.scalar(QStringLiteral(
                                  "select count(*) from sqlite_master where type = 'index' and name = ?"),
                              {QString::fromLatin1(name)})
                      .toInt(),
                  1)
            << name;
}
