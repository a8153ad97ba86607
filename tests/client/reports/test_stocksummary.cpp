// The stock summary "库存总帐" over a ledger of known figures: every figure of every row, the
// filters (categories with their children, items with quotes, warehouses), periods without
// movements, packets and the chart figures.

#include "client/reports/frmrptckkchz.h"
#include "client/reports/reportregistry.h"
#include "platform/dataset/clientdataset.h"
#include "reportfixture.h"

using zq::reports::TFrmRPTCkkcHz;

namespace
{

// The item name, then a quantity and an amount for each of opening, received, issued and closing,
// in the order the expected rows list them.
const QStringList kFields = {QStringLiteral("PM"),  QStringLiteral("SLA"), QStringLiteral("JEA"),
                             QStringLiteral("SLB"), QStringLiteral("JEB"), QStringLiteral("SLC"),
                             QStringLiteral("JEC"), QStringLiteral("SLD"), QStringLiteral("JED")};

// A filter as the report takes it: the box name, its text, and an optional hint holding IDs in
// parentheses such as "(9901)".
struct Filter {
    QString name;
    QString text;
    QString hint;
};

struct SummaryCase {
    const char *name;
    QDate from;
    QDate to;
    QList<Filter> filters;
    QList<QStringList> rows; // PM, opening, received, issued, closing (quantity and amount each)
};

const QString kCategory = QStringLiteral("报表测试类");
const QString kScrew = QStringLiteral("报表螺丝'M3");

} // namespace

class StockSummaryTest : public ReportTest
{
};

TEST_F(StockSummaryTest, FiguresPerItemForEveryFilter)
{
    const Filter category{QStringLiteral("CombItemType"), kCategory, {}};
    // The screw in February opens at 10 for 50.00, brought in during January. It receives 4 for
    // 24.00 and issues 3 for 15.00, closing at 10 + 4 - 3 = 11 and 50.00 + 24.00 - 15.00 = 59.00.
    // In April March's issue of 1 for 5.00 is already gone, so it opens and closes at 10 and
    // 54.00. With the range ending in January, January's receipts count as received and February's
    // movements not at all.
    const QList<SummaryCase> cases = {
        {"February, the category and its child, all warehouses",
         QDate(2026, 2, 1),
         QDate(2026, 2, 28),
         {category},
         {{"报表垫片", "2", "20.00", "0", "0.00", "0", "0.00", "2", "20.00"},
          {"报表子类货品", "0", "0.00", "7", "7.00", "0", "0.00", "7", "7.00"},
          {kScrew, "10", "50.00", "4", "24.00", "3", "15.00", "11", "59.00"}}},
        {"every other filter at 所有 restricts nothing but the dates",
         QDate(2026, 2, 1),
         QDate(2026, 2, 28),
         {category,
          {QStringLiteral("CombItem"), QStringLiteral("所有"), {}},
          {QStringLiteral("RzButtonEdit_Stock"), QStringLiteral("所有"), QStringLiteral("(0)")}},
         {{"报表垫片", "2", "20.00", "0", "0.00", "0", "0.00", "2", "20.00"},
          {"报表子类货品", "0", "0.00", "7", "7.00", "0", "0.00", "7", "7.00"},
          {kScrew, "10", "50.00", "4", "24.00", "3", "15.00", "11", "59.00"}}},
        {"one warehouse",
         QDate(2026, 2, 1),
         QDate(2026, 2, 28),
         {category,
          {QStringLiteral("RzButtonEdit_Stock"), QStringLiteral("报表仓一"), QStringLiteral("(9901)")}},
         {{"报表垫片", "2", "20.00", "0", "0.00", "0", "0.00", "2", "20.00"},
          {kScrew, "10", "50.00", "4", "24.00", "3", "15.00", "11", "59.00"}}},
        {"an item whose name holds a quote",
         QDate(2026, 2, 1),
         QDate(2026, 2, 28),
         {{QStringLiteral("CombItem"), kScrew, {}}},
         {{kScrew, "10", "50.00", "4", "24.00", "3", "15.00", "11", "59.00"}}},
        {"the child category alone",
         QDate(2026, 1, 1),
         QDate(2026, 12, 31),
         {{QStringLiteral("CombItemType"), QStringLiteral("报表测试子类"), {}}},
         {{"报表子类货品", "0", "0.00", "7", "7.00", "0", "0.00", "7", "7.00"}}},
        {"a period without movements: closing equals opening",
         QDate(2026, 4, 1),
         QDate(2026, 4, 30),
         {category},
         {{"报表垫片", "2", "20.00", "0", "0.00", "0", "0.00", "2", "20.00"},
          {"报表子类货品", "7", "7.00", "0", "0.00", "0", "0.00", "7", "7.00"},
          {kScrew, "10", "54.00", "0", "0.00", "0", "0.00", "10", "54.00"}}},
        {"rows after the end date do not count",
         QDate(2026, 1, 1),
         QDate(2026, 1, 31),
         {category},
         {{"报表垫片", "0", "0.00", "2", "20.00", "0", "0.00", "2", "20.00"},
          {kScrew, "0", "0.00", "10", "50.00", "0", "0.00", "10", "50.00"}}},
    };
    for (const SummaryCase &c : cases) {
        SCOPED_TRACE(c.name);
        TFrmRPTCkkcHz report;
        report.FromDate = c.from;
        report.ToDate = c.to;
        for (const Filter &f : c.filters)
            report.setFilter(f.name, f.text, f.hint);
        // The dates go straight into FromDate and ToDate and the filters through setFilter, all
        // before Run. rowsOf then reads the chosen fields of each row as text.
        report.Run();
        EXPECT_EQ(rowsOf(report, kFields), c.rows);
    }
}

