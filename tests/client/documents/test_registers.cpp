// The document registers (date range, status tabs, kind query with left joins, delete of a
// draft, opening the document window in its modes) and the drill-down, over the real server
// with documents inserted directly and real widgets offscreen.

#include "client/data/clientsettings.h"
#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/global.h"
#include "client/data/inifile.h"
#include "client/data/systemfunctionright.h"
#include "client/data/windowregistry.h"
#include "client/documents/comdcview.h"
#include "client/documents/documentwindowfactory.h"
#include "client/documents/documentwindows.h"
#include "client/documents/drilldown.h"
#include "client/documents/frmcgddzb.h"
#include "client/documents/frmcomdczb.h"
#include "client/documents/frmpurinwork.h"
#include "client/documents/frmpuroutwork.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messageservice.h"
#include "schema/documentkinds.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QTabBar>
#include <QTest>
#include <QTimer>

using zq::dataset::ClientDataSet;
using zq::documents::ComDcView;
using zq::documents::DocumentWindowRequest;
using zq::documents::TfrmPurInWork;
using zq::widgets::ScriptedMessages;

namespace
{

// What a document window opened by a register or a drill-down was asked for and saw.
struct Opened {
    // The request as the factory passed it; tests compare its openMode, singleBill and
    // windowClass.
    DocumentWindowRequest request;
    QString billNo; // the master dataset's current row
    // Stays -1 when the master dataset was not open when the window was built.
    int rows = -1;  // rows of the master dataset
};

// A stand-in document window: records its request and the shared master dataset, optionally
// changes the current document as a window would on "保存", and closes.
QDialog *fakeWindow(const DocumentWindowRequest &r, const QString &dataSetName, QList<Opened> *log,
                    const std::function<void(ClientDataSet &)> &edit = {})
{
    ClientDataSet &master = zq::session::TData::instance()->ds(dataSetName);
    Opened o;
    o.request = r;
    o.rows = master.isActive() ? master.recordCount() : -1;
    // Read only when there is a current row; otherwise billNo stays empty.
    if (master.isActive() && !master.isEmpty())
        o.billNo = master.fieldByName(QStringLiteral("DJBH")).asString();
    log->append(o);
    // The edit runs before the dialog is built, so the caller's changes are already posted when
    // control returns to it.
    if (edit)
        edit(master);
    // Parented to the requester, and the zero-delay timer rejects it once the event loop runs, so
    // a modal loop started on it ends without user input.
    auto *d = new QDialog(r.parent);
    QTimer::singleShot(0, d, &QDialog::reject);
    return d;
}

// The purchase-receipt register with its window replaced by the stand-in.
class ReceiptRegister : public TfrmPurInWork
{
public:
    void FormCreate() override
    {
        WindowClass = QStringLiteral("TestReceiptWindow");
        TfrmPurInWork::FormCreate();
    }
};

// Fixture over a live session: each test gets a fresh TGlobal, keeps the audit-level setting it
// may change, and clears the CS2031 receipts so the fixed IDs below never collide with rows left
// by an earlier run.
class RegisterTest : public SysSessionTest
{
protected:
    void SetUp() override
    {
        SysSessionTest::SetUp();
        m_global = std::make_unique<zq::session::TGlobal>();
        // Kept here and restored in TearDown, because tests change fAuditNum on the shared rights
        // object.
        m_levels = zq::session::SystemRights().fAuditNum;
        // Both masters and lines are removed by bill number, so leftover rows neither break the
        // inserts with duplicate IDs nor add rows to the lists being counted.
        ASSERT_TRUE(zq::session::RunSql(QStringLiteral("delete from CGSHZB where DJBH like 'CS2031%'")));
        ASSERT_TRUE(zq::session::RunSql(QStringLiteral("delete from CGSH where DJBH like 'CS2031%'")));
    }
    void TearDown() override
    {
        zq::session::SystemRights().fAuditNum = m_levels;
        // Released before the base TearDown, the reverse of the order SetUp creates things in.
        m_global.reset();
        SysSessionTest::TearDown();
    }
    // A purchase receipt stored directly: master and two lines.
    static void receipt(qint64 id, const QString &date, int flag, qint64 supplier = 1, double amount = 100)
    {
        // The bill number is the ID with a CS prefix, so SetUp's 'CS2031%' cleanup matches every
        // receipt made from an ID that starts with 2031.
        const QString no = QStringLiteral("CS%1").arg(id);
        // Warehouse, account and other columns are fixed at 1; only ID, bill number, date,
        // supplier, amount and flag change between calls.
        ASSERT_TRUE(zq::session::RunSql(
            QStringLiteral(
                "insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, JE, uFlag, CZY, SFKFSID, ZHID, FPLX) "
                "values (?, ?, ?, ?, 1, ?, ?, 'SYS', 1, 1, 1)"),
            {id, no, date, supplier, amount, flag}));
        // Two lines, each 5 at 10, share the master's ID, date and bill number; the delete test
        // counts them by ZBID.
        for (int hh = 1; hh <= 2; ++hh)
            ASSERT_TRUE(zq::session::RunSql(QStringLiteral("insert into CGSH (ZBID, HH, RQ, HPID, SL, DJ, "
                                                           "DJBH, CKID) values (?, ?, ?, 1, 5, 10, ?, 1)"),
                                            {id, hh, date, no}));
    }
    // Writes the CurrentWork section that defaultRegisterDateRange reads; the empty defaults clear
    // dates left by an earlier call.
    static void writeRange(const QString &index, const QString &a = {}, const QString &b = {},
                           const QString &day = {})
    {
        zq::session::IniFile ini(zq::session::ClientSettings::systemSetPath());
        ini.writeString(QStringLiteral("CurrentWork"), QStringLiteral("ItemIndex"), index);
        ini.writeString(QStringLiteral("CurrentWork"), QStringLiteral("DateA"), a);
        ini.writeString(QStringLiteral("CurrentWork"), QStringLiteral("DateB"), b);
        ini.writeString(QStringLiteral("CurrentWork"), QStringLiteral("Day"), day);
    }
    // Keeps the dataset's row order, so comparing the list also checks the sort.
    static QStringList billNos(ClientDataSet &ds)
    {
        QStringList out;
        const int f = ds.fieldByName(QStringLiteral("DJBH")).index();
        for (int row = 0; row < ds.recordCount(); ++row)
            out << ds.valueAt(row, f).toString();
        return out;
    }
    // Only a default; SetUp overwrites it with the rights object's value.
    int m_levels = 1;
    std::unique_ptr<zq::session::TGlobal> m_global; // the permission object and company settings
};

} // namespace

