// The ledger list windows (the drill-downs of the summaries): opening, closing and running
// balances on known figures, the header sums, the server-side find and "全部", the client sort,
// the drill-down to the document, the window itself and its picture.

#include "client/documents/documentwindowfactory.h"
#include "client/documents/documentwindows.h"
#include "client/masterdata/comeditview.h"
#include "client/reports/commxview.h"
#include "client/reports/frmarapsalmx.h"
#include "client/reports/frmbbszmx.h"
#include "client/reports/frmbbxjyhmx.h"
#include "client/reports/frmbbyskmx.h"
#include "client/reports/frmcommxfind.h"
#include "client/reports/frmcommxsort.h"
#include "client/reports/ledgerreports.h"
#include "client/reports/rptmodalview.h"
#include "ledgerfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/scriptedmessages.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace zq::reports;
using zq::widgets::ScriptedMessages;

namespace
{

using Rows = QList<QStringList>;

// One drill-down check. `make` builds a fresh list window, `id` goes into FID, `from` and `to`
// give the period, and `opening`, `rows` and `closing` are what the window must show. Each row's
// running balance is the previous balance plus JEA minus JEB. For the first case: 900 − 70 = 830,
// then 830 − 500 = 330, which is the closing.
struct ListCase {
    const char *name;
    // This is a factory rather than a window, so every case starts from a newly built object that
    // carries no rows, filter or sort from an earlier case.
    std::function<std::unique_ptr<TfrmComMx>()> make;
    qint64 id;
    QDate from;
    QDate to;
    double opening;
    Rows rows; // RQ, LX, DJBH, JEA, JEB, JYJE (the running balance; empty where none is kept)
    double closing;
};

// Wraps `make_unique<T>` in a function that returns the common base pointer. This lets one case
// table mix the customer, supplier and cash/bank list classes.
template <class T> std::function<std::unique_ptr<TfrmComMx>()> maker()
{
    return [] { return std::make_unique<T>(); };
}

// The February period that most cases share; it runs from the first day of the month to its last.
const QDate kFeb1(2026, 2, 1);
const QDate kFeb28(2026, 2, 28);

} // namespace

// Adds nothing to `LedgerTest`. `rowsOf` and the seeded documents come from that fixture; the
// separate name only groups these tests.
class LedgerListTest : public LedgerTest
{
};

