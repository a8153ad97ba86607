// The account ledgers' report windows over documents of known figures: every figure of the
// receivable, payable, cash and income/expense summaries and details, undated documents in the
// opening balances, periods without movements, partners missing from their table, names with
// quotes, and what "audited" means with one and with two audit levels.

#include "client/reports/ledgerreports.h"
#include "client/reports/reportregistry.h"
#include "client/reports/rptmodalview.h"
#include "ledgerfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/office/xlsxreader.h"
#include "platform/widgets/datagrid.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>

using namespace zq::reports;

namespace
{

using Rows = QList<QStringList>;

// One report run: a name for the failure trace, the period, the value for the report's first
// drop-down, and the expected rows as formatted text.
struct Case {
    const char *name;
    QDate from;
    QDate to;
    QString filter; // the name chosen in the report's drop-down
    Rows rows;
};

const QDate kFeb1(2026, 2, 1);
const QDate kFeb28(2026, 2, 28);

// Sets the period, puts `c.filter` into the report's first filter when the report has any, runs
// the report and returns the named fields of every row as text. Reports without filters ignore
// `c.filter`.
Rows run(TFrmRptModal &report, const Case &c, const QStringList &fields)
{
    report.FromDate = c.from;
    report.ToDate = c.to;
    if (!report.settings().filters.isEmpty())
        report.setFilter(report.settings().filters.first(), c.filter);
    report.Run();
    return LedgerTest::rowsOf(report.dataSet(), fields);
}

// Code, name and four amounts. In the summaries JED = JEA + JEB − JEC; for LK01 in February that
// is 900 − 70 − 500 = 330.
const QStringList kSummaryFields = {"BH", "MC", "JEA", "JEB", "JEC", "JED"};

} // namespace

// Adds nothing to `LedgerTest`, whose seeded documents all these expectations rest on.
class LedgerReportTest : public LedgerTest
{
};

TEST_F(LedgerReportTest, ReceivableSummaryPerCustomer)
{
    // The row with an empty code and name is the customer missing from the customer table, which
    // still carries its 60. In January LK02 moves by 250.50 in each direction and ends at 0 +
    // 250.50 − 250.50 = 0, so it is left out. In April each closing equals its opening.
    const Case cases[] = {
        {"February: undated delivery in the opening, return and receipt in the period, a customer "
         "missing from the customer table still counts",
         kFeb1,
         kFeb28,
         {},
         {{"", "", "0.00", "60.00", "0.00", "60.00"},
          {"LK01", "账测客户甲", "900.00", "-70.00", "500.00", "330.00"},
          {"LK03", "账测客户'丙", "0.00", "80.00", "0.00", "80.00"}}},
        {"January: a customer settled to zero is not listed although it moved",
         QDate(2026, 1, 1),
         QDate(2026, 1, 31),
         {},
         {{"LK01", "账测客户甲", "200.00", "700.00", "0.00", "900.00"}}},
        {"a name with a quote chosen",
         kFeb1,
         kFeb28,
         QStringLiteral("账测客户'丙"),
         {{"LK03", "账测客户'丙", "0.00", "80.00", "0.00", "80.00"}}},
        {"所有 restricts nothing",
         kFeb1,
         kFeb28,
         QStringLiteral("所有"),
         {{"", "", "0.00", "60.00", "0.00", "60.00"},
          {"LK01", "账测客户甲", "900.00", "-70.00", "500.00", "330.00"},
          {"LK03", "账测客户'丙", "0.00", "80.00", "0.00", "80.00"}}},
        {"a period without movements: closing equals opening; the draft never counts",
         QDate(2026, 4, 1),
         QDate(2026, 4, 30),
         {},
         {{"", "", "60.00", "0.00", "0.00", "60.00"},
          {"LK01", "账测客户甲", "330.00", "0.00", "0.00", "330.00"},
          {"LK03", "账测客户'丙", "80.00", "0.00", "0.00", "80.00"}}},
    };
    // A new report for each case, so no filter set by one case reaches the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFrmRptYskZb report;
        EXPECT_EQ(run(report, c, kSummaryFields), c.rows);
    }
}