// Each case stores an ItemIndex with its dates or day count and checks the range built for a fixed
// day. Index 1 spans the month, 1 to 31. Index 2 with Day 10 goes back from day 17 to day 7. Index
// 3 uses DateA and DateB when given, and falls back to the single day when both are empty. An
// empty index acts as 0. Index 4 keeps the day but turns the date filter off.
TEST_F(RegisterTest, DefaultDateRangeFollowsTheSystemSettings)
{
    const QDate today(2031, 3, 17);
    struct Case {
        const char *index, *a, *b, *day;
        QDate from, to;
        bool useDate;
    };
    const Case cases[] = {
        {"", "", "", "", today, today, true},
        {"0", "", "", "", today, today, true},
        {"1", "", "", "", QDate(2031, 3, 1), QDate(2031, 3, 31), true},
        {"2", "", "", "10", QDate(2031, 3, 7), today, true},
        {"3", "2031-01-05", "2031-02-06", "", QDate(2031, 1, 5), QDate(2031, 2, 6), true},
        {"3", "", "", "", today, today, true},
        {"4", "", "", "", today, today, false},
    };
    for (const Case &c : cases) {
        writeRange(QLatin1String(c.index), QLatin1String(c.a), QLatin1String(c.b), QLatin1String(c.day));
        const zq::documents::RegisterDateRange r = zq::documents::defaultRegisterDateRange(today);
        // The index is streamed into each failure so the cases can be told apart.
        EXPECT_EQ(r.from, c.from) << c.index;
        EXPECT_EQ(r.to, c.to) << c.index;
        EXPECT_EQ(r.useDate, c.useDate) << c.index;
    }
}

