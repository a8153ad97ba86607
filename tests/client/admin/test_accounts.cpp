// The account-set manager over a real server: create, rename, delete (refused while in use),
// backup with its listing, restore as a new set or over an unused one, a damaged backup refused,
// and the menu's backup and restore commands.

#include "client/admin/adminwindows.h"
#include "client/admin/frmztmanager.h"
#include "client/admin/huifztfrm.h"
#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/sessioninfo.h"
#include "client/data/windowregistry.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/remote/remoteconnection.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messageservice.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <sqlite3.h>
#include <thread>

using zq::admin::TfrmZTManager;
using zq::session::TData;
using zq::widgets::messages;

namespace
{

// Fixture over SysSessionTest whose helpers read the account list, the Deleted folder and another
// client's view of a set. Each helper that logs a second client in puts the test's own session
// info and current TData back before returning, so the manager's later calls still run as SYS in
// set 001.
class AccountManagerTest : public SysSessionTest
{
protected:
    void SetUp() override
    {
        SysSessionTest::SetUp();
        // The admin windows are registered here so that lookups by class name find TfrmZTManager;
        // MenuCommandsRunWithoutTheList asserts that registration before opening the manager that
        // way.
        zq::admin::registerAdminWindows();
    }
    QString dataDir() const { return server()->dataDir(); }
    // Reads AccountNo from every record of m_data->Accounts(), the dataset the manager's grid
    // shows, so the manager argument itself is not used. If the field is missing, the loop guard
    // on f leaves the list empty.
    QStringList accountNos(TfrmZTManager &m)
    {
        Q_UNUSED(m);
        QStringList out;
        auto &ds = m_data->Accounts();
        const auto *f = ds.findField(QStringLiteral("AccountNo"));
        for (int i = 0; f && i < ds.recordCount(); ++i)
            out << ds.valueAt(i, f->index()).toString();
        return out;
    }
    // Lists the folders under dataDir()/Deleted whose names start with the account number and an
    // underscore. A deleted set and the database replaced by a restore both end up there, so tests
    // count these folders to show the data was moved aside and not erased.
    QStringList deletedOf(const QString &no) const
    {
        return QDir(dataDir() + QStringLiteral("/Deleted"))
            .entryList({no + QStringLiteral("_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }
    // Another client working in account set no for the life of the object; the test's own
    // session state is put back after its login.
    std::unique_ptr<TData> otherClient(const QString &no, const QString &password = {})
    {
        // login overwrites the process-wide session info. Without saving it and restoring it, and
        // without making m_data current again, the manager would go on acting in the other
        // client's account set.
        const zq::session::SessionInfo saved = zq::session::sessionInfo();
        auto other = login(QStringLiteral("SYS"), password, no);
        zq::session::sessionInfo() = saved;
        TData::makeCurrent(m_data.get());
        return other;
    }
    // The area names of account set no, read by a client of its own.
    QStringList areaNames(const QString &no)
    {
        // The query runs on the other client's own Tmp dataset, so it reads set no, not the test's
        // set 001.
        auto other = otherClient(no);
        QStringList out;
        auto &tmp = other->Tmp();
        tmp.setCommandText(QStringLiteral("select MC from DQ order by MC"));
        tmp.open();
        // All rows are fetched before recordCount is read, so the count covers the whole result
        // and not just a first batch.
        tmp.fetchAll();
        for (int i = 0; i < tmp.recordCount(); ++i)
            out << tmp.valueAt(i, 0).toString();
        tmp.close();
        // Dropping the other client ends its work in the set before returning. The
        // restore-over-R31 steps call this helper and then need R31 unused.
        other.reset();
        // m_data is made current again after the other client's TData is destroyed.
        TData::makeCurrent(m_data.get());
        return out;
    }
};

TEST_F(AccountManagerTest, CreateRenameAndDeleteThroughTheServer)
{
    // The manager works over the test's m_data, so its Accounts() dataset is the one accountNos
    // reads.
    TfrmZTManager m(*m_data);
    m.show();
    ASSERT_TRUE(accountNos(m).contains(QStringLiteral("001")));
    EXPECT_EQ(m.grid()->dataSet(), &m_data->Accounts());
    // The tbAccount tool button drops down the same menu object that accountMenu() returns.
    EXPECT_EQ(m.findChild<QToolButton *>(QStringLiteral("tbAccount"))->menu(), m.accountMenu());
    // Collects the captions of the account menu in order, skipping separators, so the expectation
    // below checks both which commands exist and their order.
    const QStringList commands = [&] {
        QStringList out;
        for (QAction *a : m.accountMenu()->actions())
            if (!a->isSeparator())
                out << a->text();
        return out;
    }();
    EXPECT_EQ(commands, (QStringList{QStringLiteral("新建帐套..."), QStringLiteral("删除帐套...."),
                                     QStringLiteral("修改帐套名称...."), QStringLiteral("备份数据"),
                                     QStringLiteral("恢复数据")}));

    // A successful create leaves the Accounts cursor on the new record; the next line checks that
    // it reads M21.
    ASSERT_TRUE(
        m.createAccount(QStringLiteral("M21"), QStringLiteral("管理测试"), QStringLiteral("测试公司")));
    EXPECT_EQ(m_data->Accounts().fieldByName(QStringLiteral("AccountNo")).asString(), QStringLiteral("M21"));
    // Creating M21 a second time fails, and the error shown starts with the create-error prefix.
    EXPECT_FALSE(m.createAccount(QStringLiteral("M21"), QStringLiteral("重复"), QString()));
    EXPECT_TRUE(messages().last().text.startsWith(QStringLiteral("新建帐套出错！")));

    // renameCurrentAccount acts on the current Accounts record, which is still M21 after the
    // create.
    ASSERT_TRUE(m.renameCurrentAccount(QStringLiteral("改名")));
    EXPECT_EQ(m_data->Accounts().fieldByName(QStringLiteral("AccountName")).asString(),
              QStringLiteral("改名"));

    // Delete: asked first, then the set's SYS password; a wrong one changes nothing.
    int prompts = 0;
    QString given = QStringLiteral("wrong");
    // passwordPrompt takes the place of the interactive password dialog. It counts its calls,
    // hands back whatever `given` holds, and returns true as if the operator had confirmed.
    m.passwordPrompt = [&](const QString &, const QString &, QString *pw) {
        ++prompts;
        *pw = given;
        return true;
    };
    messages().clearShown();
    // A scripted Cancel at the confirmation question stops the delete before any password is
    // asked, so prompts stays 0.
    messages().script({QMessageBox::Cancel});
    m.deleteAccountSet();
    EXPECT_EQ(prompts, 0);
    EXPECT_EQ(messages().last().text, QStringLiteral("真的要删除<改名>帐套吗？"));
    EXPECT_EQ(messages().last().title, QStringLiteral("提醒"));
    // With Ok and the password "wrong", the delete reaches the password step (prompts becomes 1),
    // fails with the delete error, and M21 remains.
    messages().script({QMessageBox::Ok});
    m.deleteAccountSet();
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(messages().last().text.startsWith(QStringLiteral("删除帐套出错")));
    EXPECT_TRUE(accountNos(m).contains(QStringLiteral("M21")));
    // An empty password is accepted for the freshly created M21. M21 is located again first,
    // because deleteAccountSet acts on the current record.
    given.clear();
    ASSERT_TRUE(m_data->Accounts().locate(QStringLiteral("AccountNo"), QStringLiteral("M21")));
    messages().script({QMessageBox::Ok});
    m.deleteAccountSet();
    EXPECT_FALSE(accountNos(m).contains(QStringLiteral("M21")));
    // After the delete, the database file is gone from the M21 folder, and exactly one M21_*
    // folder exists under Deleted.
    EXPECT_FALSE(QFile::exists(dataDir() + QStringLiteral("/M21/ZqData.db")));
    EXPECT_EQ(deletedOf(QStringLiteral("M21")).size(), 1); // kept for an operator

    // The session's own set: refused before anything is asked.
    ASSERT_TRUE(m_data->Accounts().locate(QStringLiteral("AccountNo"), QStringLiteral("001")));
    // Deleting 001, the session's own set, is refused before the confirmation question. Only one
    // message appears, and prompts stays at 2 from the two earlier attempts that reached the
    // password step.
    messages().clearShown();
    m.deleteAccountSet();
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().last().text, QStringLiteral("删除帐套出错，帐套正在使用！"));
    EXPECT_EQ(messages().last().title, QStringLiteral("错误"));
    EXPECT_EQ(prompts, 2);
}

TEST_F(AccountManagerTest, DeleteIsRefusedWhileAnotherClientWorksInTheSet)
{
    TfrmZTManager m(*m_data);
    m.show();
    ASSERT_TRUE(m.createAccount(QStringLiteral("M22"), QStringLiteral("在用"), QString()));
    // The returned client stays logged in to M22 until `other` is reset, so the server counts M22
    // as in use.
    auto other = otherClient(QStringLiteral("M22"));
    ASSERT_TRUE(m_data->Accounts().locate(QStringLiteral("AccountNo"), QStringLiteral("M22")));
    // An empty password suffices for the new set; the refusal here comes only from the set being
    // in use, and the database file stays.
    EXPECT_FALSE(m.deleteCurrentAccount(QString()));
    EXPECT_TRUE(messages().last().text.contains(QStringLiteral("帐套正在使用")))
        << messages().last().text.toStdString();
    EXPECT_TRUE(accountNos(m).contains(QStringLiteral("M22")));
    EXPECT_TRUE(QFile::exists(dataDir() + QStringLiteral("/M22/ZqData.db")));

    other.reset(); // the other client exits; the server ends its session when it sees the close
    ASSERT_TRUE(m_data->Accounts().locate(QStringLiteral("AccountNo"), QStringLiteral("M22")));
    // The server notices the closed client asynchronously, so the delete is retried for up to 5000
    // ms. Each failed try just shows the in-use message again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m.deleteCurrentAccount(QString()); }, 5000));
    EXPECT_FALSE(accountNos(m).contains(QStringLiteral("M22")));
}

TEST_F(AccountManagerTest, BackupIsListedAndRestoresAsANewSetOrOverAnUnusedOne)
{
    // Adds the marker area 9701 to 001's DQ table, so a restored set can be recognised as coming
    // from this backup. It is removed again at the end of the test.
    adminSql(QStringLiteral("insert into DQ (ID, MC) values (9701, '备份标记')"));
    TfrmZTManager m(*m_data);
    m.show();

    // Backup: asked, done behind a progress dialog, then named with its size.
    messages().clearShown();
    messages().script({QMessageBox::Cancel});
    m.backupData();
    // Cancel at the question: exactly one message, the question itself, and no backup is made.
    ASSERT_EQ(messages().shown().size(), 1); // cancelled: only the question
    messages().script({QMessageBox::Ok});
    m.backupData();
    const QString done = messages().last().text;
    ASSERT_TRUE(done.startsWith(QStringLiteral("帐套备份完成。\n备份文件：001_"))) << done.toStdString();
    // Takes the file name as the text after the backup-file label up to the first full-width
    // comma. For example, "…备份文件：001_X，3.2 MB" gives "001_X".
    const QString file = done.section(QStringLiteral("备份文件："), 1).section(QStringLiteral("，"), 0, 0);
    EXPECT_TRUE(done.contains(QStringLiteral("MB")) || done.contains(QStringLiteral("KB")));
    // The backup is written under dataDir()/Backup, where restoreData and the damaged copy below
    // look for it.
    EXPECT_TRUE(QFile::exists(dataDir() + QStringLiteral("/Backup/") + file));

    // The restore dialog lists it with time and size.
    QVariantList listed;
    QString chosenFile, chosenNo = QStringLiteral("R31"), chosenName = QStringLiteral("恢复的帐套");
    // restorePrompt receives the backup list the manager built. It constructs the real restore
    // dialog from that list to check the row for chosenFile: column 1 shows set 001, and columns 2
    // and 3 are not empty. It then answers through the out-parameters and returns true, as for an
    // accepted dialog.
    m.restorePrompt = [&](const QVariantList &backups, QString *f, QString *no, QString *name) {
        listed = backups;
        zq::admin::THuiFZTFrm dlg(zq::admin::BackupFiles(backups));
        const QTableWidget *list = dlg.backupList();
        for (int r = 0; r < list->rowCount(); ++r) {
            if (list->item(r, 0)->text() == chosenFile) {
                EXPECT_EQ(list->item(r, 1)->text(), QStringLiteral("001"));
                EXPECT_FALSE(list->item(r, 2)->text().isEmpty());
                EXPECT_FALSE(list->item(r, 3)->text().isEmpty());
            }
        }
        *f = chosenFile;
        *no = chosenNo;
        *name = chosenName;
        return true;
    };
    chosenFile = file;
    messages().clearShown();
    // The comma operator runs restoreData first and then checks the account list. On failure,
    // every message shown is printed, joined by '|'.
    ASSERT_TRUE((m.restoreData(), accountNos(m).contains(QStringLiteral("R31"))))
        << messages().shownTexts().join(u'|').toStdString();
    EXPECT_FALSE(listed.isEmpty());
    // Reading R31 through its own client and finding the marker proves that the new set's contents
    // came from the backup of 001.
    EXPECT_TRUE(areaNames(QStringLiteral("R31")).contains(QStringLiteral("备份标记")));

    // A damaged copy of it is refused; no set appears.
    const QString damaged = QStringLiteral("001_damaged_ZqData.db");
    // The damaged file gets a name starting with 001_, so it is treated like a backup of set 001.
    ASSERT_TRUE(QFile::copy(dataDir() + QStringLiteral("/Backup/") + file,
                            dataDir() + QStringLiteral("/Backup/") + damaged));
    {
        QFile f(dataDir() + QStringLiteral("/Backup/") + damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Overwrites 4096-byte blocks every 32768 bytes, starting at offset 16384 and stopping
        // before the last 4096 bytes. For a 100000-byte file, the blocks at 16384, 49152 and 81920
        // are overwritten; 114688 is past the limit. The enclosing block closes the file, so the
        // writes reach the disk before the restore reads it.
        for (qint64 at = 4 * 4096; at < f.size() - 4096; at += 8 * 4096) {
            f.seek(at);
            f.write(QByteArray(4096, '\x77'));
        }
    }
    chosenFile = damaged;
    chosenNo = QStringLiteral("R32");
    messages().clearShown();
    m.restoreData();
    // The damaged backup is refused with the restore-error prefix, and neither an account record
    // nor an R32 folder is left behind.
    EXPECT_TRUE(messages().last().text.startsWith(QStringLiteral("帐套恢复出错！")))
        << messages().last().text.toStdString();
    EXPECT_FALSE(accountNos(m).contains(QStringLiteral("R32")));
    EXPECT_FALSE(QDir(dataDir() + QStringLiteral("/R32")).exists());

    // Over the existing, unused R31: confirmed, its SYS password, then replaced whole. First a
    // change in R31 that the restore takes away.
    {
        // The block ends this client when it closes, so R31 is unused again. The row 9702 is a
        // change that a correct restore must remove.
        auto other = otherClient(QStringLiteral("R31"));
        other->cn().execute(QStringLiteral("pTmp"),
                            QStringLiteral("insert into DQ (ID, MC) values (9702, '恢复后不应在')"));
    }
    TData::makeCurrent(m_data.get());
    chosenFile = file;
    chosenNo = QStringLiteral("R31");
    int prompts = 0;
    // An empty password is supplied, since R31 was restored from 001's backup and the empty
    // password is accepted for its SYS.
    m.passwordPrompt = [&](const QString &, const QString &, QString *pw) {
        ++prompts;
        pw->clear();
        return true;
    };
    messages().clearShown();
    messages().script({QMessageBox::Cancel});
    // The overwrite confirmation comes first. A scripted Cancel there returns false before any
    // password prompt, and R31 still holds row 9702.
    EXPECT_FALSE(m.restoreBackup(file, QStringLiteral("R31"), QStringLiteral("再次恢复")));
    EXPECT_EQ(prompts, 0);
    EXPECT_TRUE(messages().last().text.contains(QStringLiteral("确定要覆盖吗？")));
    EXPECT_TRUE(areaNames(QStringLiteral("R31")).contains(QStringLiteral("恢复后不应在")));

    // Refused while someone works in it.
    {
        // While this client is in R31, the confirmed overwrite is refused as in use. The client
        // goes away when the block ends.
        auto other = otherClient(QStringLiteral("R31"));
        messages().script({QMessageBox::Ok});
        EXPECT_FALSE(m.restoreBackup(file, QStringLiteral("R31"), QStringLiteral("再次恢复")));
        EXPECT_TRUE(messages().last().text.contains(QStringLiteral("正在使用")))
            << messages().last().text.toStdString();
    }
    TData::makeCurrent(m_data.get());
    // Once the server has seen the other client go, the set is replaced.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Every attempt asks the overwrite question again, so Ok is scripted again before each
            // retry within the 5000 ms wait.
            messages().script({QMessageBox::Ok});
            return m.restoreBackup(file, QStringLiteral("R31"), QStringLiteral("再次恢复"));
        },
        5000));
    const QStringList names = areaNames(QStringLiteral("R31"));
    EXPECT_TRUE(names.contains(QStringLiteral("备份标记")));
    EXPECT_FALSE(names.contains(QStringLiteral("恢复后不应在")));
    // The database that the restore replaced is kept in a folder under Deleted.
    EXPECT_FALSE(deletedOf(QStringLiteral("R31")).isEmpty()); // the replaced database is kept

    // Over the session's own set: refused at once.
    messages().clearShown();
    // Restoring over 001, the session's own set, is refused without a confirmation question:
    // exactly one message is shown.
    EXPECT_FALSE(m.restoreBackup(file, QStringLiteral("001"), QStringLiteral("x")));
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_TRUE(messages().last().text.contains(QStringLiteral("正在使用")));

    // Cancelling the dialog: nothing happens.
    m.restorePrompt = [](const QVariantList &, QString *, QString *, QString *) { return false; };
    messages().clearShown();
    m.restoreData();
    EXPECT_TRUE(messages().shown().isEmpty());
    adminSql(QStringLiteral("delete from DQ where ID = 9701"));
}

// Another client keeps saving documents (master and lines in one batch) while the manager backs
// the set up: the backup is a sound database holding every document committed before it began,
// each one whole.
TEST_F(AccountManagerTest, BackupWhileAnotherClientSavesDocuments)
{
    // Document IDs start at 980001, so the test's rows can be counted and deleted by an ID range
    // that the other data does not use.
    constexpr int kFirst = 980001;
    // committed holds the highest ID stored so far; kFirst - 1 means nothing has been committed
    // yet.
    std::atomic<int> committed{kFirst - 1};
    std::atomic<bool> stop{false};
    std::atomic<bool> failed{false};
    // The saver thread uses its own RemoteConnection, logged in as SYS to set 001. It repeatedly
    // sends one master row and its five lines as a single batch.
    std::thread saver([&] {
        try {
            zq::remote::RemoteConnection cn;
            cn.connectTo(server()->host(), server()->port(), QStringLiteral("datas"));
            cn.call(QStringLiteral("ConnectAct"), {QString(), QStringLiteral("001"), QString(), QString()});
            cn.call(QStringLiteral("Login"), {QStringLiteral("SYS"), QString()});
            for (int id = kFirst; !stop; ++id) {
                QList<zq::wire::BatchStep> steps;
                zq::wire::BatchStep master;
                master.provider = QStringLiteral("pTmp");
                master.commandText =
                    QStringLiteral("insert into CGSHZB (ID, DJBH, RQ, uFlag) values (?, ?, #2026-12-01#, 0)");
                master.params = {id, QStringLiteral("BK%1").arg(id)};
                steps << master;
                for (int hh = 1; hh <= 5; ++hh) {
                    zq::wire::BatchStep line;
                    line.provider = QStringLiteral("pTmp");
                    line.commandText =
                        QStringLiteral("insert into CGSH (ZBID, HH, HPID, SL, DJ) values (?, ?, 1, ?, 2.5)");
                    line.params = {id, hh, hh};
                    steps << line;
                }
                cn.applyBatch(steps);
                // committed is updated only after applyBatch returns, so every ID up to committed
                // is a document fully stored by the server.
                committed = id;
            }
        } catch (const std::exception &) {
            // Exceptions are caught here and recorded in failed instead of escaping the thread.
            failed = true;
        }
    });
    // Waits until at least 11 documents (980001 through 980011) are stored, or the saver fails,
    // for up to 10000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return committed >= kFirst + 10 || failed; }, 10000));
    TfrmZTManager m(*m_data);
    // before and after bracket the backup call. Every document at or below before was committed
    // ahead of the backup, and none above after can be in it.
    const int before = committed;
    const QString file = m.backupCurrentAccount();
    const int after = committed;
    stop = true;
    // The thread is stopped and joined before the results are checked.
    saver.join();
    ASSERT_FALSE(failed);
    ASSERT_FALSE(file.isEmpty()) << messages().last().text.toStdString();

    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dataDir() + QStringLiteral("/Backup/") + file).toUtf8().constData(), &db,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    // Runs a query that returns a single number and gives the first column of the first row, or -1
    // when no row comes back.
    const auto number = [db](const char *sql) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        const qint64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return v;
    };
    sqlite3_stmt *check = nullptr;
    // integrity_check returns the single row "ok" when the database file is sound.
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    const qint64 masters = number("select count(*) from CGSHZB where ID between 980001 and 989999");
    // Example: if before is 980020, the backup must hold at least 20 documents.
    EXPECT_GE(masters, before - kFirst + 1); // every document committed before the backup began
    EXPECT_LE(masters, after - kFirst + 1);
    // The IDs are stored in sequence from kFirst, so a maximum of kFirst + masters - 1 means there
    // are no gaps. For example, 25 masters must end at 980025.
    EXPECT_EQ(number("select max(ID) from CGSHZB where ID between 980001 and 989999"),
              kFirst + masters - 1); // no gaps
    // Every master is saved with exactly five lines, so 25 masters must have 125 lines. A torn
    // batch would break the product.
    EXPECT_EQ(number("select count(*) from CGSH where ZBID between 980001 and 989999"),
              masters * 5); // each whole
    sqlite3_close(db);
    // The lines are deleted before their masters.
    adminSql(QStringLiteral("delete from CGSH where ZBID between 980001 and 989999"));
    adminSql(QStringLiteral("delete from CGSHZB where ID between 980001 and 989999"));
}