TEST_F(LedgerListTest, OpeningClosingAndRunningBalances)
{
    // The cash-account case shows the arithmetic: 1,550.50 − 30 = 1,520.50, − 120 = 1,400.50, + 45
    // = 1,445.50, − 200 = 1,245.50. The transfer rows have no document number, so their DJBH is
    // empty.
    const ListCase cases[] = {
        {"customer, February: the undated delivery is in the opening balance",
         maker<TfrmBbYskMx>(),
         9801,
         kFeb1,
         kFeb28,
         900,
         {{"2026-02-05", "销售退货", "XT2026020001", "-70.00", "0.00", "830.00"},
          {"2026-02-20", "销售收款", "XK2026020002", "0.00", "500.00", "330.00"}},
         330},
        {"customer, January: the undated delivery is never a row of the period",
         maker<TfrmBbYskMx>(),
         9801,
         QDate(2026, 1, 1),
         QDate(2026, 1, 31),
         200,
         {{"2026-01-10", "销售出库", "XS2026010001", "700.00", "0.00", "900.00"}},
         900},
        {"customer, a period without movements",
         maker<TfrmBbYskMx>(),
         9801,
         QDate(2026, 4, 1),
         QDate(2026, 4, 30),
         330,
         {},
         330},
        {"supplier, February",
         maker<TfrmArapSalmx>(),
         9801,
         kFeb1,
         kFeb28,
         400,
         {{"2026-02-03", "采购退货", "CT2026020001", "-50.00", "0.00", "350.00"},
          {"2026-02-15", "采购付款", "CF2026020001", "0.00", "200.00", "150.00"}},
         150},
        {"cash account, February: its own opening amount, a transfer out",
         maker<TfrmBbXjyhMx>(),
         9801,
         kFeb1,
         kFeb28,
         1550.5,
         {{"2026-02-05", "销售退货", "XT2026020001", "-30.00", "0.00", "1,520.50"},
          {"2026-02-12", "费用开支", "FY2026020001", "0.00", "120.00", "1,400.50"},
          {"2026-02-18", "其它收入", "SR2026020001", "45.00", "0.00", "1,445.50"},
          {"2026-02-25", "帐户转出", "", "0.00", "200.00", "1,245.50"}},
         1245.5},
        {"bank account, February: a transfer in",
         maker<TfrmBbXjyhMx>(),
         9802,
         kFeb1,
         kFeb28,
         400,
         {{"2026-02-15", "采购付款", "CF2026020001", "0.00", "200.00", "200.00"},
          {"2026-02-20", "销售收款", "XK2026020002", "480.00", "0.00", "680.00"},
          {"2026-02-25", "帐户转入", "", "200.00", "0.00", "880.00"}},
         880},
    };
    // SCOPED_TRACE puts the case name on every failure inside this iteration, so a failing
    // expectation names its case.
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TfrmComMx> part = c.make();
        // FID and both dates are set before Open, because the rows and balances that Open produces
        // are checked against this id and period.
        part->FID = c.id;
        part->FromDate = c.from;
        part->ToDate = c.to;
        part->Open();
        EXPECT_DOUBLE_EQ(part->Opening(), c.opening);
        // The rows are compared as the formatted text of the listed fields, so thousands
        // separators and two decimals are part of the expectation.
        EXPECT_EQ(rowsOf(part->dataSet(), {"RQ", "LX", "DJBH", "JEA", "JEB", "JYJE"}), c.rows);
        EXPECT_DOUBLE_EQ(part->Closing(), c.closing);
        // The running balance of the last row is the closing balance.
        if (!c.rows.isEmpty()) {
            // formatFloat with "#,0.00" turns 1245.5 into "1,245.50", the same form as the
            // running-balance cell, so the two can be compared as text.
            EXPECT_EQ(c.rows.last().last(), zq::dataset::formatFloat(QStringLiteral("#,0.00"), c.closing));
        }
        // Nothing of the running balance is a change to send back.
        EXPECT_EQ(part->dataSet().changeCount(), 0);
    }
}

// Every row of a summary opens the drill-down whose balances are the row's figures.
TEST_F(LedgerListTest, DrillDownsAgreeWithTheirSummaryRows)
{
    // Pairs a summary report with the list class that one of its rows drills into. The list's FID
    // is the summary row's ID.
    struct Pair {
        std::function<std::unique_ptr<TFrmRptModal>()> summary;
        std::function<std::unique_ptr<TfrmComMx>()> list;
    };
    const Pair pairs[] = {
        {[] { return std::make_unique<TFrmRptYskZb>(); }, maker<TfrmBbYskMx>()},
        {[] { return std::make_unique<TFrmRptYfkZb>(); }, maker<TfrmArapSalmx>()},
        {[] { return std::make_unique<TFrmRptXjyhHZ>(); }, maker<TfrmBbXjyhMx>()},
    };
    for (const Pair &p : pairs) {
        auto summary = p.summary();
        summary->FromDate = kFeb1;
        summary->ToDate = kFeb28;
        summary->Run();
        zq::dataset::ClientDataSet &ds = summary->dataSet();
        // fetchAll runs before recordCount, so the count and the loop cover the whole result and
        // not only the rows fetched so far.
        ds.fetchAll();
        ASSERT_GT(ds.recordCount(), 0) << summary->Caption.toStdString();
        for (int r = 0; r < ds.recordCount(); ++r) {
            // The summary row's ID becomes the FID of the list opened for that row.
            const qint64 id = ds.valueAt(r, ds.fieldByName(QStringLiteral("ID")).index()).toLongLong();
            SCOPED_TRACE(summary->Caption.toStdString() + " " + std::to_string(id));
            auto list = p.list();
            list->FID = id;
            list->FromDate = kFeb1;
            list->ToDate = kFeb28;
            list->Open();
            // Reads one numeric field of summary row r; fields are found by name because their
            // positions differ between summaries.
            auto value = [&](const char *f) {
                return ds.valueAt(r, ds.fieldByName(QLatin1String(f)).index()).toDouble();
            };
            // The columns shift by one between the two windows: summary JEA is the list's opening,
            // summary JEB and JEC are the sums of the list's JEA and JEB, and summary JED is its
            // closing. A tolerance of 0.005 is half of the smallest two-decimal step.
            EXPECT_NEAR(list->Opening(), value("JEA"), 0.005);
            EXPECT_NEAR(list->LabelSum(QStringLiteral("JEA")), value("JEB"), 0.005);
            EXPECT_NEAR(list->LabelSum(QStringLiteral("JEB")), value("JEC"), 0.005);
            EXPECT_NEAR(list->Closing(), value("JED"), 0.005);
        }
    }
}