TEST_F(LedgerReportTest, PayableAndCashSummaries)
{
    {
        TFrmRptYfkZb report;
        // Payables follow the same rule: 400 − 50 − 200 = 150.
        EXPECT_EQ(run(report, {"payables of February", kFeb1, kFeb28, {}, {}}, kSummaryFields),
                  (Rows{{"LG01", "账测供应商甲", "400.00", "-50.00", "200.00", "150.00"}}));
    }
    // YHZH is the account number, which is empty for the cash account. In February the cash
    // account takes in −30 + 45 = 15 and pays out 120 + 200 = 320, so 1,550.50 + 15 − 320 =
    // 1,245.50. The bank ends at 400 + 680 − 200 = 880.
    const QStringList fields = {"MC", "YHZH", "JEA", "JEB", "JEC", "JED"};
    const Case cases[] = {
        {"February: the account's own opening amount, deliveries and returns paid at once, receipts, "
         "payments, expenses, other income and a transfer between the two accounts",
         kFeb1,
         kFeb28,
         {},
         {{"账测现金", "", "1,550.50", "15.00", "320.00", "1,245.50"},
          {"账测银行", "6222-01", "400.00", "680.00", "200.00", "880.00"}}},
        {"January",
         QDate(2026, 1, 1),
         QDate(2026, 1, 31),
         {},
         {{"账测现金", "", "1,000.00", "550.50", "0.00", "1,550.50"},
          {"账测银行", "6222-01", "500.00", "0.00", "100.00", "400.00"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFrmRptXjyhHZ report;
        EXPECT_EQ(run(report, c, fields), c.rows);
    }
}

TEST_F(LedgerReportTest, IncomeAndExpenseSummaryAndDetail)
{
    {
        TFrmRptSzHZ report;
        // JEB is the income and JEA the expense: the two Z01 lines total 120 spent, and Z02
        // received 45.
        EXPECT_EQ(run(report, {"February", kFeb1, kFeb28, {}, {}}, {"BH", "MC", "JEB", "JEA"}),
                  (Rows{{"Z01", "账测差旅费", "0.00", "120.00"}, {"Z02", "账测利息收入", "45.00", "0.00"}}));
    }
    const QStringList fields = {"RQ", "LX", "DJBH", "JEB", "JEA"};
    // The expense voucher FY2026020001 has two lines, 50 and 70, which make the 120 of the
    // summary. Expected rows are written in the sorted order that `rows` is put into below.
    const Case cases[] = {
        {"every category; the draft expense does not count",
         kFeb1,
         kFeb28,
         {},
         {{"2026-02-12", "费用开支", "FY2026020001", "0.00", "50.00"},
          {"2026-02-12", "费用开支", "FY2026020001", "0.00", "70.00"},
          {"2026-02-18", "其它收入", "SR2026020001", "45.00", "0.00"}}},
        {"one category",
         kFeb1,
         kFeb28,
         QStringLiteral("账测利息收入"),
         {{"2026-02-18", "其它收入", "SR2026020001", "45.00", "0.00"}}},
        {"before the period", QDate(2026, 1, 1), QDate(2026, 1, 31), {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFrmRptSzMx report;
        Rows rows = run(report, c, fields);
        std::sort(rows.begin(), rows.end()); // two lines of one voucher come in either order
        EXPECT_EQ(rows, c.rows);
    }
    // An unknown category is said plainly instead of widening the report to all.
    TFrmRptSzMx report;
    report.setFilter(QStringLiteral("CombSzlb"), QStringLiteral("没有的类别"));
    // ADD_FAILURE marks the test failed if Run returns normally. The catch then checks that the
    // message names the category that was asked for.
    try {
        report.Run();
        ADD_FAILURE() << "an unknown category ran";
    } catch (const zq::dataset::DataSetError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("没有这个收支类别：没有的类别"));
    }
}

TEST_F(LedgerReportTest, DetailLedgersOfTheMenu)
{
    const QStringList fields = {"BH", "MC", "RQ", "LX", "DH", "JEA", "JEB"};
    // The start date is after most of these rows, yet January rows and the undated delivery (empty
    // RQ) still appear. Rows run by customer code, and within a code by date with the undated one
    // first.
    const Case receivable[] = {
        {"up to the end date, the start date takes no part",
         QDate(2026, 2, 15),
         kFeb28,
         {},
         {{"", "", "2026-02-11", "销售出库", "XS2026020004", "60.00", "0.00"},
          {"LK01", "账测客户甲", "", "销售出库", "XS2026000001", "200.00", "0.00"},
          {"LK01", "账测客户甲", "2026-01-10", "销售出库", "XS2026010001", "700.00", "0.00"},
          {"LK01", "账测客户甲", "2026-02-05", "销售退货", "XT2026020001", "-70.00", "0.00"},
          {"LK01", "账测客户甲", "2026-02-20", "销售收款", "XK2026020002", "0.00", "500.00"},
          {"LK02", "账测客户乙", "2026-01-15", "销售出库", "XS2026010002", "250.50", "0.00"},
          {"LK02", "账测客户乙", "2026-01-25", "销售收款", "XK2026010003", "0.00", "250.50"},
          {"LK03", "账测客户'丙", "2026-02-10", "销售出库", "XS2026020003", "80.00", "0.00"}}},
        {"one customer by a name with a quote",
         kFeb1,
         kFeb28,
         QStringLiteral("账测客户'丙"),
         {{"LK03", "账测客户'丙", "2026-02-10", "销售出库", "XS2026020003", "80.00", "0.00"}}},
    };
    for (const Case &c : receivable) {
        SCOPED_TRACE(c.name);
        TFrmYskMx report;
        EXPECT_EQ(run(report, c, fields), c.rows);
    }
    {
        TFrmYfkMx report;
        EXPECT_EQ(
            run(report, {"payables", kFeb1, kFeb28, {}, {}}, fields),
            (Rows{{"LG01", "账测供应商甲", "2026-01-08", "采购收货", "CS2026010001", "400.00", "0.00"},
                  {"LG01", "账测供应商甲", "2026-02-03", "采购退货", "CT2026020001", "-50.00", "0.00"},
                  {"LG01", "账测供应商甲", "2026-02-15", "采购付款", "CF2026020001", "0.00", "200.00"}}));
    }
    TFrmRptSzLsz cash;
    // The cash detail runs account by account and by date within each. The two halves of the
    // transfer have no document number.
    EXPECT_EQ(
        run(cash, {"cash of February", kFeb1, kFeb28, {}, {}}, {"ZHMC", "LX", "RQ", "DH", "JEA", "JEB"}),
        (Rows{{"账测现金", "销售退货", "2026-02-05", "XT2026020001", "-30.00", "0.00"},
              {"账测现金", "费用开支", "2026-02-12", "FY2026020001", "0.00", "120.00"},
              {"账测现金", "其它收入", "2026-02-18", "SR2026020001", "45.00", "0.00"},
              {"账测现金", "帐户转出", "2026-02-25", "", "0.00", "200.00"},
              {"账测银行", "采购付款", "2026-02-15", "CF2026020001", "0.00", "200.00"},
              {"账测银行", "销售收款", "2026-02-20", "XK2026020002", "480.00", "0.00"},
              {"账测银行", "帐户转入", "2026-02-25", "", "200.00", "0.00"}}));
}

// With two audit levels a document counts only at level 2, in every ledger alike.
TEST_F(LedgerReportTest, TwoAuditLevelsCountOnlyFullyAuditedDocuments)
{
    // With two levels, only the two documents raised to uFlag 2 here still count. LK01 in January
    // shows 0 + 700 = 700 instead of 200 + 700 = 900. Cash shows 1,000 + 300, the bank row is
    // gone, and only Z01's 120 is left in February.
    zq::session::SystemRights().fAuditNum = 2;
    adminSql(QStringLiteral("update XSKDZB set uFlag=2 where ID=1001"));
    adminSql(QStringLiteral("update FYKZZB set uFlag=2 where ID=3001"));
    const Case january{"January", QDate(2026, 1, 1), QDate(2026, 1, 31), {}, {}};
    {
        TFrmRptYskZb report;
        EXPECT_EQ(run(report, january, kSummaryFields),
                  (Rows{{"LK01", "账测客户甲", "0.00", "700.00", "0.00", "700.00"}}));
    }
    {
        TFrmRptXjyhHZ report;
        EXPECT_EQ(run(report, january, {"MC", "JEA", "JEB", "JEC", "JED"}),
                  (Rows{{"账测现金", "1,000.00", "300.00", "0.00", "1,300.00"}}));
    }
    {
        TFrmRptSzHZ report;
        EXPECT_EQ(run(report, {"February", kFeb1, kFeb28, {}, {}}, {"BH", "JEB", "JEA"}),
                  (Rows{{"Z01", "0.00", "120.00"}}));
    }
}

TEST_F(LedgerReportTest, EveryLedgerOfTheMenuIsInTheReportTable)
{
    // Menu name and the class name the registry must give for it. Each menu is then built from the
    // registry and run over February without throwing.
    const QList<QPair<const char *, const char *>> menus = {
        {"mnuBbYskZb", "TFrmRptYskZb"}, {"mnuBbYskMx", "TFrmYskMx"},    {"mnuBbYfkZb", "TFrmRptYfkZb"},
        {"mnuBbYfkMx", "TFrmYfkMx"},    {"mnuXjyhBb", "TFrmRptXjyhHZ"}, {"mnuBbSzLsz", "TFrmRptSzLsz"},
        {"mnuBbSzHz", "TFrmRptSzHZ"},   {"mnuBbSzMx", "TFrmRptSzMx"}};
    for (const auto &[menu, cls] : menus) {
        const ReportEntry *e = findReport(QLatin1String(menu));
        ASSERT_NE(e, nullptr) << menu;
        EXPECT_EQ(e->settings.className, QLatin1String(cls));
        auto part = createReport(QLatin1String(menu));
        part->FromDate = kFeb1;
        part->ToDate = kFeb28;
        EXPECT_NO_THROW(part->Run()) << menu;
    }
}

// ZqReport runs a ledger by its menu name: the workbook holds the window's rows, cell by cell.
TEST_F(LedgerReportTest, ZqReportWritesTheLedgerTheWindowShows)
{
    // The workbooks are written into a temporary directory, which QTemporaryDir removes when it
    // goes out of scope.
    QTemporaryDir files;
    // The third entry carries "name=value". It is split at the first '=' for the window, and
    // passed whole to the process after --filter, so both sides use the same filter.
    for (const auto &[menu, filter] : {std::pair{"mnuBbYskZb", ""}, std::pair{"mnuBbSzLsz", ""},
                                       std::pair{"mnuBbYskMx", "CombCustomer=账测客户甲"}}) {
        SCOPED_TRACE(menu);
        auto part = createReport(QLatin1String(menu));
        part->FromDate = kFeb1;
        part->ToDate = kFeb28;
        QStringList filters;
        // A non-empty C string has a non-zero first character, so only the entry with a filter
        // gets one.
        if (*filter) {
            const QString f = QString::fromUtf8(filter);
            part->setFilter(f.section(QLatin1Char('='), 0, 0), f.section(QLatin1Char('='), 1));
            filters << QStringLiteral("--filter") << f;
        }
        RptModalView view(std::move(part));
        view.part().Run();
        // The grid takes the report's own columns, so its visible columns and their order are the
        // ones the workbook is compared against.
        view.grid()->setColumns(view.part().GridColumns());
        zq::widgets::DataGrid *grid = view.grid();
        const int rows = view.part().dataSet().recordCount();
        ASSERT_GT(rows, 0);

        const QString out = files.filePath(QLatin1String(menu) + QStringLiteral(".xlsx"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // An empty password and the offscreen platform let the tool run with no prompt and no
        // display.
        env.insert(QStringLiteral("ZQ_PASSWORD"), QString());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        // The tool connects to the test's server on the same account and user, with the same
        // period and menu as the window.
        p.start(QStringLiteral(ZQ_REPORT_BIN),
                QStringList{QStringLiteral("--server"),
                            server()->host() + QLatin1Char(':') + QString::number(server()->port()),
                            QStringLiteral("--account"), QStringLiteral("001"), QStringLiteral("--user"),
                            QStringLiteral("SYS"), QStringLiteral("--report"), QLatin1String(menu),
                            QStringLiteral("--from"), QStringLiteral("2026-02-01"), QStringLiteral("--to"),
                            QStringLiteral("2026-02-28"), QStringLiteral("--out"), out} +
                    filters);
        // The tool gets up to 60,000 ms to finish; a non-zero exit shows its standard error.
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        zq::office::XlsxReader reader;
        ASSERT_TRUE(reader.open(out)) << reader.error().toStdString();
        // Title row, the rows, the footer.
        ASSERT_EQ(reader.rowCount(), rows + 2);
        // Counts only visible grid columns, because hidden ones have no column in the workbook.
        // Data row r sits at workbook row r + 1, below the title.
        int shownColumn = 0;
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (grid->isColumnHidden(c))
                continue;
            for (int r = 0; r < rows; ++r) {
                const QString shown = grid->model()->index(r, c).data().toString();
                const QVariant v = reader.cell(r + 1, shownColumn);
                // A shown date is matched either as a day count from 1899-12-30 or as a date
                // value. Numbers are compared after the thousands separators are removed, so
                // "1,245.50" becomes 1245.5. Anything else is compared as text.
                const QDate date = QDate::fromString(shown, QStringLiteral("yyyy-MM-dd"));
                if (date.isValid() && v.typeId() == QMetaType::Double)
                    EXPECT_EQ(QDate(1899, 12, 30).addDays(qint64(v.toDouble())), date) << r << "," << c;
                else if (date.isValid())
                    EXPECT_EQ(v.toDate(), date) << r << "," << c;
                else if (v.typeId() == QMetaType::Double)
                    EXPECT_DOUBLE_EQ(v.toDouble(), QString(shown).remove(QLatin1Char(',')).toDouble())
                        << r << "," << c;
                else
                    EXPECT_EQ(v.toString(), shown) << r << "," << c;
            }
            ++shownColumn;
        }
    }
}

// The drop-downs of the ledgers offer "所有" and then the names of their table.
TEST_F(LedgerReportTest, TheDropDownsOfferTheirNames)
{
    // Each drop-down starts with "所有", followed by the names of its own table only; the customer
    // list holds no supplier.
    TFrmRptYskZb customers;
    const QStringList c = customers.FilterChoices(QStringLiteral("CombCustomer"));
    ASSERT_FALSE(c.isEmpty());
    EXPECT_EQ(c.first(), QStringLiteral("所有"));
    EXPECT_TRUE(c.contains(QStringLiteral("账测客户'丙")));
    EXPECT_FALSE(c.contains(QStringLiteral("账测供应商甲")));
    TFrmRptYfkZb suppliers;
    EXPECT_TRUE(
        suppliers.FilterChoices(QStringLiteral("CombVendor")).contains(QStringLiteral("账测供应商甲")));
    TFrmRptSzMx categories;
    const QStringList k = categories.FilterChoices(QStringLiteral("CombSzlb"));
    EXPECT_EQ(k.first(), QStringLiteral("所有"));
    EXPECT_TRUE(k.contains(QStringLiteral("账测差旅费")));
    EXPECT_TRUE(k.contains(QStringLiteral("账测利息收入")));
}

// Money received at once on a delivery without an account still counts: its row shows no name.
TEST_F(LedgerReportTest, CashWithoutAnAccountIsStillReported)
{
    // Adds an audited delivery of 50, received at once and with no account. It shows up as a row
    // with an empty name at 0 + 50 − 0 = 50, while the two accounts keep their February figures.
    adminSql(QStringLiteral("insert into XSKDZB (ID, DJBH, RQ, JE, XSJE, KHID, ZHID, uFlag) values"
                            " (1010, 'XS2026020005', '2026-02-03', 50, 50, 9802, null, 1)"));
    TFrmRptXjyhHZ report;
    EXPECT_EQ(run(report, {"February", kFeb1, kFeb28, {}, {}}, {"MC", "JEA", "JEB", "JEC", "JED"}),
              (Rows{{"", "0.00", "50.00", "0.00", "50.00"},
                    {"账测现金", "1,550.50", "15.00", "320.00", "1,245.50"},
                    {"账测银行", "400.00", "680.00", "200.00", "880.00"}}));
}
