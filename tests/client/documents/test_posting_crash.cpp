// The server dies in the middle of a stream of audits: after a restart every document is
// posted exactly (audited, all its ledger rows, the stock table with them) or not at all.
#include "client/documents/documentstore.h"
#include "platform/remote/remoteconnection.h"
#include "schema/documentkinds.h"
#include "support/serverfixture.h"
#include "wire/remoteerror.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using zq::remote::RemoteConnection;

namespace
{

// Seeds 400 draft purchase receipts of three lines each and audits them one by one on a separate
// thread. The server process is killed once a quarter of the audits have gone through or the
// stream has broken, then restarted on the same data directory. Every master must then be either
// at uFlag 1 with its three ledger rows or at 0 with none. The audited count may exceed what the
// client saw succeed by at most one, HPKC's JCS minus QCS must equal the ledger sum for both
// items, and the next draft must audit normally.
std::unique_ptr<RemoteConnection> sysSession(const zq::test::TestServer &server)
{
    auto c = std::make_unique<RemoteConnection>();
    c->connectTo(server.host(), server.port(), QStringLiteral("datas"));
    c->call(QStringLiteral("ConnectAct"), {QString(), QStringLiteral("001"), QString(), QString()});
    c->call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
    return c;
}

// Returns a null QVariant on an empty result.
QVariant value(RemoteConnection &c, const QString &sql, const QVariantList &params = {})
{
    const auto rows = c.open(QStringLiteral("pTmp"), sql, params).rows;
    return rows.isEmpty() ? QVariant() : rows.first().first();
}

} // namespace

TEST(PostingCrash, KilledServerLeavesEveryDocumentPostedExactlyOrNotAtAll)
{
    zq::test::TestServer server;
    ASSERT_TRUE(server.start({QStringLiteral("--demo")})) << server.error().toStdString();
    const zq::schema::DocumentKind &kind = *zq::schema::findDocumentKind(QStringLiteral("CGSH"));
    constexpr int kDocs = 400;
    constexpr qint64 kFirstId = 9950001;
    {
        auto c = sysSession(server);
        c->execute(QStringLiteral("pTmp"),
                   QStringLiteral("insert into HP (ID, BH, PM) values (995001, 'K995001', "
                                  "'甲'), (995002, 'K995002', '乙')"));
        for (int i = 0; i < kDocs; ++i) {
            const qint64 id = kFirstId + i;
            // Document i has number CS2099 followed by 600000 + i + 1, e.g. CS2099600001 for i 0;
            // the stream and the final audit rebuild it the same way.
            const QString no = QStringLiteral("CS2099%1").arg(600000 + i + 1);
            c->execute(QStringLiteral("pTmp"),
                       QStringLiteral("insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, uFlag) values (?, ?, "
                                      "'2099-06-01', 1, ?, 0)"),
                       {id, no, 1 + i % 3});
            for (int h = 1; h <= 3; ++h)
                c->execute(QStringLiteral("pTmp"),
                           QStringLiteral("insert into CGSH (ZBID, HH, RQ, HPID, SL, DJ, DJBH) values (?, ?, "
                                          "'2099-06-01', ?, ?, 2, ?)"),
                           {id, h, 995001 + h % 2, h + i % 5, no});
        }
    }

    // A stream of audits on a thread of its own, killed after a good part of it went through.
    std::atomic<int> audited{0};
    std::atomic<bool> broke{false};
    std::thread stream([&] {
        auto c = sysSession(server);
        for (int i = 0; i < kDocs; ++i) {
            try {
                zq::documents::auditDocument(*c, kind, kFirstId + i,
                                             QStringLiteral("CS2099%1").arg(600000 + i + 1), 0, 1);
                ++audited;
            } catch (const zq::wire::RemoteError &) {
                broke = true;
                return;
            }
        }
    });
    // Polls every 200 microseconds until 100 audits have succeeded or the stream has reported an
    // error.
    while (audited.load() < kDocs / 4 && !broke.load())
        QThread::usleep(200);
    server.process().kill();
    server.process().waitForFinished(10000);
    // Joined only after the kill, so the stream's next call fails and sets broke.
    stream.join();
    EXPECT_TRUE(broke.load()) << "the stream ended before the server died";
    EXPECT_LT(audited.load(), kDocs);

    const QString dataDir = server.dataDir();
    ASSERT_TRUE(server.start({}, dataDir)) << server.error().toStdString();
    auto c = sysSession(server);
    int posted = 0;
    const auto masters =
        c->open(QStringLiteral("pTmp"),
                QStringLiteral("select M.ID, M.DJBH, M.uFlag, (select count(*) from Inv_Itemlist L "
                               "where L.DJBH = M.DJBH) from CGSHZB M where M.ID between ? and ?"),
                {kFirstId, kFirstId + kDocs - 1})
            .rows;
    ASSERT_EQ(masters.size(), kDocs);
    for (const auto &m : masters) {
        const int flag = m.at(2).toInt();
        const int rows = m.at(3).toInt();
        // A half-posted master, audited without its rows or with only some of them, fails here.
        EXPECT_TRUE((flag == 1 && rows == 3) || (flag == 0 && rows == 0))
            << m.at(1).toString().toStdString() << ": uFlag " << flag << ", " << rows << " ledger rows";
        posted += flag;
    }
    // Every audit the client saw succeed is there (the crash may have taken one more with it).
    EXPECT_GE(posted, audited.load());
    EXPECT_LE(posted, audited.load() + 1);
    // The stock table holds exactly what the ledger says for the items of the run.
    const auto stock =
        c->open(QStringLiteral("pTmp"),
                QStringLiteral("select K.HPID, K.CKID, K.JCS - K.QCS, (select sum(L.Flag * L.SL) from "
                               "Inv_Itemlist L where L.HPID = K.HPID and L.CKID = K.CKID) from HPKC K "
                               "where K.HPID in (995001, 995002)"))
            .rows;
    EXPECT_FALSE(stock.isEmpty());
    for (const auto &r : stock)
        EXPECT_DOUBLE_EQ(r.at(2).toDouble(), r.at(3).toDouble())
            << "item " << r.at(0).toLongLong() << " store " << r.at(1).toLongLong();
    // And the documents the crash cut off audit normally now.
    const qint64 nextId = kFirstId + posted;
    EXPECT_EQ(zq::documents::auditDocument(*c, kind, nextId,
                                           QStringLiteral("CS2099%1").arg(600000 + posted + 1), 0, 1),
              1);
    EXPECT_EQ(value(*c, QStringLiteral("select count(*) from Inv_Itemlist where DJBH = ?"),
                    {QStringLiteral("CS2099%1").arg(600000 + posted + 1)})
                  .toInt(),
              3);
}