// Over the whole year, customer 9801 has three rows: the January delivery, the February return and
// the February receipt. The undated delivery sits in the opening balance instead.
TEST_F(LedgerListTest, FindShowsOnlyMatchingRowsAndAllShowsThemAgain)
{
    TfrmBbYskMx part;
    part.FID = 9801;
    part.FromDate = QDate(2026, 1, 1);
    part.ToDate = QDate(2026, 12, 31);
    part.Open();
    ASSERT_EQ(part.dataSet().recordCount(), 3);
    // Fields are looked up anew: a reload may give the dataset new field objects.
    auto field = [&part](const char *name) -> const zq::dataset::Field & {
        return part.dataSet().fieldByName(QLatin1String(name));
    };
    // One find, as the dialog would build it: the field, the operator word, the typed value, the
    // expression expected from them, and the document numbers left after the server filters.
    struct FindCase {
        const char *field;
        const char *op;
        const char *value;
        const char *expression;
        QStringList numbers;
    };
    // Text is quoted with single quotes, "包含" becomes a like with % on both sides, numbers stay
    // bare and dates are wrapped in #. In the last case each quote in the value is doubled, so the
    // whole input stays one literal and matches no row.
    const FindCase cases[] = {
        {"LX", "等于", "销售收款", "[LX]='销售收款'", {"XK2026020002"}},
        {"LX", "包含", "退", "[LX] like '%退%'", {"XT2026020001"}},
        {"JEA", "大于", "100", "[JEA]>100", {"XS2026010001"}},
        {"JEA", "小于或等于", "0", "[JEA]<=0", {"XT2026020001", "XK2026020002"}},
        {"RQ", "大于或等于", "2026-02-01", "[RQ]>=#2026-02-01#", {"XT2026020001", "XK2026020002"}},
        {"LX", "等于", "x' or 'a'='a", "[LX]='x'' or ''a''=''a'", {}},
    };
    for (const FindCase &c : cases) {
        SCOPED_TRACE(c.expression);
        const QString expression =
            ComMxFilterExpression(field(c.field), QString::fromUtf8(c.op), QString::fromUtf8(c.value));
        EXPECT_EQ(expression, QString::fromUtf8(c.expression));
        // Find sends the expression and reloads. The document numbers are then read back from the
        // rows the dataset now holds.
        part.Find(expression);
        QStringList numbers;
        for (const QStringList &row : rowsOf(part.dataSet(), {"DJBH"}))
            numbers << row.first();
        EXPECT_EQ(numbers, c.numbers);
        // The sums follow the rows shown.
        double jeb = 0;
        // Adds up JEB over the shown rows by hand, so LabelSum is checked against the filtered set
        // and not the full one.
        for (int r = 0; r < part.dataSet().recordCount(); ++r)
            jeb += part.dataSet()
                       .valueAt(r, part.dataSet().fieldByName(QStringLiteral("JEB")).index())
                       .toDouble();
        EXPECT_DOUBLE_EQ(part.LabelSum(QStringLiteral("JEB")), jeb);
    }
    // ShowAll drops the filter. All three rows return, and the closing is 330 because nothing
    // moves after February.
    part.ShowAll();
    EXPECT_EQ(part.dataSet().recordCount(), 3);
    EXPECT_DOUBLE_EQ(part.Closing(), 330);
    // A value the field cannot hold is refused before anything is sent.
    for (const auto &[name, value] : {std::pair{"JEA", "abc"}, std::pair{"RQ", "2026-13-01"}})
        EXPECT_THROW(ComMxFilterExpression(field(name), QStringLiteral("等于"), QLatin1String(value)),
                     zq::dataset::DataSetError)
            << name;
    // For "包含", a value that holds % is refused as well.
    EXPECT_THROW(ComMxFilterExpression(field("LX"), QStringLiteral("包含"), QStringLiteral("a%")),
                 zq::dataset::DataSetError);

    // An expression the server refuses changes nothing.
    part.Find(QStringLiteral("[LX]='销售收款'"));
    // The unknown field makes the server refuse the find. The checks that follow show that the
    // earlier expression and its single row are still in place.
    EXPECT_THROW(part.Find(QStringLiteral("[NOSUCH]=1")), std::exception);
    EXPECT_EQ(part.filterExpression(), QStringLiteral("[LX]='销售收款'"));
    EXPECT_EQ(part.dataSet().recordCount(), 1);
    part.ShowAll();

    // The server keeps no filter for the next window once this one is gone.
    {
        // This second window lives only inside the braces, so it is destroyed before part reloads
        // below.
        TfrmBbYskMx filtered;
        filtered.FID = 9801;
        filtered.FromDate = part.FromDate;
        filtered.ToDate = part.ToDate;
        filtered.Open();
        filtered.Find(QStringLiteral("[LX]='销售收款'"));
        EXPECT_EQ(filtered.dataSet().recordCount(), 1);
    }
    // part's own filter was cleared by ShowAll just above, so three rows here mean that nothing
    // from `filtered` reached this reload.
    part.Open();
    EXPECT_EQ(part.dataSet().recordCount(), 3);
}