// Five receipts, four of them in March; the April one stays outside the stored range until the end
// date moves.
TEST_F(RegisterTest, ListsByDateAndStatusAndKeepsRowsWithMissingNames)
{
    receipt(2031030001, QStringLiteral("2031-03-10"), 0);
    receipt(2031030002, QStringLiteral("2031-03-11"), 1);
    receipt(2031030003, QStringLiteral("2031-03-12"), 2, 1, 250);
    receipt(2031030004, QStringLiteral("2031-03-13"), 0, 99999); // its supplier is gone
    receipt(2031040001, QStringLiteral("2031-04-02"), 0);
    writeRange(QStringLiteral("3"), QStringLiteral("2031-03-01"), QStringLiteral("2031-03-31"));
    // Set before the view opens, so the status tabs below work with two audit levels.
    zq::session::SystemRights().fAuditNum = 2;

    ScreenshotLook look;
    ComDcView view(std::make_unique<TfrmPurInWork>());
    view.show();
    ClientDataSet &ds = *view.part().dataSet();
    EXPECT_EQ(view.windowTitle(), QStringLiteral("采购入库单总表"));
    // Lets pending layout and paint events run before grab, so the saved image shows the loaded
    // grid.
    QApplication::processEvents();
    view.grab().save(screenshotPath(QStringLiteral("documents-register-purchase-receipts.png")));
    // Bill numbers and dates rise together here, so the expected order holds whichever of the two
    // the list sorts by; April's receipt is left out by the range.
    EXPECT_EQ(billNos(ds), (QStringList{QStringLiteral("CS2031030001"), QStringLiteral("CS2031030002"),
                                        QStringLiteral("CS2031030003"), QStringLiteral("CS2031030004")}));
    ASSERT_TRUE(ds.locate(QStringLiteral("DJBH"), QStringLiteral("CS2031030004")));
    // A supplier ID with no supplier row still lists, with an empty name; an inner join would have
    // dropped the row.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("aGYSMC")).asString(), QString());
    EXPECT_EQ(view.dateFrom()->date(), QDate(2031, 3, 1));
    EXPECT_EQ(view.grid()->footerText(0), QStringLiteral("合计"));
    // Commas are stripped in case the footer groups thousands; the four March amounts, 100 + 100 +
    // 250 + 100, give 550.
    EXPECT_TRUE(view.grid()
                    ->footerText(view.grid()->findColumn(QStringLiteral("JE")))
                    .remove(QLatin1Char(','))
                    .contains(QStringLiteral("550")));

    // "草稿" with two audit levels: uFlag 0 and 1; "审核": uFlag 2.
    auto *tabs = view.findChild<QTabBar *>(QStringLiteral("TabStatus"));
    // Tab 1 keeps flags 0 and 1, so only the 250 receipt, with flag 2, drops out.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(billNos(ds), (QStringList{QStringLiteral("CS2031030001"), QStringLiteral("CS2031030002"),
                                        QStringLiteral("CS2031030004")}));
    tabs->setCurrentIndex(2);
    EXPECT_EQ(billNos(ds), QStringList{QStringLiteral("CS2031030003")});
    // Back to the first tab, so the date checks below count every flag.
    tabs->setCurrentIndex(0);

    // A changed date reloads.
    view.dateTo()->setDate(QDate(2031, 4, 30));
    // Emitted by hand, because setDate from code does not finish an edit the way typing does; the
    // register reloads on this signal.
    emit view.dateTo()->editingFinished();
    // Moving the end date into April brings in the fifth receipt.
    EXPECT_EQ(ds.recordCount(), 5);

    // Without "日期:" every document; F2 toggles it back.
    view.dateCheck()->setChecked(false);
    EXPECT_FALSE(view.dateFrom()->isEnabled());
    // With the box unchecked the count matches the whole CGSHZB table, including rows that other
    // tests own.
    EXPECT_EQ(ds.recordCount(),
              zq::session::QueryValue(QStringLiteral("select count(*) from CGSHZB")).toInt());
    // aDate is the F2 action: it checks the box again, re-enables the date and filters back to
    // five rows.
    view.findChild<QAction *>(QStringLiteral("aDate"))->trigger();
    EXPECT_TRUE(view.dateCheck()->isChecked());
    EXPECT_TRUE(view.dateFrom()->isEnabled());
    EXPECT_EQ(ds.recordCount(), 5);
    view.reject();
}