// The restore dialog refuses a missing choice, code or name and stays open.
TEST_F(AccountManagerTest, RestoreDialogRequiresItsFields)
{
    // One listed backup of 5 * 1024 * 1024 bytes, which the size column shows as "5.0 MB".
    zq::admin::THuiFZTFrm dlg(
        {zq::admin::BackupFile{QStringLiteral("001_20260101_ZqData.db"), QStringLiteral("001"),
                               5 * 1024 * 1024, QStringLiteral("2026-01-01 10:00")}});
    dlg.show();
    EXPECT_EQ(dlg.backupList()->item(0, 3)->text(), QStringLiteral("5.0 MB"));
    const struct {
        const char *code;
        const char *name;
        const char *message;
    } cases[] = {{"", "名", "帐套代码不能为空"}, {"R40", "", "帐套名称不能为空"}};
    for (const auto &c : cases) {
        dlg.codeEdit()->setText(QString::fromUtf8(c.code));
        dlg.nameEdit()->setText(QString::fromUtf8(c.name));
        dlg.findChild<QPushButton *>(QStringLiteral("btnRestore"))->click();
        EXPECT_EQ(messages().last().text, QString::fromUtf8(c.message));
        EXPECT_TRUE(dlg.isVisible());
    }
    dlg.codeEdit()->setText(QStringLiteral("R40"));
    dlg.nameEdit()->setText(QStringLiteral("名"));
    // With both fields filled, the dialog is accepted, and backupFile() reports the only listed
    // file even though no row was clicked.
    dlg.findChild<QPushButton *>(QStringLiteral("btnRestore"))->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.backupFile(), QStringLiteral("001_20260101_ZqData.db"));
}

