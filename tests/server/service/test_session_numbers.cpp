// Document numbers and row IDs: the numbering rule and uniqueness across sessions.
#include "test_session_fixture.h"

#include <QSet>
#include <mutex>
#include <thread>

namespace zq::test
{
namespace
{

using NumberTest = SessionFixture;

qint64 nextBillNo(service::Session &s, const QString &key)
{
    return s.call(Module::Main, QStringLiteral("NextBillNo"), {key}).toLongLong();
}

TEST_F(NumberTest, BillNumbersFollowTheCounterTable)
{
    auto s = loggedIn();
    // The first number of a key is 1, and MaxBillNo then holds 2, the next number to hand out.
    EXPECT_EQ(nextBillNo(*s, QStringLiteral("CGSH200605")), 1);
    EXPECT_EQ(
        db()->scalar(QStringLiteral("SELECT MaxNo FROM MaxBillNo WHERE TableName = 'CGSH200605'")).toInt(),
        2);
    EXPECT_EQ(nextBillNo(*s, QStringLiteral("CGSH200605")), 2);
    EXPECT_EQ(nextBillNo(*s, QStringLiteral("CGSH200606")), 1); // a new month starts again
    db()->exec(QStringLiteral(
        "INSERT INTO MaxBillNo (TableName, MaxNo) VALUES ('XSKD200901', 0), ('XSKD200902', 57)"));
    // A stored 0 is treated like 1: the call returns 1 and stores 2. A stored 57 returns 57 and
    // stores 58.
    EXPECT_EQ(nextBillNo(*s, QStringLiteral("XSKD200901")), 1); // 0 counts as 1
    EXPECT_EQ(
        db()->scalar(QStringLiteral("SELECT MaxNo FROM MaxBillNo WHERE TableName = 'XSKD200901'")).toInt(),
        2);
    EXPECT_EQ(nextBillNo(*s, QStringLiteral("XSKD200902")), 57);
    EXPECT_EQ(
        db()->scalar(QStringLiteral("SELECT MaxNo FROM MaxBillNo WHERE TableName = 'XSKD200902'")).toInt(),
        58);
    // An empty key is rejected rather than given a counter row.
    EXPECT_THROW(s->call(Module::Main, QStringLiteral("NextBillNo"), {QString()}), wire::RemoteError);
}

TEST_F(NumberTest, IdsAreOneMoreThanTheLargestAboveZero)
{
    auto s = loggedIn();
    auto next = [&](const QString &table, const QString &column) {
        return s->call(Module::Main, QStringLiteral("NextId"), {table, column}).toLongLong();
    };
    // NextId takes the largest value above zero plus one. Here the -5 is ignored and 40 gives 41,
    // with table and column names matched without regard to case.
    EXPECT_EQ(next(QStringLiteral("KH"), QStringLiteral("ID")), 1);
    db()->exec(QStringLiteral("INSERT INTO KH (ID, BH, MC) VALUES (-5, 'a', 'a'), (40, 'b', 'b')"));
    EXPECT_EQ(next(QStringLiteral("kh"), QStringLiteral("id")), 41);
    // A reserved value is not handed out again although nobody inserted it yet.
    EXPECT_EQ(next(QStringLiteral("KH"), QStringLiteral("ID")), 42);
    db()->exec(QStringLiteral("INSERT INTO KH (ID, BH, MC) VALUES (100, 'c', 'c')"));
    // A larger value inserted directly still wins over the reserved ones: 100 gives 101.
    EXPECT_EQ(next(QStringLiteral("KH"), QStringLiteral("ID")), 101);
    // Texts that are not plain known names, and unknown tables or columns, are all refused. The
    // count of 3 afterwards shows that no such text ran.
    for (const auto &bad : {std::pair{"KH; drop table KH", "ID"}, std::pair{"KH", "ID) from KH --"},
                            std::pair{"NoTable", "ID"}, std::pair{"KH", "Nope"}})
        EXPECT_THROW(next(QString::fromUtf8(bad.first), QString::fromUtf8(bad.second)), wire::RemoteError);
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT count(*) FROM KH")).toInt(), 3);
}

// Several sessions (as several clients would) draw numbers at the same time.
TEST_F(NumberTest, ConcurrentSessionsNeverShareANumber)
{
    constexpr int kThreads = 6;
    // 6 sessions draw 25 numbers each, 150 in all from one bill key and one ID column.
    constexpr int kEach = 25;
    std::vector<std::unique_ptr<service::Session>> sessions;
    for (int i = 0; i < kThreads; ++i)
        sessions.push_back(loggedIn());
    std::mutex m;
    QList<qint64> bills, ids;
    QStringList failures;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                try {
                    // A refusal is collected instead of failing inside the thread, so the main
                    // thread can report every message after the join.
                    const qint64 b = nextBillNo(*sessions[t], QStringLiteral("CGSH202001"));
                    const qint64 id = sessions[t]
                                          ->call(Module::Main, QStringLiteral("NextId"),
                                                 {QStringLiteral("CGSHZB"), QStringLiteral("ID")})
                                          .toLongLong();
                    std::lock_guard lock(m);
                    bills << b;
                    ids << id;
                } catch (const wire::RemoteError &e) {
                    std::lock_guard lock(m);
                    failures << e.message();
                }
            }
        });
    }
    for (auto &th : threads)
        th.join();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("; ")).toStdString();
    // A set of 150 shows that no number went to two callers.
    EXPECT_EQ(QSet<qint64>(bills.begin(), bills.end()).size(), kThreads * kEach);
    EXPECT_EQ(QSet<qint64>(ids.begin(), ids.end()).size(), kThreads * kEach);
    // With 150 distinct values, first 1 and last 150, the bill numbers are exactly 1 to 150 with
    // no gap.
    std::sort(bills.begin(), bills.end());
    EXPECT_EQ(bills.first(), 1);
    EXPECT_EQ(bills.last(), kThreads * kEach);
}

} // namespace
} // namespace zq::test