// One draft and one receipt with flag 1 in May; with the audit level left as the session set it,
// the delete refuses flag 1.
TEST_F(RegisterTest, DeleteRemovesOnlyADraftWithItsLines)
{
    receipt(2031050001, QStringLiteral("2031-05-10"), 0);
    receipt(2031050002, QStringLiteral("2031-05-11"), 1);
    writeRange(QStringLiteral("3"), QStringLiteral("2031-05-01"), QStringLiteral("2031-05-31"));
    ComDcView view(std::make_unique<TfrmPurInWork>());
    view.show();
    ClientDataSet &ds = *view.part().dataSet();
    ASSERT_EQ(ds.recordCount(), 2);
    // Counts lines on the server, not in the dataset, so it shows what the delete committed.
    auto lines = [](qint64 id) {
        return zq::session::QueryValue(QStringLiteral("select count(*) from CGSH where ZBID = ?"), {id})
            .toInt();
    };

    // Audited: refused before any question.
    {
        // No answers are scripted, because the refusal must come before any question is asked.
        ScriptedMessages messages;
        ASSERT_TRUE(ds.locate(QStringLiteral("DJBH"), QStringLiteral("CS2031050002")));
        view.action(QStringLiteral("aDel"))->trigger();
        ASSERT_EQ(messages->shown().size(), 1);
        EXPECT_EQ(messages->shown().at(0).text,
                  QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据"));
        EXPECT_EQ(lines(2031050002), 2);
    }
    // A draft, answered No: nothing happens.
    {
        // The scripted No answers the confirmation; the row count and the server lines both stay
        // as they were.
        ScriptedMessages messages({QMessageBox::No});
        ASSERT_TRUE(ds.locate(QStringLiteral("DJBH"), QStringLiteral("CS2031050001")));
        view.action(QStringLiteral("aDel"))->trigger();
        ASSERT_EQ(messages->shown().size(), 1);
        EXPECT_EQ(messages->shown().at(0).text, QStringLiteral("确定要删除此项资料吗?"));
        EXPECT_EQ(messages->shown().at(0).title, QStringLiteral("资料删除"));
        EXPECT_EQ(ds.recordCount(), 2);
        EXPECT_EQ(lines(2031050001), 2);
    }
    // Audited by another user after the list was read: refused when it commits, the row shown
    // as it is now, nothing deleted.
    {
        // Changes the flag behind the register, so the cached row still reads as a draft and
        // passes the first check.
        ASSERT_TRUE(zq::session::RunSql(QStringLiteral("update CGSHZB set uFlag = 1 where ID = 2031050001")));
        ScriptedMessages messages({QMessageBox::Yes});
        ASSERT_TRUE(ds.locate(QStringLiteral("DJBH"), QStringLiteral("CS2031050001")));
        view.action(QStringLiteral("aDel"))->trigger();
        // Two messages: the confirmation, answered Yes, then the refusal raised when the delete
        // commits.
        ASSERT_EQ(messages->shown().size(), 2);
        EXPECT_EQ(messages->shown().at(1).text,
                  QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据"));
        EXPECT_EQ(lines(2031050001), 2);
        ASSERT_TRUE(ds.locate(QStringLiteral("DJBH"), QStringLiteral("CS2031050001")));
        // The refused row is read again from the server, so it shows flag 1 rather than the cached
        // 0.
        EXPECT_EQ(ds.fieldByName(QStringLiteral("uFlag")).asInteger(), 1);
        // Restored and refreshed so the next block deletes a real draft.
        ASSERT_TRUE(zq::session::RunSql(QStringLiteral("update CGSHZB set uFlag = 0 where ID = 2031050001")));
        view.part().aRefreshExecute();
    }
    // The Delete key in the grid, answered Yes: master and lines are gone, on the server and in
    // the list.
    {
        ScriptedMessages messages({QMessageBox::Yes});
        ASSERT_TRUE(ds.locate(QStringLiteral("DJBH"), QStringLiteral("CS2031050001")));
        // The key goes to the grid widget and must reach the same delete as aDel, with one
        // confirmation.
        QTest::keyClick(view.grid(), Qt::Key_Delete);
        ASSERT_EQ(messages->shown().size(), 1);
        EXPECT_EQ(ds.recordCount(), 1);
        // No pending changes are left: the delete was applied, not only taken out of the local
        // rows.
        EXPECT_EQ(ds.changeCount(), 0);
        EXPECT_EQ(lines(2031050001), 0);
        EXPECT_EQ(
            zq::session::QueryValue(QStringLiteral("select count(*) from CGSHZB where ID = ?"), {2031050001})
                .toInt(),
            0);
    }
    view.reject();
}

TEST_F(RegisterTest, OpensTheDocumentWindowInItsModesOnTheSharedDataSet)
{
    receipt(2031060001, QStringLiteral("2031-06-10"), 0);
    receipt(2031060002, QStringLiteral("2031-06-11"), 0);
    writeRange(QStringLiteral("3"), QStringLiteral("2031-06-01"), QStringLiteral("2031-06-30"));
    QList<Opened> log;
    zq::documents::RegisterDocumentWindow(
        QStringLiteral("TestReceiptWindow"), [&log](const DocumentWindowRequest &r) {
            // "M": the window saves a new amount, as its 保存 does.
            return fakeWindow(r, QStringLiteral("Cgshzb"), &log, [&r](ClientDataSet &master) {
                // Only the modify request saves; new and view leave the row alone.
                if (r.openMode != QLatin1String("M"))
                    return;
                master.edit();
                master.fieldByName(QStringLiteral("JE")).setValue(321.5);
                master.post();
                // A result of 0 means no errors, so the new amount is on the server.
                ASSERT_EQ(master.applyUpdates(0), 0);
            });
        });
    ComDcView view(std::make_unique<ReceiptRegister>());
    view.show();
    ClientDataSet &ds = *view.part().dataSet();
    // Puts the cursor on the second receipt, so each window's view of the shared current row can
    // be checked.
    ASSERT_TRUE(ds.locate(QStringLiteral("DJBH"), QStringLiteral("CS2031060002")));
    view.action(QStringLiteral("aNew"))->trigger();
    view.action(QStringLiteral("aModify"))->trigger();
    view.findChild<QAction *>(QStringLiteral("aView"))->trigger();
    ASSERT_EQ(log.size(), 3);
    const QStringList modes{log.at(0).request.openMode, log.at(1).request.openMode,
                            log.at(2).request.openMode};
    EXPECT_EQ(modes, (QStringList{QStringLiteral("A"), QStringLiteral("M"), QStringLiteral("V")}));
    // Even the new-document request sees the list's two rows and its current bill, because all
    // three share the register's dataset; none asks for a single bill.
    for (const Opened &o : log) {
        EXPECT_EQ(o.billNo, QStringLiteral("CS2031060002"));
        EXPECT_EQ(o.rows, 2);
        EXPECT_FALSE(o.request.singleBill);
    }
    // What the window saved shows in the register at once.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DJBH")).asString(), QStringLiteral("CS2031060002"));
    // 321.5 shows without a refresh, because the window edited the very dataset the grid shows.
    EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("JE")).asFloat(), 321.5);

    // Enter opens while "打开" may, else it shows; an empty list offers neither.
    EXPECT_EQ(view.action(QStringLiteral("aModify"))->shortcut(), QKeySequence(Qt::Key_Return));
    // No receipts fall in this July range, so the list comes back empty.
    view.dateFrom()->setDate(QDate(2031, 7, 1));
    view.dateTo()->setDate(QDate(2031, 7, 2));
    emit view.dateTo()->editingFinished();
    EXPECT_EQ(ds.recordCount(), 0);
    // With no rows, view and modify are both disabled, so Return opens nothing.
    EXPECT_FALSE(view.findChild<QAction *>(QStringLiteral("aView"))->isEnabled());
    EXPECT_FALSE(view.action(QStringLiteral("aModify"))->isEnabled());
    view.reject();
}

