// Writers of one database file queue in arrival order, and the write-ahead log stays short.
#include "server/storage/connection.h"
#include "server/storage/writergate.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using zq::storage::Connection;
using zq::storage::StorageError;
using zq::storage::WriterGate;

namespace
{

// Waits (without a time limit of its own) until the gate has n writers in line.
void awaitWaiting(const WriterGate &gate, int n)
{
    while (gate.waiting() < n)
        QThread::usleep(200);
}

TEST(WriterGateTest, HandsTheGateOnInArrivalOrder)
{
    auto gate = WriterGate::forFile(QStringLiteral("/gate/order.db"));
    EXPECT_EQ(gate, WriterGate::forFile(QStringLiteral("/gate/order.db")));
    EXPECT_NE(gate, WriterGate::forFile(QStringLiteral("/gate/other.db")));
    ASSERT_TRUE(gate->acquire(0));
    EXPECT_TRUE(gate->acquire(0)); // the holder's thread passes again
    gate->release();
    EXPECT_FALSE(gate->hasWaiters());

    std::mutex lock;
    std::vector<int> order;
    std::vector<std::thread> writers;
    constexpr int kWriters = 6;
    for (int i = 0; i < kWriters; ++i) {
        writers.emplace_back([&, i] {
            ASSERT_TRUE(gate->acquire(60000));
            {
                std::lock_guard<std::mutex> g(lock);
                order.push_back(i);
            }
            gate->release();
        });
        awaitWaiting(*gate, i + 1); // writer i is in line before writer i+1 arrives
    }
    EXPECT_TRUE(gate->hasWaiters());
    gate->release();
    for (auto &w : writers)
        w.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(gate->hasWaiters());
    EXPECT_TRUE(gate->acquire(0)); // free again
    gate->release();
}

TEST(WriterGateTest, AWaiterThatGivesUpLeavesTheLine)
{
    auto gate = WriterGate::forFile(QStringLiteral("/gate/timeout.db"));
    ASSERT_TRUE(gate->acquire(0));
    auto late = std::async(std::launch::async, [&] { return gate->acquire(50); });
    EXPECT_FALSE(late.get());
    EXPECT_EQ(gate->waiting(), 0);
    auto next = std::async(std::launch::async, [&] {
        const bool got = gate->acquire(60000);
        if (got)
            gate->release();
        return got;
    });
    awaitWaiting(*gate, 1);
    gate->release();
    EXPECT_TRUE(next.get());
}

class WriterQueueTest : public ::testing::Test
{
protected:
    QString file() const { return m_dir.filePath(QStringLiteral("w.db")); }
    QTemporaryDir m_dir;
};

// Writers on many connections, each with a busy time-out far shorter than the whole run: they
// wait in the gate, not in SQLite's busy handler, and none is refused.
TEST_F(WriterQueueTest, ManyConnectionsWritingAtOnceAllSucceed)
{
    {
        Connection setup(file(), true);
        setup.execScript("CREATE TABLE counter (n integer); INSERT INTO counter VALUES (0); "
                         "CREATE TABLE t (writer integer, n integer, pad text)");
    }
    constexpr int kThreads = 16;
    constexpr int kRounds = 40;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < kThreads; ++w) {
        threads.emplace_back([&, w] {
            try {
                Connection c(file(), false, 5000);
                for (int i = 0; i < kRounds; ++i) {
                    if (i % 2) { // a single write outside a transaction queues too
                        c.exec("UPDATE counter SET n = n + 1");
                        continue;
                    }
                    c.begin(true);
                    const int n = c.scalar("SELECT n FROM counter").toInt();
                    c.exec("INSERT INTO t VALUES (?, ?, randomblob(2000))", {w, n});
                    c.exec("UPDATE counter SET n = ?", {n + 1});
                    c.commit();
                }
            } catch (const StorageError &e) {
                ++failures;
                ADD_FAILURE() << e.what();
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    Connection check(file());
    EXPECT_EQ(check.scalar("SELECT n FROM counter").toInt(), kThreads * kRounds);
    EXPECT_EQ(check.scalar("SELECT count(*) FROM t").toInt(), kThreads * kRounds / 2);
    // Every read-then-write transaction saw the value the one before it left.
    EXPECT_EQ(check.scalar("SELECT count(DISTINCT n) FROM t").toInt(), kThreads * kRounds / 2);
}

// A burst that writes far more than the log may hold leaves a short log behind, also while
// another connection keeps the file open.
TEST_F(WriterQueueTest, TheLogIsEmptiedAfterABurst)
{
    Connection a(file(), true);
    Connection reader(file());
    a.exec("CREATE TABLE big (pad blob)");
    for (int i = 0; i < 6; ++i) {
        a.begin(true);
        for (int k = 0; k < 80; ++k)
            a.exec("INSERT INTO big VALUES (randomblob(100000))"); // 8 MB a transaction
        a.commit();
        EXPECT_EQ(reader.scalar("SELECT count(*) FROM big").toInt(), (i + 1) * 80);
    }
    EXPECT_EQ(a.scalar("SELECT count(*) FROM big").toInt(), 480);
    const qint64 wal = QFileInfo(file() + QStringLiteral("-wal")).size();
    EXPECT_LT(wal, 1024 * 1024) << "the log kept " << wal << " bytes";
    // Nothing is lost by emptying it.
    Connection again(file());
    EXPECT_EQ(again.scalar("SELECT count(*) FROM big").toInt(), 480);
}

// A writer that cannot get in within its busy time-out is told the file is locked, as before.
TEST_F(WriterQueueTest, AWriterThatWaitsTooLongIsToldTheFileIsLocked)
{
    Connection a(file(), true);
    a.exec("CREATE TABLE t (a)");
    a.begin(true);
    auto other = std::async(std::launch::async, [&] {
        Connection b(file(), false, 100);
        try {
            b.begin(true);
            return QStringLiteral("entered");
        } catch (const StorageError &e) {
            return e.message();
        }
    });
    EXPECT_TRUE(other.get().contains(QStringLiteral("locked")));
    a.commit();
    // The gate is free again for others.
    auto later = std::async(std::launch::async, [&] {
        Connection b(file(), false, 100);
        b.exec("INSERT INTO t VALUES (1)");
        return b.scalar("SELECT count(*) FROM t").toInt();
    });
    EXPECT_EQ(later.get(), 1);
}

} // namespace
