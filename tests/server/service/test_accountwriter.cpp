// The shared writer of an account set: writes queued behind one another share a transaction,
// and each keeps its own all-or-nothing outcome.
#include "server/service/accountwriter.h"
#include "server/service/servertransaction.h"
#include "server/storage/connection.h"

#include <QTemporaryDir>
#include <QThread>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

using zq::service::AccountWriter;
using zq::storage::Connection;
using zq::storage::StorageError;

namespace
{

class AccountWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("ZqData.db"));
        Connection c(m_path, true);
        c.execScript(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, Who TEXT NOT NULL)"));
        m_writer = AccountWriter::forFile(m_path, {});
    }

    // The IDs in T, in order, read on a connection of its own.
    std::vector<qint64> ids() const
    {
        Connection c(m_path);
        std::vector<qint64> out;
        auto st = c.prepare(QStringLiteral("SELECT ID FROM T ORDER BY ID"));
        while (st.step())
            out.push_back(st.integer(0));
        return out;
    }

    // Holds the writer with a first job until release is set, while the jobs queue behind it.
    struct Blocker {
        std::promise<void> entered, release;
    };

    void awaitWaiting(int n) const
    {
        while (m_writer->waiting() < n)
            QThread::usleep(200);
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::shared_ptr<AccountWriter> m_writer;
};

TEST_F(AccountWriterTest, OneWriterPerFileWhileHeld)
{
    EXPECT_EQ(m_writer, AccountWriter::forFile(m_path, {}));
    QTemporaryDir other;
    const QString otherPath = other.filePath(QStringLiteral("ZqData.db"));
    Connection(otherPath, true).execScript(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY)"));
    EXPECT_NE(m_writer, AccountWriter::forFile(otherPath, {}));
    EXPECT_THROW(AccountWriter::forFile(m_dir.filePath(QStringLiteral("missing.db")), {}), StorageError);
}

// Queued writes run in one transaction; a failing one is undone alone and throws in its own
// caller; a write whose statement ends the whole transaction runs alone when declared so, and
// when not declared, the writes it took with it fail rather than being reported done.
TEST_F(AccountWriterTest, QueuedWritesShareACommitEachKeepsItsOutcome)
{
    struct Case {
        const char *name;
        // Per queued job: the statement it runs, whether it is declared alone, and whether it
        // is to fail.
        struct Job {
            const char *sql;
            bool alone;
            bool fails;
        };
        std::vector<Job> jobs;
        std::vector<qint64> idsAfter; // besides the blocker's 1
        qint64 transactions;          // besides the blocker's
    };
    const std::vector<Case> cases = {
        {"all succeed in one transaction",
         {{"INSERT INTO T VALUES (10, 'a')", false, false},
          {"INSERT INTO T VALUES (11, 'b')", false, false},
          {"INSERT INTO T VALUES (12, 'c')", false, false}},
         {10, 11, 12},
         1},
        {"a duplicate fails alone, the others commit",
         {{"INSERT INTO T VALUES (20, 'a')", false, false},
          {"INSERT INTO T VALUES (1, 'dup')", false, true},
          {"INSERT INTO T VALUES (21, 'c')", false, false}},
         {20, 21},
         1},
        {"a write that throws after writing leaves nothing",
         {{"INSERT INTO T VALUES (30, 'a')", false, false},
          {"INSERT INTO T VALUES (31, 'throws')", false, true},
          {"INSERT INTO T VALUES (32, 'c')", false, false}},
         {30, 32},
         1},
        {"a declared transaction-ender runs alone",
         {{"INSERT INTO T VALUES (40, 'a')", false, false},
          {"INSERT OR ROLLBACK INTO T VALUES (1, 'dup')", true, true},
          {"INSERT INTO T VALUES (41, 'c')", false, false}},
         {40, 41},
         3},
        {"an undeclared transaction-ender fails the writes it undid, the rest run after",
         {{"INSERT INTO T VALUES (50, 'a')", false, true},
          {"INSERT OR ROLLBACK INTO T VALUES (1, 'dup')", false, true},
          {"INSERT INTO T VALUES (51, 'c')", false, false}},
         {51},
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Connection(m_path).execScript(QStringLiteral("DELETE FROM T; INSERT INTO T VALUES (1, 'first');"));
        const qint64 before = m_writer->transactions();
        Blocker blocker;
        std::thread first([&] {
            m_writer->run([&](Connection &) {
                blocker.entered.set_value();
                blocker.release.get_future().wait();
            });
        });
        blocker.entered.get_future().wait();
        std::vector<std::thread> threads;
        std::vector<int> failed(c.jobs.size(), -1);
        for (std::size_t i = 0; i < c.jobs.size(); ++i) {
            threads.emplace_back([&, i] {
                const auto &job = c.jobs[i];
                try {
                    m_writer->run(
                        [&](Connection &conn) {
                            conn.exec(QString::fromLatin1(job.sql));
                            if (QString::fromLatin1(job.sql).contains(QStringLiteral("throws")))
                                throw std::runtime_error("after writing");
                        },
                        job.alone);
                    failed[i] = 0;
                } catch (const std::exception &) {
                    failed[i] = 1;
                }
            });
            awaitWaiting(int(i) + 2); // in line in this order
        }
        blocker.release.set_value();
        first.join();
        for (auto &t : threads)
            t.join();
        for (std::size_t i = 0; i < c.jobs.size(); ++i)
            EXPECT_EQ(failed[i], c.jobs[i].fails ? 1 : 0) << "job " << i;
        std::vector<qint64> expected{1};
        expected.insert(expected.end(), c.idsAfter.begin(), c.idsAfter.end());
        EXPECT_EQ(ids(), expected);
        EXPECT_EQ(m_writer->transactions() - before, 1 + c.transactions);
        EXPECT_EQ(m_writer->waiting(), 0);
    }
}

// Sessions' writes from many threads: every one that returned is there, each exactly once.
TEST_F(AccountWriterTest, ManyThreadsEveryReturnedWriteIsCommitted)
{
    constexpr int kThreads = 16, kEach = 50;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const qint64 id = 1000 + t * kEach + i;
                try {
                    m_writer->run([&](Connection &conn) {
                        zq::service::ServerTransaction tx(conn, true); // as the session's handlers do
                        conn.exec(QStringLiteral("INSERT INTO T VALUES (?, 'x')"), {id});
                        tx.commit();
                    });
                } catch (const std::exception &) {
                    ++failures;
                }
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(ids().size(), std::size_t(kThreads * kEach));
    EXPECT_LE(m_writer->transactions(), kThreads * kEach);
}

} // namespace