// With `true`, SortBy orders JEB from largest to smallest: the JEB values 0, 120, 0 and 200 put
// the 200 transfer first. The current record then sits on the first row, which recNo counts as 1.
TEST_F(LedgerListTest, SortIsInTheClientAndTheEmptyFieldRestoresTheQueryOrder)
{
    TfrmBbXjyhMx part;
    part.FID = 9801;
    part.FromDate = kFeb1;
    part.ToDate = kFeb28;
    part.Open();
    const Rows original = rowsOf(part.dataSet(), {"LX"});
    part.SortBy(QStringLiteral("JEB"), true);
    EXPECT_EQ(rowsOf(part.dataSet(), {"LX"}).first(), QStringList{QStringLiteral("帐户转出")});
    EXPECT_EQ(part.dataSet().recNo(), 1);
    // An empty field name undoes the sort: the rows come back in the order the query gave them.
    part.SortBy(QString(), false);
    EXPECT_EQ(rowsOf(part.dataSet(), {"LX"}), original);
}

TEST_F(LedgerListTest, TheWindowShowsTheBalancesAndOpensTheDocumentOfARow)
{
    // Shared so the factory lambda below keeps the list alive and every request it receives is
    // recorded.
    auto opened = std::make_shared<QList<zq::documents::DocumentWindowRequest>>();
    // Replaces the TfrmPurOut factory with one that records the request. The dialog it returns is
    // parented to the requester and rejects itself on the next event-loop turn, so opening it
    // returns without input.
    zq::documents::RegisterDocumentWindow(QStringLiteral("TfrmPurOut"),
                                          [opened](const zq::documents::DocumentWindowRequest &r) {
                                              opened->append(r);
                                              auto *d = new QDialog(r.parent);
                                              QTimer::singleShot(0, d, &QDialog::reject);
                                              return d;
                                          });
    auto part = std::make_unique<TfrmArapSalmx>();
    part->FID = 9801;
    part->FromDate = kFeb1;
    part->ToDate = kFeb28;
    // The view takes ownership of the part; from here on the part is reached only through
    // `view.part()`.
    ComMxView view(std::move(part));
    view.openRows();
    EXPECT_EQ(view.windowTitle(), QStringLiteral("应付款明细帐"));
    EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("lblTitle"))->text(),
              QStringLiteral("应  付  款  明  细  帐  "));
    EXPECT_EQ(view.labelText(QStringLiteral("lblHeader0")), QStringLiteral("供应商:LG01  账测供应商甲"));
    EXPECT_EQ(view.labelText(QStringLiteral("lblHeader1")),
              QStringLiteral("查看日期:2026-02-01 至 2026-02-28"));
    // The totals are the sums of the February rows: the −50 return in JEA and the 200 payment in
    // JEB. With the opening of 400 these give 400 − 50 − 200 = 150 as the closing.
    EXPECT_EQ(view.labelText(QStringLiteral("lblTotal_JEA")), QStringLiteral("应付金额:-50.00"));
    EXPECT_EQ(view.labelText(QStringLiteral("lblTotal_JEB")), QStringLiteral("付款金额:200.00"));
    EXPECT_EQ(view.labelText(QStringLiteral("lblOpening")), QStringLiteral("期初余额:400.00"));
    EXPECT_EQ(view.labelText(QStringLiteral("lblClosing")), QStringLiteral("期末余额:150.00"));
    zq::widgets::DataGrid *grid = view.grid();
    EXPECT_EQ(grid->footerText(0), QStringLiteral("合计"));
    EXPECT_EQ(grid->footerText(grid->findColumn(QStringLiteral("JEB"))), QStringLiteral("200.00"));
    // Row 0 is drawn white and row 1 in a light blue.
    EXPECT_EQ(ComMxView::rowColor(0), QColor(Qt::white));
    EXPECT_EQ(ComMxView::rowColor(1), QColor(239, 251, 255));
    EXPECT_TRUE(view.action(QStringLiteral("aView"))->isEnabled());
    EXPECT_EQ(view.action(QStringLiteral("aFind"))->shortcut(), QKeySequence(Qt::Key_F3));

    // "查看单据" on the return opens the purchase return, read-only, on that document.
    view.part().dataSet().setCurrentRow(0);
    view.action(QStringLiteral("aView"))->trigger();
    ASSERT_EQ(opened->size(), 1);
    EXPECT_EQ(opened->at(0).windowClass, QStringLiteral("TfrmPurOut"));
    EXPECT_EQ(opened->at(0).openMode, QStringLiteral("V"));
    // Registers the window classes again, so the recording factory does not stay in place for
    // later tests.
    zq::documents::registerDocumentWindows();

    // Without rows there is no document to open.
    view.part().FromDate = QDate(2026, 4, 1);
    view.part().ToDate = QDate(2026, 4, 30);
    view.openRows();
    EXPECT_FALSE(view.action(QStringLiteral("aView"))->isEnabled());
    EXPECT_EQ(view.labelText(QStringLiteral("lblClosing")), QStringLiteral("期末余额:150.00"));
}