// Each kind with a master provider must build list SQL with no inner joins, so masters whose
// referenced rows are gone still list.
TEST_F(RegisterTest, EveryKindsListQueryOpens)
{
    // Registers and the drill-down build on the master list query of each kind.
    for (const zq::schema::DocumentKind &k : zq::schema::documentKinds()) {
        if (k.masterProvider.isEmpty())
            continue;
        const QString sql = zq::documents::masterListSql(k);
        ASSERT_FALSE(sql.isEmpty()) << k.caption.toStdString();
        EXPECT_FALSE(sql.contains(QStringLiteral("inner join"), Qt::CaseInsensitive)) << sql.toStdString();
        ClientDataSet ds;
        ds.setConnection(&m_data->cn());
        ds.setProviderName(k.masterProvider);
        // The appended where clause relies on the Z alias; ID 0 and a two-day range only prove the
        // query parses and opens, and the rows returned do not matter.
        ds.setCommandText(sql + QStringLiteral(" where Z.ID = ? and Z.RQ between ? and ? order by Z.DJBH"));
        ds.setParams({0, QStringLiteral("2000-01-01"), QStringLiteral("2000-01-02")});
        // The caption and the SQL in the message show which kind failed.
        EXPECT_NO_THROW(ds.open()) << k.caption.toStdString() << ": " << sql.toStdString();
    }
}

