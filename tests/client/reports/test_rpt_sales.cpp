// The sales reports over a small book of known figures (two audit levels): every figure of
// every row for each report and filter, returns with tax, partly audited documents, customers
// without a region or gone, orders delivered in parts, the drill-down to the document, the
// menu, ZqReport reading the customer summary back, and a picture with its chart page.

#include "client/data/windowregistry.h"
#include "client/documents/documentwindowfactory.h"
#include "client/documents/documentwindows.h"
#include "client/reports/chartpage.h"
#include "client/reports/frmrptxsddhz.h"
#include "client/reports/frmrptxsddmx.h"
#include "client/reports/frmrptxshz.h"
#include "client/reports/frmrptxshzhp.h"
#include "client/reports/frmrptxsmlhz.h"
#include "client/reports/frmrptxsmlmx.h"
#include "client/reports/frmrptxsmx.h"
#include "client/reports/frmrptxsyjhz.h"
#include "client/reports/reportregistry.h"
#include "client/reports/reportwindows.h"
#include "client/reports/rptmodalview.h"
#include "platform/dataset/clientdataset.h"
#include "platform/office/xlsxreader.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/scriptedmessages.h"
#include "tradefixture.h"

#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace zq::reports;

namespace
{

// The book's January holds the customers' sales, the return and the order, and February only the
// 30.00 sale of the customer that is gone. A range ending at kJan31 or at kFeb28 therefore decides
// whether that row appears.
const QDate kJan1(2029, 1, 1);
const QDate kJan31(2029, 1, 31);
const QDate kFeb28(2029, 2, 28);
// The single quote in the item name means that a filter on it must reach the query with its
// quoting intact. The item cases in every file use this name.
const QString kScrew = QStringLiteral("报表螺丝'M3");

// One row of the table-driven test holds a factory giving a fresh report per case, the date range,
// the fields read back in that order, the filters as name, text and optional ID hint, and the
// expected rows as formatted text.
struct Case {
    const char *name;
    std::function<std::unique_ptr<TFrmRptModal>()> make;
    QDate from;
    QDate to;
    QStringList fields;
    QList<QStringList> filters;
    QList<QStringList> rows;
};

// Turns a report class with a default constructor into a factory, so each case builds its own
// report and no case sees state left by another.
template <class R> std::function<std::unique_ptr<TFrmRptModal>()> make()
{
    return [] { return std::make_unique<R>(); };
}
std::function<std::unique_ptr<TFrmRptModal>()> detail(const char *title)
{
    // The detail class takes its title as argument, and the title picks the variant. With the
    // customer title a row starts at the customer name; with the item title it starts at the item
    // number, as the menu test checks. The title is captured as a pointer, so it must outlive the
    // factory.
    return [title] { return std::make_unique<TFrmRptXSMX>(QString::fromUtf8(title)); };
}

// The summaries' columns are number, name and three amounts whose meaning depends on the report.
// They are sales, tax and total for the customer summary, sold, returned and net for performance,
// and ordered, delivered and remaining for the order summary.
const QStringList kSummary = {"BH", "MC", "JEA", "JEB", "JEC"};
// The sales detail columns in the order compared, ending with the document kind, which tells sales
// on account, cash sales and returns apart.
const QStringList kDetail = {"MC", "RQ", "DH", "BH", "PM", "SL", "DJ", "NSL", "JEA", "JEB", "JEC", "LX"};

} // namespace

class SalesReportTest : public TradeReportTest
{
};