TEST_F(LedgerListTest, ASummaryRowOpensItsLedgerList)
{
    TFrmRptYskZb summary;
    summary.FromDate = kFeb1;
    summary.ToDate = kFeb28;
    summary.Run();
    ASSERT_TRUE(summary.dataSet().locate(QStringLiteral("BH"), QStringLiteral("LK01")));
    QString opening;
    // Starts at −1 so the check fails visibly if the modal callback never runs.
    int rows = -1;
    // whenModal runs the callback once the ledger-list view shows modally. It reads the labels and
    // rejects the view, which lets DbClick return.
    whenModal<ComMxView>([&](ComMxView *v) {
        opening = v->labelText(QStringLiteral("lblOpening"));
        rows = v->part().dataSet().recordCount();
        v->reject();
    });
    // Double-clicking LK01's row opens its February list: the opening is 900 and the two rows are
    // the return and the receipt.
    summary.DbClick(summary.dataSet().currentRow());
    EXPECT_EQ(opening, QStringLiteral("期初余额:900.00"));
    EXPECT_EQ(rows, 2);
}

// A separate suite for the tests that save pictures of windows.
class LedgerShotsTest : public LedgerTest
{
};

TEST_F(LedgerShotsTest, ReceivableLedgerWithRunningBalances)
{
    // Kept alive for the whole test, while the window is shown and grabbed.
    ScreenshotLook look;
    auto part = std::make_unique<TfrmBbYskMx>();
    part->FID = 9801;
    part->FromDate = QDate(2026, 1, 1);
    part->ToDate = QDate(2026, 12, 31);
    // The last column is the running balance. It is made visible here so the picture and the
    // footer check can include it.
    part->Columns.last().visible = true; // the running balance
    ComMxView view(std::move(part));
    view.resize(900, 420);
    view.show();
    // The rows are loaded only after the window is exposed. The short wait then lets pending paint
    // events run before the footer is read and the window grabbed.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.openRows();
    QTest::qWait(50);
    // The running balance is no amount to add up.
    EXPECT_EQ(view.grid()->footerText(view.grid()->findColumn(QStringLiteral("JYJE"))), QString());
    // Over the year the JEA column holds 700 and −70, and the receipt adds 0, so the footer is
    // 630.00. The running-balance footer stays empty.
    EXPECT_EQ(view.grid()->footerText(view.grid()->findColumn(QStringLiteral("JEA"))),
              QStringLiteral("630.00"));
    EXPECT_TRUE(view.grab().save(screenshotPath(QStringLiteral("ledger-receivable-detail.png"))));
}