TEST_F(StockSummaryTest, TheConditionOfAllFiltersAtAllIsTheDatesAlone)
{
    TFrmRPTCkkcHz report;
    for (const QString &name : report.settings().filters)
        report.setFilter(name, QStringLiteral("所有"), QStringLiteral("(0)"));
    report.FromDate = QDate(2026, 2, 1);
    report.ToDate = QDate(2026, 2, 28);
    // With true both dates bind as parameters, in the order from then to. With false only the end
    // date binds, so the condition takes every row up to the end.
    const auto with = report.BuildFilterCondition(true);
    EXPECT_EQ(with.text, QStringLiteral(" and M.RQ>=? and M.RQ<=?"));
    EXPECT_EQ(with.params, (QVariantList{QDate(2026, 2, 1), QDate(2026, 2, 28)}));
    const auto without = report.BuildFilterCondition(false);
    EXPECT_EQ(without.text, QStringLiteral(" and M.RQ<=?"));
    // Empty boxes restrict nothing either.
    for (const QString &name : report.settings().filters)
        report.setFilter(name, QString());
    EXPECT_EQ(report.BuildFilterCondition(false).text, QStringLiteral(" and M.RQ<=?"));
}

TEST_F(StockSummaryTest, FilterValuesTravelAsParametersAndBadListsAreRefused)
{
    TFrmRPTCkkcHz report;
    // Text shaped to change a query's logic must end up among the parameters, while the condition
    // text holds only placeholders.
    report.setFilter(QStringLiteral("CombItem"), QStringLiteral("x' or '1'='1"));
    report.setFilter(QStringLiteral("RzButtonEdit_Stock"), QStringLiteral("报表仓一,报表仓二"),
                     QStringLiteral("(9901,9902)"));
    const auto c = report.BuildFilterCondition(false);
    EXPECT_FALSE(c.text.contains(QStringLiteral("'1'='1")));
    EXPECT_TRUE(c.params.contains(QStringLiteral("x' or '1'='1")));
    // Each ID of the hint becomes a placeholder of its own.
    EXPECT_TRUE(c.text.contains(QStringLiteral("C.Id in (?,?)")));
    report.Run();
    // No item carries that text, so the run brings back no rows.
    EXPECT_EQ(report.dataSet().recordCount(), 0);

    // A list that is not made of IDs never reaches the query, and the last result stays.
    report.setFilter(QStringLiteral("CombItem"), kScrew);
    report.setFilter(QStringLiteral("RzButtonEdit_Stock"), QStringLiteral("报表仓一"),
                     QStringLiteral("(9901)"));
    report.Run();
    ASSERT_EQ(report.dataSet().recordCount(), 1);
    // Each malformed hint makes Run throw. This includes the empty hint, which is refused as long
    // as the text names a warehouse.
    for (const QString &hint : {QStringLiteral("(1) or 1=1"), QStringLiteral("(1);delete from HP"),
                                QStringLiteral("()"), QStringLiteral("")}) {
        report.setFilter(QStringLiteral("RzButtonEdit_Stock"), QStringLiteral("报表仓一"), hint);
        EXPECT_THROW(report.Run(), zq::dataset::DataSetError) << hint.toStdString();
        EXPECT_EQ(report.dataSet().recordCount(), 1);
    }
    // An unknown category is said plainly.
    report.setFilter(QStringLiteral("RzButtonEdit_Stock"), QStringLiteral("所有"));
    report.setFilter(QStringLiteral("CombItemType"), QStringLiteral("没有的类别"));
    // try and catch are used rather than EXPECT_THROW so that the message text can be checked too.
    try {
        report.Run();
        ADD_FAILURE() << "an unknown category ran";
    } catch (const zq::dataset::DataSetError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("没有这个货品类别：没有的类别"));
    }
}