// The menu's 备份数据 runs the backup alone (no list window); 帐套管理 opens the list.
TEST_F(AccountManagerTest, MenuCommandsRunWithoutTheList)
{
    ASSERT_TRUE(zq::session::IsWindowClassRegistered(QStringLiteral("TfrmZTManager")));
    messages().clearShown();
    messages().script({QMessageBox::Ok});
    // The "Backup" argument runs the backup without opening the list window. Ok answers the backup
    // question, and the call returns false because no window was accepted.
    EXPECT_FALSE(zq::session::ShowModalByClass(QStringLiteral("TfrmZTManager"), QStringLiteral("Backup")));
    EXPECT_TRUE(messages().last().text.startsWith(QStringLiteral("帐套备份完成。")))
        << messages().last().text.toStdString();

    // Registers a handler that runs once a TfrmZTManager becomes modal. It checks the title and
    // closes the window, so the modal call below returns.
    whenModal<TfrmZTManager>([](TfrmZTManager *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("帐套管理"));
        w->findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
    });
    EXPECT_TRUE(zq::session::ShowModalByClass(QStringLiteral("TfrmZTManager")));
}

TEST_F(AccountManagerTest, Screenshot)
{
    // ScreenshotLook fixes the look used for the saved images while it lives.
    ScreenshotLook look;
    TfrmZTManager m(*m_data);
    m.show();
    // Pending events are processed so layout and painting are complete before the window is
    // grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(m.grab().save(screenshotPath(QStringLiteral("account-manager.png"))));
    zq::admin::THuiFZTFrm dlg(
        {zq::admin::BackupFile{QStringLiteral("001_20261217_ZqData.db"), QStringLiteral("001"),
                               3 * 1024 * 1024 + 400000, QStringLiteral("2026-12-17 09:30")},
         zq::admin::BackupFile{QStringLiteral("001_20261216_ZqData.db"), QStringLiteral("001"),
                               3 * 1024 * 1024, QStringLiteral("2026-12-16 18:05")}});
    dlg.codeEdit()->setText(QStringLiteral("002"));
    dlg.nameEdit()->setText(QStringLiteral("恢复的帐套"));
    dlg.show();
    QApplication::processEvents();
    EXPECT_TRUE(dlg.grab().save(screenshotPath(QStringLiteral("account-restore.png"))));
}

} // namespace
