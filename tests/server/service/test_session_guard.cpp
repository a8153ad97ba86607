// The statement guard and the shared statement log.
#include "test_session_fixture.h"

#include <QSignalSpy>
#include <thread>

namespace zq::test
{
namespace
{

// Each log entry ends with this separator, and entries run newest first, so one statement appears
// in the log as its text followed by kSep.
const QString kSep = QStringLiteral("\r\n\r\n");

class GuardTest : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // The row is written on a direct connection, which is not logged; m_log is then cleared so
        // that the statements of the login do not show up in any expected text.
        db()->exec(QStringLiteral("INSERT INTO DQ (ID, MC) VALUES (1, 'a')"));
        m_s = loggedIn();
        m_log.clear();
    }
    std::unique_ptr<service::Session> m_s;
};

TEST_F(GuardTest, UpdateWithoutSetIsRefusedAndLogged)
{
    // A case with runs false must appear in the log with the "Not Execute: " prefix. The cases
    // show that the refusal looks only for a SET anywhere in a text that begins with UPDATE,
    // ignoring case, words and literals.
    const struct {
        const char *sql;
        bool runs;
    } cases[] = {
        {"update DQ set MC = 'b' where ID = 1", true},
        {"UPDATE DQ", false},                    // no SET anywhere: refused
        {" UPDATE DQ", true},                    // leading blank: passes the test (and fails in the engine)
        {"update DQ_SETTINGS where 1=0", true},  // "SET" inside a word counts
        {"update DQ where MC = 'settle'", true}, // ... and inside a literal
        {"delete from DQ where ID = 99", true},
    };
    for (const auto &c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        m_log.clear();
        // Errors from the engine for texts that pass the guard but are not valid SQL are swallowed
        // here; only refused cases check the message.
        try {
            m_s->execute(Module::Main, QStringLiteral("pTmp"), sql, {});
        } catch (const wire::RemoteError &e) {
            if (!c.runs) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("操作已取消"))) << e.message().toStdString();
            }
        }
        // Example: "UPDATE DQ" is expected to log as "Not Execute: UPDATE DQ" plus kSep, and the
        // first case logs as its bare text plus kSep.
        const QString expected = (c.runs ? QString() : QStringLiteral("Not Execute: ")) + sql + kSep;
        EXPECT_EQ(m_log.text(), expected) << c.sql;
    }
    // Of all the cases, only the first one changes row 1.
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT MC FROM DQ WHERE ID = 1")).toString(), QStringLiteral("b"));
    // Opens from the report module pass the same guard.
    m_log.clear();
    EXPECT_THROW(m_s->open(Module::Report, QStringLiteral("pBbPub"), QStringLiteral("update x"), {}, -1),
                 wire::RemoteError);
    EXPECT_EQ(m_log.text(), QStringLiteral("Not Execute: update x") + kSep);
}

TEST_F(GuardTest, SystemConnectionIsNotLogged)
{
    // These reads go through the system database, so they leave the log empty. pDq runs on the
    // account database, and its provider text is logged.
    m_s->open(Module::Main, QStringLiteral("dspAccounts"), {}, {}, -1);
    m_s->call(Module::Main, QStringLiteral("GetAccounts"), {});
    EXPECT_TRUE(m_log.text().isEmpty());
    m_s->open(Module::Main, QStringLiteral("pDq"), {}, {}, -1);
    EXPECT_EQ(m_log.text(), QStringLiteral("select * from DQ") + kSep);
}

TEST_F(GuardTest, LogAfter200LongStatementsThroughSessions)
{
    auto other = loggedIn();
    QStringList statements;
    // Each statement has more than 80 characters before its separator, so 200 of them pass
    // kMaxChars. The statements alternate between two sessions and between the main and report
    // modules, which all share one log.
    for (int i = 0; i < 200; ++i) {
        const QString sql = QStringLiteral("update DQ set MC = 'm%1' where ID = 1 or MC = '%2'")
                                .arg(i % 1000)
                                .arg(QString(80, QLatin1Char('a' + i % 26)));
        statements << sql;
        (i % 2 ? *m_s : *other)
            .execute(i % 3 ? Module::Main : Module::Report,
                     i % 3 ? QStringLiteral("pTmp") : QStringLiteral("pBbPub"), sql, {});
    }
    QString expected;
    for (int i = 199; i >= 0; --i)
        expected += statements.at(i) + kSep;
    // The cut may fall inside an entry; the log keeps exactly the first kMaxChars characters of
    // the newest-first text.
    EXPECT_EQ(m_log.text(), expected.left(service::StatementLog::kMaxChars));
    EXPECT_EQ(m_log.text().size(), service::StatementLog::kMaxChars);
}

TEST(StatementLogTest, KeepsTheNewest10240CharactersNewestFirst)
{
    service::StatementLog log;
    QSignalSpy spy(&log, &service::StatementLog::changed);
    QStringList statements;
    for (int i = 0; i < 200; ++i) {
        const QString s = QStringLiteral("select %1 from T where X = '%2'")
                              .arg(i)
                              .arg(QString(100, QLatin1Char('a' + i % 26)));
        statements << s;
        // Every 50th statement (i = 0, 50, 100, 150) is logged as refused and carries the prefix.
        log.append(s, i % 50 == 0);
    }
    // A burst notifies once; the next change after a read notifies again.
    EXPECT_EQ(spy.count(), 1);
    const QString text = log.text();
    EXPECT_EQ(text.size(), service::StatementLog::kMaxChars);
    QString expected;
    // The loop stops once kMaxChars characters are reached, so only the newest entries are built
    // before the cut.
    for (int i = 199; i >= 0 && expected.size() < service::StatementLog::kMaxChars; --i)
        expected += (i % 50 == 0 ? QStringLiteral("Not Execute: ") : QString()) + statements.at(i) + kSep;
    EXPECT_EQ(text, expected.left(service::StatementLog::kMaxChars));
    // A notification was already sent and the text was then read, so these two appends raise the
    // count only from 1 to 2.
    log.append(QStringLiteral("select 1"), false);
    log.append(QStringLiteral("select 2"), false);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(log.text().startsWith(QStringLiteral("select 2") + kSep + QStringLiteral("select 1")));
    log.clear();
    // Clearing also notifies.
    EXPECT_EQ(spy.count(), 3);
}

// Entries are at most 9 characters with their separator, so all 400 fit far below kMaxChars and
// any loss must come from racing appends.
TEST(StatementLogTest, ConcurrentAppendsLoseNothing)
{
    service::StatementLog log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 100; ++i)
                log.append(QStringLiteral("t%1-%2").arg(t).arg(i), false);
        });
    for (auto &th : threads)
        th.join();
    // SkipEmptyParts drops the empty piece after the last separator.
    const QStringList entries = log.text().split(kSep, Qt::SkipEmptyParts);
    EXPECT_EQ(entries.size(), 400);
    // 400 distinct entries show that none was dropped, repeated or mixed with another.
    EXPECT_EQ(QSet<QString>(entries.begin(), entries.end()).size(), 400);
}

} // namespace
} // namespace zq::test