// The customer summary adds each customer's lines. For RK-1 in January the amount is 120.00 +
// 60.00 + 36.00 + 24.00 - 20.00 = 220.00 and the tax is 20.40 + 0 + 6.12 + 4.08 - 3.40 = 27.20.
// RK-2 has 3 × 3.33 = 9.99, whose 17% tax of 1.6983 shows as 1.70. The total column is amount plus
// tax. Filtering on the screw drops the washer's 60.00 without tax, leaving RK-1 with 160.00 and
// the same 27.20.
TEST_F(SalesReportTest, FiguresOfEveryReport)
{
    // Other sums traced in the cases that follow. The item summary of RT-A has 10 + 3 + 2 + 3 - 2
    // = 16 pieces and 169.99 in amounts. The gross profit cost of RK-1 is 40 + 24 + 12 + 8 - 8 =
    // 76.00, leaving 144.00, and RK-2's 9.99 against 12.00 of cost gives -2.01. Performance splits
    // RK-1 into 240.00 sold and 20.00 returned. The order holds 10 × 12.00 + 4 × 20.00 = 200.00,
    // of which 5 × 12.00 = 60.00 was delivered, leaving 140.00.
    const QList<Case> cases = {
        {"customer summary: returns with tax lower it, partly audited left out, no region kept",
         make<TFrmRptXSHZ>(),
         kJan1,
         kJan31,
         kSummary,
         {},
         {{"RK-2", "报表客户乙", "9.99", "1.70", "11.69"},
          {"RK-1", "报表客户甲", "220.00", "27.20", "247.20"}}},
        {"customer summary: a customer gone still counts, with empty names",
         make<TFrmRptXSHZ>(),
         kJan1,
         kFeb28,
         kSummary,
         {},
         {{"", "", "30.00", "5.10", "35.10"},
          {"RK-2", "报表客户乙", "9.99", "1.70", "11.69"},
          {"RK-1", "报表客户甲", "220.00", "27.20", "247.20"}}},
        {"customer summary: one customer",
         make<TFrmRptXSHZ>(),
         kJan1,
         kFeb28,
         kSummary,
         {{"RzButtonEdit_KH", "报表客户甲", "(9901)"}},
         {{"RK-1", "报表客户甲", "220.00", "27.20", "247.20"}}},
        {"customer summary: an item whose name holds a quote",
         make<TFrmRptXSHZ>(),
         kJan1,
         kJan31,
         kSummary,
         {{"CombItem", kScrew, {}}},
         {{"RK-2", "报表客户乙", "9.99", "1.70", "11.69"},
          {"RK-1", "报表客户甲", "160.00", "27.20", "187.20"}}},
        {"customer summary: a period without sales",
         make<TFrmRptXSHZ>(),
         QDate(2029, 3, 1),
         QDate(2029, 3, 31),
         kSummary,
         {},
         {}},
        {"customer detail: each line rounded, the return negative",
         detail("客户销售明细表"),
         kJan1,
         kJan31,
         kDetail,
         {},
         {{"报表客户乙", "2029-01-20", "XS2029010002", "RT-A", kScrew, "3", "3.33", "17", "9.99", "1.70",
           "11.69", "挂帐销售"},
          {"报表客户甲", "2029-01-10", "XS2029010001", "RT-A", kScrew, "10", "12.00", "17", "120.00", "20.40",
           "140.40", "现金销售"},
          {"报表客户甲", "2029-01-10", "XS2029010001", "RT-B", "报表垫片", "3", "20.00", "0", "60.00", "0.00",
           "60.00", "现金销售"},
          {"报表客户甲", "2029-01-12", "XS2029010004", "RT-A", kScrew, "3", "12.00", "17", "36.00", "6.12",
           "42.12", "挂帐销售"},
          {"报表客户甲", "2029-01-15", "XS2029010005", "RT-A", kScrew, "2", "12.00", "17", "24.00", "4.08",
           "28.08", "挂帐销售"},
          {"报表客户甲", "2029-01-28", "XT2029010001", "RT-A", kScrew, "-2", "10.00", "17", "-20.00", "-3.40",
           "-23.40", "销售退货"}}},
        {"item detail: by item number, date and number",
         detail("货品销售明细表"),
         kJan1,
         kJan31,
         {"BH", "RQ", "DH", "MC", "SL"},
         {},
         {{"RT-A", "2029-01-10", "XS2029010001", "报表客户甲", "10"},
          {"RT-A", "2029-01-12", "XS2029010004", "报表客户甲", "3"},
          {"RT-A", "2029-01-15", "XS2029010005", "报表客户甲", "2"},
          {"RT-A", "2029-01-20", "XS2029010002", "报表客户乙", "3"},
          {"RT-A", "2029-01-28", "XT2029010001", "报表客户甲", "-2"},
          {"RT-B", "2029-01-10", "XS2029010001", "报表客户甲", "3"}}},
        {"item summary: unrounded sums",
         make<TFrmRptXSHZHP>(),
         kJan1,
         kJan31,
         {"BH", "PM", "aGG", "DW", "SL", "JEA", "JEB", "JEC"},
         {},
         {{"RT-A", kScrew, "M3", "个", "16", "169.99", "28.90", "198.89"},
          {"RT-B", "报表垫片", "8mm", "片", "3", "60.00", "0.00", "60.00"}}},
        {"gross profit summary: cost at the latest purchase price",
         make<TFrmRptXSMLHZ>(),
         kJan1,
         kJan31,
         {"BH", "MC", "JEA", "JEB", "JE_JJ", "JE_ML"},
         {},
         {{"RK-1", "报表客户甲", "220.00", "27.20", "76.00", "144.00"},
          {"RK-2", "报表客户乙", "9.99", "1.70", "12.00", "-2.01"}}},
        {"gross profit detail",
         make<TFrmRptXSMLMX>(),
         kJan1,
         kJan31,
         {"MC", "DH", "BH", "SL", "JEA", "JE_JJ", "JE_ML"},
         {},
         {{"报表客户乙", "XS2029010002", "RT-A", "3", "9.99", "12.00", "-2.01"},
          {"报表客户甲", "XS2029010001", "RT-A", "10", "120.00", "40.00", "80.00"},
          {"报表客户甲", "XS2029010001", "RT-B", "3", "60.00", "24.00", "36.00"},
          {"报表客户甲", "XS2029010004", "RT-A", "3", "36.00", "12.00", "24.00"},
          {"报表客户甲", "XS2029010005", "RT-A", "2", "24.00", "8.00", "16.00"},
          {"报表客户甲", "XT2029010001", "RT-A", "-2", "-20.00", "-8.00", "-12.00"}}},
        {"sales performance: sold, returned, net",
         make<TFrmRptXSYJHZ>(),
         kJan1,
         kJan31,
         kSummary,
         {},
         {{"RK-2", "报表客户乙", "9.99", "0.00", "9.99"},
          {"RK-1", "报表客户甲", "240.00", "20.00", "220.00"}}},
        {"order summary: a line delivered twice, a partly audited order left out",
         make<TFrmRptXSDDHZ>(),
         kJan1,
         kJan31,
         kSummary,
         {},
         {{"RK-1", "报表客户甲", "200.00", "60.00", "140.00"}}},
        {"order detail: delivered 3 and 2 of 10",
         make<TFrmRptXSDDMX>(),
         kJan1,
         kJan31,
         {"MC", "DH", "BH", "SL", "YFSL", "DJ", "JEA", "JEB", "JEC"},
         {},
         {{"报表客户甲", "XD2029010001", "RT-A", "10", "5", "12.00", "120.00", "20.40", "140.40"},
          {"报表客户甲", "XD2029010001", "RT-B", "4", "0", "20.00", "80.00", "0.00", "80.00"}}},
        {"order detail: one item",
         make<TFrmRptXSDDMX>(),
         kJan1,
         kJan31,
         {"DH", "BH", "YFSL"},
         {{"CombItem", "报表垫片", {}}},
         {{"XD2029010001", "RT-B", "0"}}},
        {"order summary: a period without orders",
         make<TFrmRptXSDDHZ>(),
         QDate(2029, 2, 1),
         kFeb28,
         kSummary,
         {},
         {}},
    };
    // Every case shares one assertion, so SCOPED_TRACE names the failing case. The factory gives
    // each case an untouched report.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto report = c.make();
        // An empty expectation checks that a period without documents yields no rows at all,
        // rather than a row of zeros.
        EXPECT_EQ(run(*report, c.from, c.to, c.fields, c.filters), c.rows);
    }
}