TEST_F(LedgerShotsTest, CashSummaryAndItsChart)
{
    ScreenshotLook look;
    // The period is set through the date edits and the report is run through aTotal, as a user
    // would. This gives one row per account, two in all.
    RptModalView view(std::make_unique<TFrmRptXjyhHZ>());
    view.resize(1000, 520);
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.findChild<QDateEdit *>(QStringLiteral("dtpBegin"))->setDate(kFeb1);
    view.findChild<QDateEdit *>(QStringLiteral("dtpEnd"))->setDate(kFeb28);
    view.action(QStringLiteral("aTotal"))->trigger();
    QTest::qWait(50);
    ASSERT_EQ(view.part().dataSet().recordCount(), 2);
    EXPECT_TRUE(view.grab().save(screenshotPath(QStringLiteral("ledger-cash-summary.png"))));
    // Page index 1 of the tab widget is the chart page, which is grabbed as a second picture.
    view.pages()->setCurrentIndex(1);
    QTest::qWait(50);
    EXPECT_TRUE(view.grab().save(screenshotPath(QStringLiteral("ledger-cash-summary-chart.png"))));
}

// The pop-up menu's dialogs drive the same operations: "查找" builds the expression the server
// filters by, "全部" clears it, "数据排序" sorts in the client.
TEST_F(LedgerListTest, FindAndSortDialogsOfTheWindow)
{
    auto part = std::make_unique<TfrmBbXjyhMx>();
    part->FID = 9801;
    part->FromDate = kFeb1;
    part->ToDate = kFeb28;
    ComMxView view(std::move(part));
    view.openRows();
    ASSERT_EQ(view.part().dataSet().recordCount(), 4);

    // Picking "支出金额" builds an expression on JEB, as the check below shows. Of the rows, JEB > 100
    // keeps the 120 expense and the 200 transfer, so the JEB total is 320.00.
    whenModal<TfrmComMxFind>([](TfrmComMxFind *find) {
        auto *field = find->findChild<QComboBox *>(QStringLiteral("cbField"));
        field->setCurrentIndex(field->findText(QStringLiteral("支出金额")));
        auto *op = find->findChild<QComboBox *>(QStringLiteral("cbOperator"));
        op->setCurrentIndex(op->findText(QStringLiteral("大于")));
        find->findChild<QLineEdit *>(QStringLiteral("edValue"))->setText(QStringLiteral("100"));
        find->accept();
    });
    view.action(QStringLiteral("aFind"))->trigger();
    EXPECT_EQ(view.part().filterExpression(), QStringLiteral("[JEB]>100"));
    EXPECT_EQ(rowsOf(view.part().dataSet(), {"LX"}), (Rows{{"费用开支"}, {"帐户转出"}}));
    EXPECT_EQ(view.labelText(QStringLiteral("lblTotal_JEB")), QStringLiteral("支出金额 320.00"));
    // The opening balance stays; the closing follows the rows shown.
    EXPECT_EQ(view.labelText(QStringLiteral("lblOpening")), QStringLiteral("期初余额:1,550.50"));
    // The closing is worked from the opening and the shown rows: 1,550.50 + 0 − 320 = 1,230.50.
    EXPECT_EQ(view.labelText(QStringLiteral("lblClosing")), QStringLiteral("期末余额:1,230.50"));

    // A value the column cannot hold: the message, the dialog stays, nothing changes.
    {
        // While this object exists, message boxes are recorded instead of shown, so the refusal
        // can be read without blocking.
        ScriptedMessages messages;
        whenModal<TfrmComMxFind>([](TfrmComMxFind *find) {
            auto *field = find->findChild<QComboBox *>(QStringLiteral("cbField"));
            field->setCurrentIndex(field->findText(QStringLiteral("收入金额")));
            // "很多" is no number. Accepting leaves the dialog open with a message, and the callback
            // closes it by rejecting. The two rows from the earlier find stay.
            find->findChild<QLineEdit *>(QStringLiteral("edValue"))->setText(QStringLiteral("很多"));
            find->accept();
            EXPECT_TRUE(find->isVisible());
            find->reject();
        });
        view.action(QStringLiteral("aFind"))->trigger();
        ASSERT_EQ(messages->shown().size(), 1);
        EXPECT_TRUE(messages->shown().at(0).text.contains(QStringLiteral("要填数字")));
        EXPECT_EQ(view.part().dataSet().recordCount(), 2);
    }

    // aAll clears the expression. All four rows return, and the closing is again the full-period
    // 1,245.50.
    view.action(QStringLiteral("aAll"))->trigger();
    EXPECT_EQ(view.part().filterExpression(), QString());
    EXPECT_EQ(view.part().dataSet().recordCount(), 4);
    EXPECT_EQ(view.labelText(QStringLiteral("lblClosing")), QStringLiteral("期末余额:1,245.50"));

    // "收入金额" is sorted descending. Of the JEA values −30, 0, 45 and 0, the 45 of "其它收入" comes
    // first.
    whenModal<TfrmComMxSort>([](TfrmComMxSort *sort) {
        auto *field = sort->findChild<QComboBox *>(QStringLiteral("cbField"));
        field->setCurrentIndex(field->findText(QStringLiteral("收入金额")));
        sort->findChild<QRadioButton *>(QStringLiteral("rbDescending"))->setChecked(true);
        sort->accept();
    });
    view.action(QStringLiteral("aSort"))->trigger();
    EXPECT_EQ(rowsOf(view.part().dataSet(), {"LX"}).first(), QStringList{QStringLiteral("其它收入")});
}

