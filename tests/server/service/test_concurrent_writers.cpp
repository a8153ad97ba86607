// Many client sessions writing to one account set at the same moment: every call succeeds
// (none is told the database is locked), numbers stay unique and gapless, and every batch is
// kept whole and read back at once.
#include "platform/remote/remoteconnection.h"
#include "support/login.h"
#include "support/serverfixture.h"

#include <QSet>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using zq::remote::RemoteConnection;
using zq::wire::RemoteError;

namespace
{

TEST(ConcurrentWritersTest, ManySessionsWriteAtOnceWithoutRefusals)
{
    zq::test::TestServer server;
    // The demo option gives account set 001 that every session binds to.
    ASSERT_TRUE(server.start({QStringLiteral("--demo")})) << qPrintable(server.error());

    // 24 sessions of 12 rounds make 288 bill numbers; at 10 rows each, 2880 rows.
    constexpr int kSessions = 24;
    constexpr int kRounds = 12;
    constexpr int kRowsPerBatch = 10;
    std::mutex lock;
    QList<qint64> numbers;
    QStringList failures;
    std::vector<std::thread> sessions;
    // A barrier: no session writes until all 24 have logged in, so the writes overlap as much as
    // they can.
    std::atomic<int> ready{0};
    for (int s = 0; s < kSessions; ++s) {
        sessions.emplace_back([&, s] {
            RemoteConnection conn;
            try {
                conn.connectTo(server.host(), server.port(), QStringLiteral("datas"));
                conn.call(QStringLiteral("ConnectAct"),
                          {QString(), QStringLiteral("001"), QString(), QString()});
                conn.call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
                ++ready;
                while (ready.load() < kSessions)
                    std::this_thread::yield();
                for (int r = 0; r < kRounds; ++r) {
                    // Every session draws numbers from one key, so concurrent draws must never
                    // hand out the same number.
                    const qint64 no =
                        conn.call(QStringLiteral("NextBillNo"), {QStringLiteral("XSKD209901")}).toLongLong();
                    QList<zq::wire::BatchStep> steps;
                    for (int k = 0; k < kRowsPerBatch; ++k) {
                        // Example: session 1, round 2, row 3 gives 100000 + (12 + 2) × 10 + 3 =
                        // 100143. The ranges never overlap and fill 100000 to 102879.
                        const qint64 id = 100000 + (qint64(s) * kRounds + r) * kRowsPerBatch + k;
                        steps.append(zq::wire::statementStep(
                            QStringLiteral("pTmp"),
                            QStringLiteral("insert into KH (ID, BH, MC, BZ) values (?, ?, ?, ?)"),
                            {id, QStringLiteral("B%1").arg(id), QStringLiteral("客户%1-%2").arg(no).arg(k),
                             QString(40, QChar(u'备'))}));
                    }
                    conn.applyBatch(steps);
                    // Read on the same session right after the batch returns, so a batch not yet
                    // visible counts as a failure.
                    const zq::wire::DataPacket back =
                        conn.open(QStringLiteral("pTmp"), QStringLiteral("select ID from KH where MC like ?"),
                                  {QStringLiteral("客户%1-%").arg(no)});
                    conn.close(QStringLiteral("pTmp"));
                    // numbers and failures are shared by all sessions; the mutex guards both.
                    std::lock_guard<std::mutex> g(lock);
                    numbers << no;
                    if (back.rows.size() != kRowsPerBatch)
                        failures << QStringLiteral("bill %1 read back %2 rows").arg(no).arg(back.rows.size());
                }
            } catch (const RemoteError &e) {
                // Counted on failure too, so a session that fails before the barrier does not
                // leave the others spinning.
                ++ready;
                std::lock_guard<std::mutex> g(lock);
                failures << e.message();
            }
        });
    }
    for (auto &t : sessions)
        t.join();
    EXPECT_TRUE(failures.isEmpty()) << qPrintable(failures.join(QStringLiteral("\n")));

    // Each number handed out once, none skipped.
    ASSERT_EQ(numbers.size(), kSessions * kRounds);
    // After sorting, the i-th number must be i + 1: 1 through 288, none repeated or skipped.
    std::sort(numbers.begin(), numbers.end());
    for (int i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers.at(i), i + 1);

    RemoteConnection check;
    check.connectTo(server.host(), server.port(), QStringLiteral("datas"));
    // A separate session counts the rows, after every writer has finished.
    ASSERT_EQ(zq::test::bindAndLogin(check), 0);
    const zq::wire::DataPacket count =
        check.open(QStringLiteral("pTmp"), QStringLiteral("select count(*) from KH where ID >= 100000"));
    ASSERT_EQ(count.rows.size(), 1);
    // 2880 rows: every batch kept whole, none lost or doubled.
    EXPECT_EQ(count.rows.at(0).at(0).toLongLong(), kSessions * kRounds * kRowsPerBatch);
    check.close(QStringLiteral("pTmp"));
}

} // namespace