TEST_F(SalesReportTest, OneAuditLevelReportsWhatIsAuditedOnce)
{
    // With one level the documents left at level 1 are the audited ones, and those at 2 are not.
    adminSql(QStringLiteral("update CompanyInfo set fAuditNum=1"));
    // The company settings are loaded again after the update so that the report works with the new
    // audit count rather than the earlier one.
    m_global->rights().LoadCompanySettings();
    TFrmRptXSHZ report;
    // Under one level the set of documents changes completely: only RK-1 with 1,000.00 remains,
    // shown with a thousands separator, and none of the two-level January rows appear.
    EXPECT_EQ(run(report, kJan1, kJan31, kSummary),
              (QList<QStringList>{{"RK-1", "报表客户甲", "1,000.00", "170.00", "1,170.00"}}));
}

TEST_F(SalesReportTest, SumsUnderTheAmountsAndTheChartOfTheSummary)
{
    // Unlike run, this drives the window itself, setting the date edits by object name, so the
    // footer and the chart come from what the grid holds.
    RptModalView view(std::make_unique<TFrmRptXSHZ>());
    view.findChild<QDateEdit *>(QStringLiteral("dtpBegin"))->setDate(kJan1);
    view.findChild<QDateEdit *>(QStringLiteral("dtpEnd"))->setDate(kFeb28);
    view.runReport();
    zq::widgets::DataGrid *grid = view.grid();
    QStringList footer;
    for (int c = 0; c < grid->columnCount(); ++c)
        footer << grid->footerText(c);
    // The footer covers January and February: 220.00 + 30.00 + 9.99 = 259.99, then 27.20 + 5.10 +
    // 1.70 = 34.00, and 293.99 in all. The first column carries the total label and the name
    // column stays empty.
    EXPECT_EQ(footer, (QStringList{"合计", "", "259.99", "34.00", "293.99"}));
    // Bars of the sales amount by customer, largest first (the customer gone has no name).
    const auto bars = view.part().ChartBars(QStringLiteral("JEA"));
    const QList<QPair<QString, double>> expected = {
        {QStringLiteral("报表客户甲"), 220}, {QString(), 30}, {QStringLiteral("报表客户乙"), 9.99}};
    // Values are compared with EXPECT_NEAR because the chart holds doubles summed from the rounded
    // amounts.
    ASSERT_EQ(bars.size(), expected.size());
    for (int i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(bars.at(i).label, expected.at(i).first);
        EXPECT_NEAR(bars.at(i).value, expected.at(i).second, 1e-9);
    }
    ASSERT_NE(view.chartPage(), nullptr);
    // Over two months the chart has a line of the months too (the customer gone counts).
    const auto months = view.part().ChartMonths(QStringLiteral("JEA"));
    ASSERT_EQ(months.size(), 2);
    EXPECT_EQ(months.at(0).label, QStringLiteral("2029-01"));
    EXPECT_NEAR(months.at(0).value, 229.99, 1e-9);
    EXPECT_EQ(months.at(1).label, QStringLiteral("2029-02"));
    EXPECT_NEAR(months.at(1).value, 30, 1e-9);
    TFrmRptXSMLHZ margin;
    // Three months of gross profit give January 144.00 - 2.01 = 141.99 and February 30.00 sold
    // less 8.00 of cost = 22.00. March still gets a point, at zero.
    run(margin, kJan1, QDate(2029, 3, 31), {});
    const auto marginMonths = margin.ChartMonths(QStringLiteral("JE_ML"));
    ASSERT_EQ(marginMonths.size(), 3); // March without sales shows 0
    EXPECT_NEAR(marginMonths.at(0).value, 144 - 2.01, 1e-9);
    EXPECT_NEAR(marginMonths.at(1).value, 30 - 8, 1e-9);
    EXPECT_EQ(marginMonths.at(2), (ChartPoint{QStringLiteral("2029-03"), 0}));
    // One month has no line.
    TFrmRptXSHZ january;
    // Within a single month the month list stays empty even though the report has rows.
    run(january, kJan1, kJan31, {});
    EXPECT_TRUE(january.ChartMonths(QStringLiteral("JEA")).isEmpty());
}