// A row of the detail of the menu opens its document.
TEST_F(LedgerListTest, DetailRowsOpenTheirDocuments)
{
    // Installs recording factories for both window classes, so each double-click below adds
    // exactly one request.
    auto opened = std::make_shared<QList<zq::documents::DocumentWindowRequest>>();
    for (const char *cls : {"TfrmSalIn", "TfrmFykz"}) {
        zq::documents::RegisterDocumentWindow(QLatin1String(cls),
                                              [opened](const zq::documents::DocumentWindowRequest &r) {
                                                  opened->append(r);
                                                  auto *d = new QDialog(r.parent);
                                                  QTimer::singleShot(0, d, &QDialog::reject);
                                                  return d;
                                              });
    }
    // Only ToDate is set: this detail ledger lists everything up to the end date.
    TFrmYskMx receivables;
    receivables.ToDate = kFeb28;
    receivables.Run();
    ASSERT_TRUE(receivables.dataSet().locate(QStringLiteral("DH"), QStringLiteral("XT2026020001")));
    receivables.DbClick(receivables.dataSet().currentRow());
    TFrmRptSzLsz cash;
    cash.FromDate = kFeb1;
    cash.ToDate = kFeb28;
    cash.Run();
    ASSERT_TRUE(cash.dataSet().locate(QStringLiteral("DH"), QStringLiteral("FY2026020001")));
    cash.DbClick(cash.dataSet().currentRow());
    // The requests come in the order of the clicks: the sales return opens TfrmSalIn, and the
    // expense voucher opens TfrmFykz.
    ASSERT_EQ(opened->size(), 2);
    EXPECT_EQ(opened->at(0).windowClass, QStringLiteral("TfrmSalIn"));
    EXPECT_EQ(opened->at(1).windowClass, QStringLiteral("TfrmFykz"));
    zq::documents::registerDocumentWindows();
}

