/*
 * Tests the storage Connection wrapper around SQLite against real database files. They cover how
 * it opens files (WAL journal, refusal of missing or non-database files), how values bind and read
 * back, column metadata and error text, refusal of SQL that reaches other files, the
 * prepared-statement cache, nested transactions, locking between connections, checkpoints and
 * online backups with progress and cancellation. Every test gets a fresh fixture and so its own
 * temporary directory. Several tests open two connections, or a second thread, on the same file to
 * exercise locking between them.
 */
#include "server/storage/connection.h"
#include "server/storage/printers.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>
#include <vector>

using zq::storage::Connection;
using zq::storage::StorageError;

namespace
{

// gtest builds a new fixture for each test, so every test writes into its own QTemporaryDir, which
// is removed with the fixture.
class ConnectionTest : public ::testing::Test
{
protected:
    // With no argument every call names the same "t.db", so two connections opened this way share
    // one database.
    QString file(const QString &name = QStringLiteral("t.db")) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(ConnectionTest, OpensInWalModeWithForeignKeysOff)
{
    Connection db(file(), true);
    EXPECT_EQ(db.scalar("PRAGMA journal_mode").toString(), "wal");
    EXPECT_EQ(db.scalar("PRAGMA synchronous").toInt(), 1); // NORMAL
    EXPECT_EQ(db.scalar("PRAGMA foreign_keys").toInt(), 0);
}

// The second constructor argument is the create flag; with it false the constructor must throw,
// naming the path, and the check after the try shows no empty file was left behind.
TEST_F(ConnectionTest, MissingFileWithoutCreateFailsAndCreatesNothing)
{
    const QString path = file("missing.db");
    try {
        Connection db(path, false);
        FAIL() << "opened a missing file";
    } catch (const StorageError &e) {
        EXPECT_TRUE(e.message().contains("not found")) << e.what();
        EXPECT_TRUE(e.message().contains(path)) << e.what();
    }
    EXPECT_FALSE(QFile::exists(path));
}

// 4096 bytes of 'x' carry no SQLite header, so the constructor itself must detect this and throw
// rather than fail later on first use.
TEST_F(ConnectionTest, FileThatIsNotADatabaseIsRefused)
{
    QFile f(file("junk.db"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_THROW(Connection(file("junk.db"), false), StorageError);
}

// Column v has no declared type, so it has no affinity and stores each bound value in its natural
// storage class, which typeof(v) reports.
TEST_F(ConnectionTest, TypedBindingRoundTrip)
{
    Connection db(file(), true);
    db.exec("CREATE TABLE t (v)");
    struct Case {
        const char *name;
        QVariant in;
        QVariant expected;
        const char *sqlType;
    };
    // The explicit length of 10 keeps the leading zero byte and what follows it; without a length
    // the copy would stop at that first zero byte.
    const QByteArray blob("\x00\x01\xff binary", 10);
    // The expectations give the binding rules: bools become integer 1 or 0, every integer reads
    // back as qint64, dates and datetimes become ISO text, and both a typed null QVariant and an
    // invalid QDate bind as SQL NULL.
    const Case cases[] = {
        {"invalid", QVariant(), QVariant(), "null"},
        {"null int", QVariant(QMetaType::fromType<int>()), QVariant(), "null"},
        {"true", true, qint64(1), "integer"},
        {"false", false, qint64(0), "integer"},
        {"int", 42, qint64(42), "integer"},
        {"int64", qint64(1) << 40, qint64(1) << 40, "integer"},
        {"negative", -7, qint64(-7), "integer"},
        {"double", 3.25, 3.25, "real"},
        {"chinese", QStringLiteral("采购入库 ü"), QStringLiteral("采购入库 ü"), "text"},
        {"empty text", QStringLiteral(""), QStringLiteral(""), "text"},
        {"date", QDate(2009, 3, 3), QStringLiteral("2009-03-03"), "text"},
        {"datetime", QDateTime(QDate(2009, 3, 3), QTime(8, 5, 9)), QStringLiteral("2009-03-03 08:05:09"),
         "text"},
        // Midnight is the plain date: the same text as the literal #2009-03-03# becomes.
        {"datetime at midnight", QDateTime(QDate(2009, 3, 3), QTime(0, 0)), QStringLiteral("2009-03-03"),
         "text"},
        {"invalid date", QDate(), QVariant(), "null"},
        {"blob", blob, blob, "blob"},
    };
    // The table is emptied for each case, so the select sees exactly one row and the second step
    // must return false.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db.exec("DELETE FROM t");
        EXPECT_EQ(db.exec("INSERT INTO t (v) VALUES (?)", {c.in}), 1);
        auto st = db.prepare("SELECT v, typeof(v) FROM t");
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.value(1).toString(), c.sqlType);
        // A stored NULL reads back as an invalid QVariant, so isNull agrees with whether an
        // expected value exists.
        EXPECT_EQ(st.isNull(0), !c.expected.isValid());
        EXPECT_EQ(st.value(0), c.expected);
        if (c.expected.isValid()) {
            // The type check pins the exact type, since QVariant equality can hold across numeric
            // types, for example int 42 against qint64 42.
            EXPECT_EQ(st.value(0).typeId(), c.expected.typeId());
        }
        EXPECT_FALSE(st.step());
    }
}

// columnName gives the alias, while the declared type and table come from the origin column; the
// expression ID + 1 has no origin column, so both are empty strings.
TEST_F(ConnectionTest, ColumnMetadata)
{
    Connection db(file(), true);
    db.exec("CREATE TABLE Kh (ID integer, MC varchar(40))");
    auto st = db.prepare("SELECT MC AS Name, ID + 1 FROM Kh");
    ASSERT_EQ(st.columnCount(), 2);
    EXPECT_EQ(st.columnName(0), "Name");
    EXPECT_EQ(st.columnDeclType(0), "varchar(40)");
    EXPECT_EQ(st.columnTable(0), "Kh");
    EXPECT_EQ(st.columnDeclType(1), "");
    EXPECT_EQ(st.columnTable(1), "");
}

// Each bad statement must throw a StorageError carrying the engine's message, including the
// wrapper's own refusals of stacked statements and empty SQL.
TEST_F(ConnectionTest, ErrorsCarryTheEngineMessage)
{
    Connection db(file(), true);
    db.exec("CREATE TABLE t (a integer primary key)");
    db.exec("INSERT INTO t VALUES (1)");
    struct Case {
        const char *sql;
        const char *fragment;
    };
    const Case cases[] = {
        {"SELECT * FROM nosuchtable", "no such table: nosuchtable"},
        {"SELECT nosuchcolumn FROM t", "no such column: nosuchcolumn"},
        {"INSERT INTO t VALUES (1)", "UNIQUE constraint failed: t.a"},
        {"SELEC 1", "syntax error"},
        {"SELECT 1; DELETE FROM t", "only one SQL statement"},
        {"", "empty SQL statement"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            db.exec(c.sql);
            ADD_FAILURE() << "no error";
        } catch (const StorageError &e) {
            EXPECT_TRUE(e.message().contains(c.fragment)) << e.what();
        }
    }
    // The stacked SELECT and DELETE was refused as a whole and the duplicate key insert failed, so
    // only the first row remains.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t").toInt(), 1); // the stacked DELETE never ran
    try {
        db.exec("INSERT INTO t VALUES (1)");
    } catch (const StorageError &e) {
        // code() holds the extended result code; its low byte is the primary code, so masking a
        // primary-key constraint code with 0xff gives SQLITE_CONSTRAINT.
        EXPECT_EQ(e.code() & 0xff, SQLITE_CONSTRAINT);
    }
    // A trailing semicolon and comment are one statement.
    EXPECT_EQ(db.exec("INSERT INTO t VALUES (2); -- done"), 1);
}

// The inner scope closes other.db before the main connection opens, so the file exists but is not
// held open by this test.
TEST_F(ConnectionTest, OtherFilesCannotBeReachedFromSql)
{
    {
        Connection other(file("other.db"), true);
        other.exec("CREATE TABLE secret (x)");
    }
    Connection db(file(), true);
    db.exec("CREATE TABLE t (a)");
    const QString other = file("other.db");
    const QString written = file("written.db");
    const QStringList refused = {
        "ATTACH DATABASE '" + other + "' AS o",
        "VACUUM INTO '" + written + "'",
        "SELECT load_extension('libm.so')",
    };
    // ATTACH, VACUUM INTO and load_extension each reach outside the open database, and each must
    // throw.
    for (const QString &sql : refused) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_THROW(db.exec(sql), StorageError);
    }
    EXPECT_FALSE(QFile::exists(written));
    // A count of 1 means no schema beyond main was attached by the refused ATTACH.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM pragma_database_list").toInt(), 1);
}

// Too few or too many arguments are refused before the insert runs, so the table stays empty.
TEST_F(ConnectionTest, WrongParameterCountIsRefused)
{
    Connection db(file(), true);
    db.exec("CREATE TABLE t (a, b)");
    EXPECT_THROW(db.exec("INSERT INTO t VALUES (?, ?)", {1}), StorageError);
    EXPECT_THROW(db.exec("INSERT INTO t VALUES (?, ?)", {1, 2, 3}), StorageError);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t").toInt(), 0);
}

// The unchanged cache count shows the second exec reused the statement prepared by the first; the
// NULL read back for b shows the earlier "x" binding was cleared.
TEST_F(ConnectionTest, CachedStatementsAreReusedWithFreshBindings)
{
    Connection db(file(), true);
    db.exec("CREATE TABLE t (a, b)");
    const QString insert = "INSERT INTO t VALUES (?, ?)";
    db.exec(insert, {1, "x"});
    const int cached = db.cachedStatementCount();
    db.exec(insert, {2, QVariant()});
    EXPECT_EQ(db.cachedStatementCount(), cached);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t WHERE a = 2 AND b IS NULL").toInt(), 1);

    // The same text used while an earlier statement of it is still stepping.
    db.exec(insert, {3, "z"});
    // The inner prepare of the same text must get a separate statement while the outer one is
    // stepping; if the outer one were handed out and reset, its walk would not end after exactly 3
    // rows.
    auto outer = db.prepare("SELECT a FROM t ORDER BY a");
    int rows = 0;
    while (outer.step()) {
        auto inner = db.prepare("SELECT a FROM t ORDER BY a");
        ASSERT_TRUE(inner.step());
        EXPECT_EQ(inner.value(0).toInt(), 1);
        ++rows;
    }
    EXPECT_EQ(rows, 3);
}

// Move assignment hands the stepping statement to second, leaves first with a null handle, and
// returns second's old count statement to the cache.
TEST_F(ConnectionTest, MovedStatementsKeepWorking)
{
    Connection db(file(), true);
    db.execScript("CREATE TABLE t (a); INSERT INTO t VALUES (1), (2);");
    auto first = db.prepare("SELECT a FROM t ORDER BY a");
    auto second = db.prepare("SELECT count(*) FROM t");
    ASSERT_TRUE(first.step());
    second = std::move(first); // the count statement goes back to the cache
    EXPECT_EQ(first.handle(), nullptr);
    ASSERT_TRUE(second.step()); // continues where the moved statement was
    EXPECT_EQ(second.value(0).toInt(), 2);
    EXPECT_FALSE(second.step());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t").toInt(), 2); // the returned statement is reusable
}

TEST_F(ConnectionTest, StatementOutlivingItsConnectionIsHarmless)
{
    // The connection is on the heap so reset() can destroy it while st is still alive.
    auto db = std::make_unique<Connection>(file(), true);
    db->exec("CREATE TABLE t (a)");
    auto st = db->prepare("SELECT a FROM t");
    db.reset();
    SUCCEED(); // st is finalised on destruction without touching the closed cache
}

// execScript runs all the statements of the text in order; lastInsertId afterwards is the rowid 1
// of the only inserted row.
TEST_F(ConnectionTest, ExecScriptRunsSeveralStatements)
{
    Connection db(file(), true);
    db.execScript("CREATE TABLE a (x); CREATE TABLE b (y); INSERT INTO a VALUES (1);");
    EXPECT_EQ(db.scalar("SELECT x FROM a").toInt(), 1);
    EXPECT_EQ(db.lastInsertId(), 1);
    try {
        db.execScript("INSERT INTO a VALUES (2); INSERT INTO nothere VALUES (1);");
        ADD_FAILURE();
    } catch (const StorageError &e) {
        EXPECT_TRUE(e.message().contains("nothere")) << e.what();
    }
}

// A begin inside a transaction opens a savepoint: rollback there undoes only that level, and
// commit releases it into the enclosing level. Traced: 2 is rolled back, 4 folds into 3's level,
// and the outer commits keep 1, 3 and 4.
TEST_F(ConnectionTest, NestedTransactionsUseSavepoints)
{
    Connection db(file(), true);
    db.exec("CREATE TABLE t (a)");
    EXPECT_FALSE(db.inTransaction());
    db.begin();
    db.exec("INSERT INTO t VALUES (1)");
    db.begin();
    db.exec("INSERT INTO t VALUES (2)");
    db.rollback(); // drops only 2
    EXPECT_TRUE(db.inTransaction());
    db.begin();
    db.exec("INSERT INTO t VALUES (3)");
    db.begin();
    db.exec("INSERT INTO t VALUES (4)");
    db.commit(); // 4 folds into the savepoint of 3
    db.commit();
    db.commit();
    EXPECT_FALSE(db.inTransaction());
    // The ordered subquery makes the group_concat order fixed, so the text is exactly "1,3,4".
    EXPECT_EQ(db.scalar("SELECT group_concat(a) FROM (SELECT a FROM t ORDER BY a)").toString(), "1,3,4");

    // The outer rollback undoes 5 and the already released 6 together, leaving the three earlier
    // rows.
    db.begin(true);
    db.exec("INSERT INTO t VALUES (5)");
    db.begin();
    db.exec("INSERT INTO t VALUES (6)");
    db.commit();
    db.rollback(); // the outer rollback also drops the released savepoint
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t").toInt(), 3);

    // With no transaction open, commit has nothing to end and throws.
    EXPECT_THROW(db.commit(), StorageError);
}

// The third constructor argument is the busy timeout in milliseconds; with 0, b's BEGIN IMMEDIATE
// fails at once while a holds the write lock.
TEST_F(ConnectionTest, ImmediateTransactionTakesTheWriteLockAtOnce)
{
    Connection a(file(), true);
    a.exec("CREATE TABLE t (a)");
    Connection b(file(), false, 0); // no busy wait
    a.begin(true);
    try {
        b.begin(true);
        ADD_FAILURE() << "second writer got the lock";
    } catch (const StorageError &e) {
        EXPECT_TRUE(e.message().contains("locked")) << e.what();
    }
    // The failed begin must leave b with no open transaction.
    EXPECT_FALSE(b.inTransaction());
    // Readers are not blocked by the writer in WAL mode.
    EXPECT_EQ(b.scalar("SELECT count(*) FROM t").toInt(), 0);
    a.rollback();
    // Once a rolls back, the write lock is free and b can take it.
    b.begin(true);
    b.commit();
}

// a holds the write lock with an uncommitted update while b, in another thread with a 30 s
// timeout, waits in begin(true).
TEST_F(ConnectionTest, BusyTimeoutWaitsForTheOtherWriter)
{
    Connection a(file(), true);
    a.exec("CREATE TABLE counter (n integer)");
    a.exec("INSERT INTO counter VALUES (0)");

    a.begin(true);
    a.exec("UPDATE counter SET n = n + 1");

    std::atomic<bool> committed{false};
    std::promise<void> started;
    auto startedFuture = started.get_future();
    auto other = std::async(std::launch::async, [&] {
        Connection b(file(), false, 30000);
        started.set_value();
        b.begin(true); // waits on the busy timeout until a commits
        // committed is set just before a.commit(), so b reads true here only if its begin returned
        // after a gave up the lock.
        const bool sawCommit = committed.load();
        b.exec("UPDATE counter SET n = n + 1");
        b.commit();
        return sawCommit;
    });
    startedFuture.wait();
    committed = true;
    a.commit();
    EXPECT_TRUE(other.get()) << "the second writer entered before the first committed";
    // Both increments landed one after the other, so the counter is 2.
    EXPECT_EQ(a.scalar("SELECT n FROM counter").toInt(), 2);
}

// The seed data keeps total.n equal to the row count, and every writer transaction adds 20 rows
// and 20 to n together, so the copy is consistent only if both still match.
TEST_F(ConnectionTest, BackupWhileAnotherConnectionWritesIsConsistent)
{
    {
        Connection db(file(), true);
        db.execScript("CREATE TABLE rows (id integer primary key, pad text);"
                      "CREATE TABLE total (n integer); INSERT INTO total VALUES (0);");
        db.begin();
        for (int i = 0; i < 5000; ++i)
            db.exec("INSERT INTO rows (pad) VALUES (?)", {QString(300, QChar('a' + i % 26))});
        db.exec("UPDATE total SET n = (SELECT count(*) FROM rows)");
        db.commit();
    }
    Connection src(file(), false);
    std::atomic<bool> stop{false};
    std::atomic<int> batches{0};
    auto writer = std::async(std::launch::async, [&] {
        Connection w(file(), false);
        while (!stop) {
            w.begin(true);
            for (int i = 0; i < 20; ++i)
                w.exec("INSERT INTO rows (pad) VALUES (?)", {QString(300, 'w')});
            w.exec("UPDATE total SET n = n + 20");
            w.commit();
            ++batches;
        }
    });
    // Spinning until one writer batch has committed makes sure the writer is running while the
    // backup copies.
    while (batches < 1) // make sure writes overlap the copy
        std::this_thread::yield();
    const QString copy = file("copy.db");
    src.backupTo(copy);
    stop = true;
    writer.get();

    Connection c(copy, false);
    EXPECT_EQ(c.scalar("PRAGMA integrity_check").toString(), "ok");
    const int rows = c.scalar("SELECT count(*) FROM rows").toInt();
    EXPECT_GE(rows, 5000);
    // A backup taken at one transaction boundary never holds half a batch, so n equals the counted
    // rows.
    EXPECT_EQ(c.scalar("SELECT n FROM total").toInt(), rows);
    // backupTo leaves no transaction open on the source connection.
    EXPECT_FALSE(src.inTransaction());
}

TEST_F(ConnectionTest, CheckpointLeavesAFileThatStandsAlone)
{
    Connection db(file(), true);
    db.exec("CREATE TABLE t (a)");
    db.exec("INSERT INTO t VALUES ('kept')");
    // The checkpoint moves committed pages from the WAL into the main file, so copying the main
    // file alone keeps the row.
    db.checkpoint();
    // A plain file copy taken while the connection is still open has every committed row.
    ASSERT_TRUE(QFile::copy(file(), file("copy.db")));
    Connection c(file("copy.db"), false);
    EXPECT_EQ(c.scalar("SELECT a FROM t").toString(), "kept");
}

// The backup replaces the whole existing copy.db, so its table other disappears; a backup onto the
// connection's own file, or into a missing directory, throws.
TEST_F(ConnectionTest, BackupReplacesAnExistingTargetAndRefusesItself)
{
    Connection db(file(), true);
    db.exec("CREATE TABLE t (a)");
    db.exec("INSERT INTO t VALUES ('new')");
    {
        Connection old(file("copy.db"), true);
        old.exec("CREATE TABLE other (x)");
    }
    db.backupTo(file("copy.db"));
    Connection c(file("copy.db"), false);
    EXPECT_EQ(c.scalar("SELECT a FROM t").toString(), "new");
    EXPECT_EQ(c.scalar("SELECT count(*) FROM sqlite_schema WHERE name = 'other'").toInt(), 0);
    EXPECT_THROW(db.backupTo(file()), StorageError);
    EXPECT_THROW(db.backupTo(m_dir.filePath("no/such/dir/x.db")), StorageError);
}

} // namespace