TEST_F(SalesReportTest, DoubleClickOpensTheDocumentBehindTheLine)
{
    // What each opened window recorded: its class and the document number found in the master data
    // set at the moment the factory ran.
    struct Opened {
        QString windowClass;
        QString billNo;
    };
    QList<Opened> log;
    // A sale opens TfrmSalOunt over Xskdzb, and a return opens TfrmSalIn over Xsthzb. A recording
    // factory is registered for each.
    const QList<QPair<QString, QString>> windows = {{QStringLiteral("TfrmSalOunt"), QStringLiteral("Xskdzb")},
                                                    {QStringLiteral("TfrmSalIn"), QStringLiteral("Xsthzb")}};
    for (const auto &[cls, dataSet] : windows) {
        // A plain copy of the binding that the lambda can capture by value.
        const QString name = dataSet;
        zq::documents::RegisterDocumentWindow(
            cls, [&log, name](const zq::documents::DocumentWindowRequest &r) {
                auto &master = zq::session::TData::instance()->ds(name);
                // The master data set must already hold the document when the window is made. An
                // empty set is logged as an empty number, so the number check fails rather than
                // throwing.
                log << Opened{r.windowClass, master.isEmpty()
                                                 ? QString()
                                                 : master.fieldByName(QStringLiteral("DJBH")).asString()};
                EXPECT_EQ(r.openMode, QStringLiteral("V"));
                // The dialog rejects itself on the first pass of the event loop, so whatever runs
                // it modally returns at once and the test can go on.
                auto *d = new QDialog(r.parent);
                QTimer::singleShot(0, d, &QDialog::reject);
                return d;
            });
    }
    for (bool margin : {false, true}) {
        SCOPED_TRACE(margin ? "gross profit detail" : "customer sales detail");
        log.clear();
        std::unique_ptr<TFrmRptModal> report;
        if (margin)
            report = std::make_unique<TFrmRptXSMLMX>();
        else
            report = std::make_unique<TFrmRptXSMX>();
        run(*report, kJan1, kJan31, {});
        // In both detail reports row 0 is RK-2's sale and row 5 is the return, matching the order
        // of the detail rows in the figures test.
        report->DbClick(0); // XS2029010002
        report->DbClick(5); // the return
        ASSERT_EQ(log.size(), 2);
        EXPECT_EQ(log.at(0).windowClass, QStringLiteral("TfrmSalOunt"));
        EXPECT_EQ(log.at(0).billNo, QStringLiteral("XS2029010002"));
        EXPECT_EQ(log.at(1).windowClass, QStringLiteral("TfrmSalIn"));
        EXPECT_EQ(log.at(1).billNo, QStringLiteral("XT2029010001"));
        // Sorted by a title the click still follows the row shown.
        report->TitleClick(QStringLiteral("JEA"));
        report->DbClick(0);
        ASSERT_EQ(log.size(), 3);
        EXPECT_EQ(log.at(2).billNo, QStringLiteral("XT2029010001"));
    }
    // Summaries open nothing.
    log.clear();
    // ScriptedMessages captures message boxes, so its empty list together with the empty log
    // proves that the summary neither opens a window nor shows an error.
    zq::widgets::ScriptedMessages messages;
    TFrmRptXSHZ summary;
    run(summary, kJan1, kJan31, {});
    summary.DbClick(0);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(messages->shown().isEmpty());
    zq::documents::registerDocumentWindows();
}