// "栏目布局" is the grid layout editor: a column hidden there is hidden at once and in every
// later opening of the same ledger list.
TEST_F(LedgerListTest, ColumnLayoutHidesAColumnNowAndLater)
{
    // Builds a new view each time, so the second one reads the saved layout afresh and does not
    // reuse the first view's grid.
    auto open = [] {
        auto part = std::make_unique<TfrmBbXjyhMx>();
        part->FID = 9801;
        part->FromDate = kFeb1;
        part->ToDate = kFeb28;
        return std::make_unique<ComMxView>(std::move(part));
    };
    auto view = open();
    view->openRows();
    const int number = view->grid()->findColumn(QStringLiteral("DJBH"));
    ASSERT_FALSE(view->grid()->isColumnHidden(number));
    ScriptedMessages messages;
    // The editor's data sits in the session's TableColumns dataset. The row for "单号" gets IsShow
    // false and is posted before the OK button saves it. Any message the save shows goes to
    // `messages`.
    whenModal<zq::masterdata::ComEditView>([](zq::masterdata::ComEditView *editor) {
        zq::dataset::ClientDataSet &ds = zq::session::TData::instance()->ds(QStringLiteral("TableColumns"));
        ASSERT_TRUE(ds.locate(QStringLiteral("ColumnName"), QStringLiteral("单号")));
        ds.edit();
        ds.fieldByName(QStringLiteral("IsShow")).setAsBoolean(false);
        ds.post();
        editor->findChild<QPushButton *>(QStringLiteral("btnOk_New"))->click();
    });
    view->action(QStringLiteral("aLayout"))->trigger();
    EXPECT_TRUE(view->grid()->isColumnHidden(number));
    // The first view is destroyed before the second opens, so the hidden column can only come from
    // the saved layout.
    view.reset();
    auto again = open();
    again->openRows();
    EXPECT_TRUE(again->grid()->isColumnHidden(again->grid()->findColumn(QStringLiteral("DJBH"))));
    // JEA stays visible; only the column edited in the layout is hidden.
    EXPECT_FALSE(again->grid()->isColumnHidden(again->grid()->findColumn(QStringLiteral("JEA"))));
}