namespace
{

// A backup reports its progress step by step, and one stopped midway leaves no file behind
// and the connection as it was.
TEST_F(ConnectionTest, BackupReportsProgressAndCanBeCancelled)
{
    // 200 random blobs of 50000 bytes make about 10 MB, enough for the backup to report many
    // steps.
    Connection db(file(), true);
    db.exec("CREATE TABLE big (pad blob)");
    db.begin(true);
    for (int i = 0; i < 200; ++i)
        db.exec("INSERT INTO big VALUES (randomblob(50000))"); // about 10 MB: many steps
    db.commit();

    std::vector<std::pair<qint64, qint64>> seen;
    const QString copy = file("copy.db");
    // The callback gets (done, total) after each step and returns true to go on; total must stay
    // fixed, done must rise strictly, and the last call has done equal to total.
    db.backupTo(copy, [&](qint64 done, qint64 total) {
        seen.emplace_back(done, total);
        return true;
    });
    ASSERT_GT(seen.size(), 4u);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].second, seen.front().second);
        if (i > 0)
            EXPECT_GT(seen[i].first, seen[i - 1].first);
    }
    EXPECT_EQ(seen.back().first, seen.back().second);
    EXPECT_EQ(Connection(copy).scalar("SELECT count(*) FROM big").toInt(), 200);

    const QString cancelled = file("cancelled.db");
    int calls = 0;
    try {
        // The callback returns false once done reaches half of total, for example at done 500 when
        // total is 1000, which stops the backup with SQLITE_INTERRUPT and a "cancelled" message.
        db.backupTo(cancelled, [&](qint64 done, qint64 total) {
            ++calls;
            return done < total / 2;
        });
        ADD_FAILURE() << "a cancelled backup reported success";
    } catch (const StorageError &e) {
        EXPECT_EQ(e.code(), SQLITE_INTERRUPT) << e.what();
        EXPECT_TRUE(e.message().contains("cancelled")) << e.what();
    }
    EXPECT_GT(calls, 1);
    // Fewer calls than the full run shows the backup stopped early, not at the end.
    EXPECT_LT(calls, int(seen.size()));
    // The cancelled target leaves neither the database file nor any of its -wal, -shm or -journal
    // side files.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFile::exists(cancelled + QString::fromLatin1(suffix))) << suffix;
    // The connection goes on as before: it writes, and backs up again in full.
    EXPECT_FALSE(db.inTransaction());
    // After the cancel the connection still writes, and a full backup to the same path then holds
    // all 201 rows.
    db.exec("INSERT INTO big VALUES (x'00')");
    db.backupTo(cancelled);
    EXPECT_EQ(Connection(cancelled).scalar("SELECT count(*) FROM big").toInt(), 201);
}

} // namespace