TEST_F(SalesReportTest, TheMenuOpensEachReportWithItsCaption)
{
    registerReportWindows();
    const QList<QPair<QString, QString>> menus = {
        {"mnuBbKhXsHz", "客户销售汇总表"},   {"mnuBbKhXsMx", "客户销售明细表"},
        {"mnuBbHpXsHz", "货品销售汇总表"},   {"mnuBbHpXsMx", "货品销售明细表"},
        {"mnuBbHpXsMlHz", "销售毛利汇总表"}, {"mnuBbHpXsMlMx", "销售毛利明细表"},
        {"mnuBbXsNb", "销售业绩汇总表"},     {"mnuBbXsDdhz", "客户销售订单汇总表"},
        {"mnuBbXsDdmx", "销售订单明细表"},
    };
    for (const auto &[menu, caption] : menus) {
        SCOPED_TRACE(menu.toStdString());
        const ReportEntry *entry = findReport(menu);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->settings.caption, caption);
        // Opened as the menu opens it: the class with the entry's title where it has variants.
        const QString title =
            entry->settings.className == QStringLiteral("TFrmRptXSMX") ? caption : QString();
        QString seen;
        QString firstColumn;
        // The callback runs when the report window shows modally. It reads the title and the first
        // column and then rejects, so that ShowModalByClass returns.
        whenModal<RptModalView>([&](RptModalView *view) {
            seen = view->windowTitle();
            firstColumn = view->part().settings().columns.first().title;
            view->reject();
        });
        zq::session::ShowModalByClass(entry->settings.className, title, menu);
        EXPECT_EQ(seen, caption);
        // The two titles of the detail class must give different first columns. The other entries
        // are checked only by their caption.
        if (title == QStringLiteral("货品销售明细表")) {
            EXPECT_EQ(firstColumn, QStringLiteral("货品编号"));
        } else if (title == QStringLiteral("客户销售明细表")) {
            EXPECT_EQ(firstColumn, QStringLiteral("客户名称"));
        }
        // The command line makes the same report by the menu name.
        auto part = createReport(menu);
        ASSERT_TRUE(part);
        EXPECT_EQ(part->Caption, caption);
        EXPECT_EQ(part->settings().menuName, menu);
    }
}