TEST_F(StockSummaryTest, ThreeTitleClicksRestoreTheOrderOfTheQuery)
{
    TFrmRPTCkkcHz report;
    report.FromDate = QDate(2026, 2, 1);
    report.ToDate = QDate(2026, 2, 28);
    report.setFilter(QStringLiteral("CombItemType"), kCategory);
    report.Run();
    const QStringList pm{QStringLiteral("PM")};
    const QList<QStringList> original = {{"报表垫片"}, {"报表子类货品"}, {kScrew}};
    ASSERT_EQ(rowsOf(report, pm), original);
    // Opening amounts: 垫片 20, 子类货品 0, 螺丝 50.
    EXPECT_EQ(report.TitleClick(QStringLiteral("JEA")), 1);
    EXPECT_EQ(rowsOf(report, pm), (QList<QStringList>{{"报表子类货品"}, {"报表垫片"}, {kScrew}}));
    EXPECT_EQ(report.dataSet().recNo(), 1);
    EXPECT_EQ(report.TitleClick(QStringLiteral("JEA")), -1);
    EXPECT_EQ(rowsOf(report, pm), (QList<QStringList>{{kScrew}, {"报表垫片"}, {"报表子类货品"}}));
    EXPECT_EQ(report.TitleClick(QStringLiteral("JEA")), 0);
    EXPECT_EQ(rowsOf(report, pm), original);
    // Another column starts again at ascending.
    report.TitleClick(QStringLiteral("JEA"));
    EXPECT_EQ(report.TitleClick(QStringLiteral("PM")), 1);
    EXPECT_EQ(report.sortMarker(QStringLiteral("JEA")), 0);
}

TEST_F(StockSummaryTest, RowsArriveInPacketsAndTheChartTakesTheTopTwentyAndTheRest)
{
    // The seeded items give item n a closing amount of n, as the bars below show.
    seedManyItems(60);
    TFrmRPTCkkcHz report;
    report.FromDate = QDate(2026, 2, 1);
    report.ToDate = QDate(2026, 2, 28);
    report.setFilter(QStringLiteral("CombItemType"), QStringLiteral("报表批量类"));
    report.Run();
    zq::dataset::ClientDataSet &ds = report.dataSet();
    // The first fetch brings one packet of 50 records, leaving 10 still unfetched.
    EXPECT_EQ(ds.packetRecords(), 50);
    EXPECT_EQ(ds.recordCount(), 50);
    EXPECT_FALSE(ds.allFetched());

    // Making the bars fetches the remaining packet. The 20 largest items, 60 down to 41, become
    // bars, and the rest add up under 其他 to 40 × 41 / 2 = 820, giving 21 bars.
    const auto bars = report.ChartBars(QStringLiteral("JED"));
    ASSERT_EQ(bars.size(), 21);
    EXPECT_EQ(bars.first(), (zq::reports::ChartPoint{QStringLiteral("批量货品060"), 60}));
    EXPECT_EQ(bars.at(19), (zq::reports::ChartPoint{QStringLiteral("批量货品041"), 41}));
    EXPECT_EQ(bars.last(), (zq::reports::ChartPoint{QStringLiteral("其他"), 820})); // 1 + ... + 40
    EXPECT_EQ(ds.recordCount(), 60);
    // The stock summary has no date column: no month line.
    EXPECT_TRUE(report.ChartMonths(QStringLiteral("JED")).isEmpty());
}

TEST_F(StockSummaryTest, TheReportTableMakesItByMenuName)
{
    // The menu name is looked up without regard to case: the upper-case name finds the entry and
    // the mixed-case name builds the report. An unknown name gives nullptr.
    const auto *entry = zq::reports::findReport(QStringLiteral("MNUBBCKKCHZ"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->settings.className, QStringLiteral("TFrmRPTCkkcHz"));
    auto part = zq::reports::createReport(QStringLiteral("mnuBbCkkcHz"));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->Caption, QStringLiteral("库存总帐"));
    EXPECT_EQ(zq::reports::createReport(QStringLiteral("mnuNoSuchReport")), nullptr);
    // Amount formats and footers: "合计" first, sums under every amount.
    const auto columns = part->GridColumns();
    // The grid has twelve columns although kFields reads only nine. A Sum footer goes on exactly
    // the columns whose field starts with JE.
    ASSERT_EQ(columns.size(), 12);
    EXPECT_EQ(columns.first().footerText, QStringLiteral("合计"));
    for (const auto &c : columns) {
        const bool amount = c.fieldName.startsWith(QStringLiteral("JE"));
        EXPECT_EQ(c.footer == zq::widgets::FooterKind::Sum, amount) << c.fieldName.toStdString();
    }
}
