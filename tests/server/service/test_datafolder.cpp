// The server's data folder: databases made when missing, never overwritten, and the demo
// account set.

#include "schema/seeds.h"
#include "server/service/datafolder.h"
#include "server/storage/connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using zq::service::DataFolder;
using zq::storage::Connection;

namespace
{

// Lists a folder's names in name order without "." and "..", so a test can compare a folder's
// whole contents with one expected list. A folder that does not exist gives an empty list, which
// AFailedBuildLeavesNoFileBehind relies on when the account folder may never have been made.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

// Returns the file's bytes, or an empty array when it cannot be opened, so a missing file fails
// the comparison instead of stopping the test.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folders first, so a path under a data or account folder that does not exist yet
// can be written. The ASSERT_TRUE inside this void helper ends only the helper on failure, not the
// calling test.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

// The root is never created here, so these checks cover path composition alone. The account number
// becomes a folder between the root and the file name, and the template and account databases
// share one file name.
TEST(DataFolder, PathsUseDbFilesUnderTheRoot)
{
    DataFolder f(QStringLiteral("/srv/zq/data"));
    EXPECT_EQ(f.systemDbPath(), QStringLiteral("/srv/zq/data/ZqSys.db"));
    EXPECT_EQ(f.templateDbPath(), QStringLiteral("/srv/zq/data/ZqData.db"));
    EXPECT_EQ(f.accountDbPath(QStringLiteral("001")), QStringLiteral("/srv/zq/data/001/ZqData.db"));
    EXPECT_EQ(f.backupDir(), QStringLiteral("/srv/zq/data/Backup"));
}

TEST(DataFolder, EnsureCreatesSystemAndTemplateDatabases)
{
    QTemporaryDir tmp;
    // A root two levels below the temporary folder, so ensure must also make the missing parent
    // folders.
    const QString root = tmp.filePath(QStringLiteral("data/nested"));
    DataFolder f(root);
    f.ensure();
    // Nothing but the two databases and the backup folder: no temporary or journal files.
    EXPECT_EQ(entries(root), (QStringList{QStringLiteral("Backup"), QStringLiteral("ZqData.db"),
                                          QStringLiteral("ZqSys.db")}));

    // The two databases split the tables: the system database holds an empty account registry and
    // no KH table, and the template holds KH but no registry.
    Connection sys(f.systemDbPath());
    EXPECT_EQ(sys.scalar(QStringLiteral("SELECT count(*) FROM Act_ZQSys")).toInt(), 0);
    EXPECT_EQ(sys.scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = 'KH'")).toInt(), 0);

    Connection tpl(f.templateDbPath());
    // The template is seeded with exactly one SYS user and more than 50 menu rows, but with no
    // customer rows.
    EXPECT_EQ(tpl.scalar(QStringLiteral("SELECT count(*) FROM AppUser WHERE uCode = 'SYS'")).toInt(), 1);
    EXPECT_GT(tpl.scalar(QStringLiteral("SELECT count(*) FROM AppMenu")).toInt(), 50);
    EXPECT_EQ(tpl.scalar(QStringLiteral("SELECT count(*) FROM KH")).toInt(),
              0); // no demo data in the template
    EXPECT_EQ(
        tpl.scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = 'Act_ZQSys'")).toInt(), 0);
}

TEST(DataFolder, EnsureNeverOverwrites)
{
    QTemporaryDir tmp;
    DataFolder f(tmp.path());
    f.ensure();
    {
        Connection sys(f.systemDbPath());
        // Marker values in each database reveal whether the second ensure rebuilt or reseeded
        // either file.
        sys.exec(QStringLiteral("INSERT INTO Act_ZQSys (AccountNo, AccountName) VALUES ('900', 'marker')"));
        Connection tpl(f.templateDbPath());
        tpl.exec(QStringLiteral("UPDATE CompanyInfo SET fCompanyName = 'marker'"));
    }
    f.ensure();
    Connection sys(f.systemDbPath());
    EXPECT_EQ(
        sys.scalar(QStringLiteral("SELECT AccountName FROM Act_ZQSys WHERE AccountNo = '900'")).toString(),
        QStringLiteral("marker"));
    Connection tpl(f.templateDbPath());
    EXPECT_EQ(tpl.scalar(QStringLiteral("SELECT fCompanyName FROM CompanyInfo")).toString(),
              QStringLiteral("marker"));
    EXPECT_EQ(tpl.scalar(QStringLiteral("SELECT count(*) FROM AppUser")).toInt(), 1); // seeds not run twice
}

// A file at the template path that is no database keeps its bytes, and the system database is
// still made beside it.
TEST(DataFolder, EnsureLeavesAForeignFileAlone)
{
    QTemporaryDir tmp;
    DataFolder f(tmp.path());
    writeFile(f.templateDbPath(), "not a database");
    f.ensure();
    EXPECT_EQ(readAll(f.templateDbPath()), QByteArray("not a database"));
    EXPECT_TRUE(QFileInfo::exists(f.systemDbPath()));
}

TEST(DataFolder, EnsureFailsCleanlyWhenTheFolderCannotBeMade)
{
    QTemporaryDir tmp;
    // The root's parent is a plain file, so no folder can be made under it; an empty root must
    // fail with the same StorageError.
    const QString blocker = tmp.filePath(QStringLiteral("file"));
    writeFile(blocker, "x");
    DataFolder f(blocker + QStringLiteral("/data"));
    EXPECT_THROW(f.ensure(), zq::storage::StorageError);
    EXPECT_THROW(DataFolder(QString()).ensure(), zq::storage::StorageError);
}

TEST(DataFolder, DemoAccountIsRegisteredAndFilled)
{
    QTemporaryDir tmp;
    DataFolder f(tmp.path());
    // Account 001 holds only its database file after the build, with no journal or temporary file
    // left behind.
    f.ensureDemoAccount(); // makes the folder itself when needed
    EXPECT_EQ(entries(tmp.filePath(QStringLiteral("001"))), QStringList{QStringLiteral("ZqData.db")});
    {
        Connection sys(f.systemDbPath());
        auto st = sys.prepare(QStringLiteral(
            "SELECT CompanyCode, AccountName, CompanyName FROM Act_ZQSys WHERE AccountNo = '001'"));
        // The first step must find the registry row, and the second must find none, so exactly one
        // row exists for 001.
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.value(0).toString(), QString::fromLatin1(zq::schema::kCompanyCode));
        EXPECT_EQ(st.value(1).toString(), QString::fromUtf8(zq::schema::kDemoAccountName));
        EXPECT_EQ(st.value(2).toString(), zq::schema::demoCompanyName());
        EXPECT_FALSE(st.step());
    }
    // The demo database has at least 30 HP rows and some KH rows, and it keeps the single SYS user
    // of the template.
    Connection demo(f.accountDbPath(QStringLiteral("001")));
    EXPECT_GE(demo.scalar(QStringLiteral("SELECT count(*) FROM HP")).toInt(), 30);
    EXPECT_GT(demo.scalar(QStringLiteral("SELECT count(*) FROM KH")).toInt(), 0);
    EXPECT_EQ(demo.scalar(QStringLiteral("SELECT count(*) FROM AppUser WHERE uCode = 'SYS'")).toInt(), 1);
    // The template stays empty of demo data.
    Connection tpl(f.templateDbPath());
    EXPECT_EQ(tpl.scalar(QStringLiteral("SELECT count(*) FROM HP")).toInt(), 0);
}

TEST(DataFolder, DemoAccountIsMadeOnceAndNeverOverwritten)
{
    QTemporaryDir tmp;
    DataFolder f(tmp.path());
    // Calling twice must keep the marker row in DQ and leave one registry row, so the second call
    // neither rebuilds the file nor registers again.
    f.ensureDemoAccount();
    {
        Connection demo(f.accountDbPath(QStringLiteral("001")));
        demo.exec(QStringLiteral("INSERT INTO DQ (ID, MC) VALUES (99, 'marker')"));
    }
    f.ensureDemoAccount();
    Connection demo(f.accountDbPath(QStringLiteral("001")));
    EXPECT_EQ(demo.scalar(QStringLiteral("SELECT MC FROM DQ WHERE ID = 99")).toString(),
              QStringLiteral("marker"));
    Connection sys(f.systemDbPath());
    EXPECT_EQ(sys.scalar(QStringLiteral("SELECT count(*) FROM Act_ZQSys")).toInt(), 1);
}

TEST(DataFolder, DemoAccountKeepsAnExistingFileAndAddsTheMissingRow)
{
    QTemporaryDir tmp;
    DataFolder f(tmp.path());
    // A non-database file at the account path is kept byte for byte, while the missing registry
    // row is still added.
    writeFile(f.accountDbPath(QStringLiteral("001")), "someone's file");
    f.ensureDemoAccount();
    EXPECT_EQ(readAll(f.accountDbPath(QStringLiteral("001"))), QByteArray("someone's file"));
    Connection sys(f.systemDbPath());
    EXPECT_EQ(sys.scalar(QStringLiteral("SELECT count(*) FROM Act_ZQSys WHERE AccountNo = '001'")).toInt(),
              1);
}

TEST(DataFolder, AFailedBuildLeavesNoFileBehind)
{
    QTemporaryDir tmp;
    DataFolder f(tmp.path());
    // The template is 8192 bytes of 'x', so the demo build fails with StorageError; afterwards the
    // 001 folder holds nothing and the registry has no row.
    writeFile(f.templateDbPath(), QByteArray(8192, 'x')); // a template that cannot be copied
    EXPECT_THROW(f.ensureDemoAccount(), zq::storage::StorageError);
    EXPECT_EQ(entries(tmp.filePath(QStringLiteral("001"))), QStringList());
    Connection sys(f.systemDbPath());
    EXPECT_EQ(sys.scalar(QStringLiteral("SELECT count(*) FROM Act_ZQSys")).toInt(), 0);
}

TEST(DataFolder, PlainAccountNumbers)
{
    // Plain numbers include non-ASCII text and an inner dot. The empty string, "." and "..", and
    // anything with a slash or backslash are refused, as in "../001" or "/etc".
    const std::pair<const char *, bool> cases[] = {
        {"001", true}, {"abc", true},  {"帐套2", true}, {"a.b", true},     {"", false},     {".", false},
        {"..", false}, {"a/b", false}, {"a\\b", false}, {"../001", false}, {"/etc", false}, {"..\\x", false},
    };
    for (const auto &[no, plain] : cases)
        EXPECT_EQ(DataFolder::isPlainAccountNo(QString::fromUtf8(no)), plain) << no;
    // Built with QChar(0) because a C string literal would end at the NUL; a number with an
    // embedded NUL is not plain.
    EXPECT_FALSE(DataFolder::isPlainAccountNo(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
}