TEST_F(SalesReportTest, ZqReportWritesTheRowsTheWindowShows)
{
    QTemporaryDir files;
    for (const QString &name :
         {QStringLiteral("khxs.xlsx"), QStringLiteral("khxs.csv"), QStringLiteral("one-customer.csv")}) {
        SCOPED_TRACE(name.toStdString());
        // The customer chosen by name on the command line, by its ID in the window.
        const bool oneCustomer = name.startsWith(QStringLiteral("one"));
        TFrmRptXSHZ window;
        QList<QStringList> filters;
        if (oneCustomer)
            filters << QStringList{QStringLiteral("RzButtonEdit_KH"), QStringLiteral("报表客户甲"),
                                   QStringLiteral("(9901)")};
        const QList<QStringList> shown = run(window, kJan1, kFeb28, kSummary, filters);
        // Without a filter there are three rows over two months: the two customers and the
        // customer that is gone.
        ASSERT_EQ(shown.size(), oneCustomer ? 1 : 3);
        const QString out = files.filePath(name);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZQ_PASSWORD"), QString());
        // The offscreen platform lets the tool start without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        // "CombItem=所有" restricts nothing, so for both files without a customer filter the tool
        // writes the whole book, as the window shows it.
        p.start(QStringLiteral(ZQ_REPORT_BIN),
                {"--server", server()->host() + QLatin1Char(':') + QString::number(server()->port()),
                 "--account", "001", "--user", "SYS", "--report", "mnuBbKhXsHz", "--from", "2029-01-01",
                 "--to", "2029-02-28", "--out", out, "--filter",
                 oneCustomer ? "RzButtonEdit_KH=报表客户甲" : "CombItem=所有"});
        ASSERT_TRUE(p.waitForFinished(60000));
        // On failure the tool's standard error is printed with the assertion.
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QList<QStringList> read;
        if (name.endsWith(QStringLiteral(".xlsx"))) {
            zq::office::XlsxReader reader;
            ASSERT_TRUE(reader.open(out)) << reader.error().toStdString();
            // The sheet holds a title row, then the report rows, then the footer, so the footer
            // sits at row shown.size() + 1 with 293.99 under the total.
            ASSERT_EQ(reader.rowCount(), shown.size() + 2); // titles, rows, footer
            EXPECT_EQ(reader.cell(0, 0).toString(), QStringLiteral("客户编号"));
            EXPECT_EQ(reader.cell(int(shown.size()) + 1, 0).toString(), QStringLiteral("合计"));
            EXPECT_DOUBLE_EQ(reader.cell(int(shown.size()) + 1, 4).toDouble(), 293.99);
            for (int r = 0; r < shown.size(); ++r) {
                QStringList row;
                for (int c = 0; c < kSummary.size(); ++c) {
                    const QVariant v = reader.cell(r + 1, c);
                    // Numeric cells come back as doubles and are formatted with the C locale to
                    // two decimals so that they match the window's text. Other cells are read as
                    // strings.
                    row << (v.typeId() == QMetaType::Double ? QLocale::c().toString(v.toDouble(), 'f', 2)
                                                            : v.toString());
                }
                read << row;
            }
            // The window groups thousands with commas while the sheet stores plain numbers, so
            // commas are removed before comparing; "1,000.00" becomes "1000.00".
            QList<QStringList> expected = shown;
            for (QStringList &row : expected)
                for (QString &cell : row)
                    cell.remove(QLatin1Char(','));
            EXPECT_EQ(read, expected);
        } else {
            QFile file(out);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Lines are split on LF or CRLF with empty pieces dropped, so the count holds
            // whichever line ends the tool writes, and a final newline adds no line.
            const QStringList lines =
                QString::fromUtf8(file.readAll())
                    .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
            ASSERT_EQ(lines.size(), shown.size() + 2);
            // The CSV check is looser than the sheet check: each shown cell must occur somewhere
            // in its row's line, whose first line is the titles. The quoting is not parsed.
            for (int r = 0; r < shown.size(); ++r)
                for (const QString &cell : shown.at(r))
                    EXPECT_TRUE(lines.at(r + 1).contains(cell))
                        << lines.at(r + 1).toStdString() << " lacks " << cell.toStdString();
        }
    }
}