TEST_F(RegisterTest, DrillDownOpensOneDocumentReadOnly)
{
    // The routes of the purchase kinds (their windows are the purchase documents').
    for (const char *kind : {"采购收货", "采购入库", "现金采购", "挂帐采购"}) {
        const zq::documents::DrillDownTarget t = zq::documents::drillDownTarget(QString::fromUtf8(kind));
        EXPECT_EQ(t.masterDataSet, QStringLiteral("Cgshzb")) << kind;
        EXPECT_EQ(t.windowClass, QStringLiteral("TfrmPurIn")) << kind;
    }
    EXPECT_EQ(zq::documents::drillDownTarget(QStringLiteral("采购退货")).windowClass,
              QStringLiteral("TfrmPurOut"));

    // Opening, with stand-ins for windows no part of this library builds yet (a sales out
    // document and an expense document), so the purchase windows stay registered as they are.
    for (const char *sqlText :
         {"delete from XSKDZB where ID in (2031080005, 2031080006)",
          "delete from FYKZZB where ID = 2031080007",
          "insert into XSKDZB (ID, DJBH, RQ, KHID, CKID, JE, uFlag, CZY) "
          "values (2031080005, 'XS2031080005', '2031-08-12', 1, 1, 80, 1, 'SYS')",
          "insert into XSKDZB (ID, DJBH, RQ, KHID, CKID, JE, uFlag, CZY) "
          "values (2031080006, 'XS2031080006', '2031-08-12', 99999, 99999, 90, 1, 'SYS')",
          "insert into FYKZZB (ID, DJBH, RQ, JE, uFlag, CZY) values (2031080007, 'KZ2031080007', "
          "'2031-08-13', 20, 1, 'SYS')"})
        ASSERT_TRUE(zq::session::RunSql(QString::fromUtf8(sqlText))) << sqlText;
    QList<Opened> log;
    for (const auto &[cls, dataSet] : {std::pair{"TfrmSalOunt", "Xskdzb"}, std::pair{"TfrmFykz", "Fykzzb"}}) {
        const QString name = QLatin1String(dataSet);
        zq::documents::RegisterDocumentWindow(
            QLatin1String(cls),
            [&log, name](const DocumentWindowRequest &r) { return fakeWindow(r, name, &log); });
    }
    struct Case {
        const char *kind;
        qint64 id;
        const char *window; // "" : no window
        const char *billNo;
        bool refused;
    };
    // Refused cases expect one failure message; the order and history kinds open nothing and show
    // nothing.
    const Case cases[] = {
        {"挂帐销售", 2031080005, "TfrmSalOunt", "XS2031080005", false},
        {"现金销售", 2031080006, "TfrmSalOunt", "XS2031080006", false}, // customer gone: still opens
        {"费用开支", 2031080007, "TfrmFykz", "KZ2031080007", false},
        {"", 2031080005, "", "", true},
        {"销售出库", 0, "", "", true},
        {"销售出库", -3, "", "", true},
        {"销售出库", 2031089999, "", "", true}, // no such document
        {"不存在的类型", 2031080005, "", "", true},
        {"采购订单", 2031080005, "", "", false}, // order and history rows open nothing
        {"销售收款过程", 5, "", "", false},
    };
    // Its text is kept so the test can check afterwards that the drill-down's one-document query
    // did not stay on this shared dataset.
    ClientDataSet &master = m_data->ds(QStringLiteral("Xskdzb"));
    const QString ownText = master.commandText();
    for (const Case &c : cases) {
        log.clear();
        // A fresh recorder per case, so each case's messages are counted on their own.
        ScriptedMessages messages;
        zq::documents::OpenDocumentDrillDown(QString::fromUtf8(c.kind), c.id);
        if (c.refused) {
            ASSERT_EQ(messages->shown().size(), 1) << c.kind;
            EXPECT_EQ(messages->shown().at(0).text, QStringLiteral("不能打开此单据。"));
            EXPECT_EQ(messages->shown().at(0).title, QStringLiteral("操作失败"));
        } else {
            EXPECT_TRUE(messages->shown().isEmpty()) << c.kind;
        }
        if (QByteArray(c.window).isEmpty()) {
            EXPECT_TRUE(log.isEmpty()) << c.kind;
            continue;
        }
        ASSERT_EQ(log.size(), 1) << c.kind;
        EXPECT_EQ(log.at(0).request.windowClass, QLatin1String(c.window));
        EXPECT_EQ(log.at(0).request.openMode, QStringLiteral("V"));
        EXPECT_TRUE(log.at(0).request.singleBill);
        // When the window opens, the master dataset holds only the chosen document, in view mode.
        EXPECT_EQ(log.at(0).rows, 1) << c.kind;
        EXPECT_EQ(log.at(0).billNo, QLatin1String(c.billNo));
    }
    // The master dataset has its own text back for the next window.
    EXPECT_EQ(master.commandText(), ownText);
}