class SalesReportShotsTest : public TradeReportTest
{
};

TEST_F(SalesReportShotsTest, CustomerSummaryWithItsChart)
{
    ScreenshotLook look;
    RptModalView view(std::make_unique<TFrmRptXSHZ>());
    view.resize(1000, 760);
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.findChild<QDateEdit *>(QStringLiteral("dtpBegin"))->setDate(kJan1);
    view.findChild<QDateEdit *>(QStringLiteral("dtpEnd"))->setDate(kFeb28);
    // Triggering aTotal runs the report as the toolbar would. The short wait lets the grid and the
    // chart paint before the grab.
    view.action(QStringLiteral("aTotal"))->trigger();
    QTest::qWait(50);
    EXPECT_TRUE(view.grab().save(screenshotPath(QStringLiteral("report-customer-sales.png"))));
    ASSERT_NE(view.pages(), nullptr);
    // Page 1 of the tabs holds the chart.
    view.pages()->setCurrentIndex(1);
    QTest::qWait(50);
    EXPECT_TRUE(view.grab().save(screenshotPath(QStringLiteral("report-customer-sales-chart.png"))));
}

TEST_F(SalesReportShotsTest, CustomerDetailWithItsReturn)
{
    ScreenshotLook look;
    RptModalView view(std::make_unique<TFrmRptXSMX>(QStringLiteral("客户销售明细表")));
    view.resize(1200, 420);
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.findChild<QDateEdit *>(QStringLiteral("dtpBegin"))->setDate(kJan1);
    view.findChild<QDateEdit *>(QStringLiteral("dtpEnd"))->setDate(kJan31);
    view.action(QStringLiteral("aTotal"))->trigger();
    QTest::qWait(50);
    // A detail report has no chart page; its footer sums the rounded lines.
    EXPECT_EQ(view.chartPage(), nullptr);
    // Footer column 8 sums the rounded line amounts: 9.99 + 120.00 + 60.00 + 36.00 + 24.00 - 20.00
    // = 229.99.
    EXPECT_EQ(view.grid()->footerText(8), QStringLiteral("229.99"));
    EXPECT_TRUE(view.grab().save(screenshotPath(QStringLiteral("report-customer-sales-detail.png"))));
}