// Registers the real windows, opens the purchase-receipt register by class name as the menu does,
// then opens each of the three registers directly.
TEST_F(RegisterTest, PurchaseRegistersOpenFromTheMenu)
{
    zq::documents::registerDocumentWindows();
    for (const char *cls : {"TfrmPurInWork", "TfrmPurOutWork", "TfrmCgddzb"})
        EXPECT_TRUE(zq::session::IsWindowClassRegistered(QLatin1String(cls))) << cls;
    struct Case {
        std::function<std::unique_ptr<zq::documents::TfrmComDczb>()> make;
        QString caption;
        QString dataSet;
    };
    const Case cases[] = {
        {[] { return std::make_unique<TfrmPurInWork>(); }, QStringLiteral("采购入库单总表"),
         QStringLiteral("Cgshzb")},
        {[] { return std::make_unique<zq::documents::TfrmPurOutWork>(); }, QStringLiteral("采购退货单总表"),
         QStringLiteral("Cgthzb")},
        {[] { return std::make_unique<zq::documents::TfrmCgddzb>(); }, QStringLiteral("采购订单总表"),
         QStringLiteral("Cgddzb")},
    };
    // Index 4 turns the date filter off, which the loop checks through the unchecked date box.
    writeRange(QStringLiteral("4"));
    // The menu's way: by class name, modal.
    QString shownTitle;
    // Hooks the next modal ComDcView to read its title and close it, so ShowModalByClass returns.
    whenModal<ComDcView>([&shownTitle](ComDcView *v) {
        shownTitle = v->windowTitle();
        v->reject();
    });
    zq::session::ShowModalByClass(QStringLiteral("TfrmPurInWork"), {}, QStringLiteral("mnuCgsh"));
    EXPECT_EQ(shownTitle, QStringLiteral("采购入库单总表"));
    for (const Case &c : cases) {
        ScriptedMessages messages;
        ComDcView view(c.make());
        view.show();
        EXPECT_EQ(view.windowTitle(), c.caption);
        ASSERT_TRUE(view.part().dataSet());
        // Compared in lower case, so the dataset's name may differ in case from the expected one.
        EXPECT_EQ(view.part().dataSet()->name().toLower(), c.dataSet.toLower());
        EXPECT_TRUE(view.part().dataSet()->isActive()) << c.caption.toStdString();
        EXPECT_FALSE(view.dateCheck()->isChecked());
        // No message may appear while a register opens and loads.
        EXPECT_TRUE(messages->shown().isEmpty()) << c.caption.toStdString();
        view.reject();
    }

    // The returns show their return type as text.
    ASSERT_TRUE(zq::session::RunSql(QStringLiteral("delete from CGTHZB where ID = 2031090001")));
    // THLX is stored as 2; the register turns the stored code into text in aTHLX.
    ASSERT_TRUE(zq::session::RunSql(
        QStringLiteral("insert into CGTHZB (ID, DJBH, RQ, GYSID, CKID, JE, THLX, uFlag, CZY) "
                       "values (2031090001, 'CT2031090001', '2031-09-01', 1, 1, 30, 2, 0, 'SYS')")));
    ComDcView returns(std::make_unique<zq::documents::TfrmPurOutWork>());
    returns.show();
    ClientDataSet &ds = *returns.part().dataSet();
    // Fetches every row before locate, so the new return is found even if the list loads in parts.
    ds.fetchAll();
    ASSERT_TRUE(ds.locate(QStringLiteral("DJBH"), QStringLiteral("CT2031090001")));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("aTHLX")).asString(), QStringLiteral("退款转入预付款"));
    returns.reject();
}
