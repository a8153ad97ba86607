// The report framework with a small report of the test's own over the ledger base query:
// month-by-month chart figures, the top-N rest, a failing query that keeps the last result,
// and the shared base queries that must not drop lines whose references are missing.

#include "client/reports/basequeries.h"
#include "platform/dataset/clientdataset.h"
#include "reportfixture.h"

using namespace zq::reports;

namespace
{

// A ledger detail: one row per ledger row of the range, charted by item per month.
class LedgerRows : public TFrmRptModal
{
public:
    LedgerRows() : TFrmRptModal(settingsRow()) {}
    static ReportSettings settingsRow()
    {
        ReportSettings s;
        s.menuName = QStringLiteral("mnuTestLedger");
        s.caption = QStringLiteral("测试明细");
        s.filters = {QStringLiteral("CombItemType"), QStringLiteral("CombItem")};
        s.chart.groupField = QStringLiteral("PM");
        s.chart.amountFields = {QStringLiteral("JE")};
        s.chart.dateField = QStringLiteral("RQ");
        s.chart.top = 2;
        return s;
    }
    SqlQuery BuildQuery() override
    {
        if (!broken.isEmpty())
            return SqlQuery(broken);
        return StockLedgerQuery(BuildFilterCondition(true)) + QStringLiteral(" order by M.RQ, M.HPID");
    }
    QString broken;
};

} // namespace

class ReportFrameworkTest : public ReportTest
{
};

TEST_F(ReportFrameworkTest, MonthLineAndTopGroupsOfADetailReport)
{
    LedgerRows report;
    report.FromDate = QDate(2026, 1, 1);
    report.ToDate = QDate(2026, 3, 31);
    report.setFilter(QStringLiteral("CombItemType"), QStringLiteral("报表测试类"));
    report.Run();
    ASSERT_EQ(report.dataSet().recordCount(), 6);
    // January 50 + 20, February 24 + 15 + 7, March 5.
    EXPECT_EQ(report.ChartMonths(QStringLiteral("JE")), (QList<ChartPoint>{{QStringLiteral("2026-01"), 70},
                                                                           {QStringLiteral("2026-02"), 46},
                                                                           {QStringLiteral("2026-03"), 5}}));
    // By item: 螺丝 94, 垫片 20, then the rest (子类货品 7) as "其他".
    EXPECT_EQ(report.ChartBars(QStringLiteral("JE"), 2),
              (QList<ChartPoint>{{QStringLiteral("报表螺丝'M3"), 94},
                                 {QStringLiteral("报表垫片"), 20},
                                 {QStringLiteral("其他"), 7}}));
    // A month without rows is on the line with 0; one month alone gives no line.
    report.ToDate = QDate(2026, 5, 31);
    report.Run();
    EXPECT_EQ(report.ChartMonths(QStringLiteral("JE")).size(), 5);
    EXPECT_EQ(report.ChartMonths(QStringLiteral("JE")).at(4), (ChartPoint{QStringLiteral("2026-05"), 0}));
    report.FromDate = QDate(2026, 2, 1);
    report.ToDate = QDate(2026, 2, 28);
    report.Run();
    EXPECT_TRUE(report.ChartMonths(QStringLiteral("JE")).isEmpty());
}

TEST_F(ReportFrameworkTest, AQueryTheServerRefusesKeepsThePreviousResult)
{
    LedgerRows report;
    report.FromDate = QDate(2026, 1, 1);
    report.ToDate = QDate(2026, 3, 31);
    report.setFilter(QStringLiteral("CombItemType"), QStringLiteral("报表测试类"));
    report.Run();
    ASSERT_EQ(report.dataSet().recordCount(), 6);
    report.broken = QStringLiteral("select * from NoSuchTable");
    EXPECT_ANY_THROW(report.Run());
    EXPECT_TRUE(report.hasResult());
    EXPECT_EQ(report.dataSet().recordCount(), 6);
}

TEST_F(ReportFrameworkTest, DropDownsOfferAllFirstThenTheirRows)
{
    LedgerRows report;
    const QStringList categories = report.FilterChoices(QStringLiteral("CombItemType"));
    ASSERT_FALSE(categories.isEmpty());
    EXPECT_EQ(categories.first(), QStringLiteral("所有"));
    EXPECT_TRUE(categories.contains(QStringLiteral("报表测试子类")));
    const QStringList items = report.FilterChoices(QStringLiteral("CombItem"));
    EXPECT_TRUE(items.contains(QStringLiteral("报表螺丝'M3")));
    EXPECT_EQ(items.first(), QStringLiteral("所有"));
    EXPECT_EQ(report.FilterChoices(QStringLiteral("CombStock")).first(), QStringLiteral("所有"));
    EXPECT_TRUE(report.FilterChoices(QStringLiteral("CombStock")).contains(QStringLiteral("报表仓二")));
}

// The sales and purchase base queries report every audited line: a customer without a region,
// a line whose item or category row is gone, a supplier that was deleted; drafts and partly
// audited documents are not reported.
TEST_F(ReportFrameworkTest, BaseQueriesKeepLinesWithMissingReferencesAndOnlyFullyAuditedOnes)
{
    const int levels = zq::session::SystemRights().fAuditNum;
    const QStringList setup = {
        QStringLiteral("delete from XSKD where ZBID between 99001 and 99009"),
        QStringLiteral("delete from XSKDZB where ID between 99001 and 99009"),
        QStringLiteral("delete from XSTH where ZBID between 99001 and 99009"),
        QStringLiteral("delete from XSTHZB where ID between 99001 and 99009"),
        QStringLiteral("delete from CGSH where ZBID between 99001 and 99009"),
        QStringLiteral("delete from CGSHZB where ID between 99001 and 99009"),
        QStringLiteral("delete from KH where ID = 99001"),
        QStringLiteral("insert into KH (ID, BH, MC) values (99001, 'RT-K1', '无地区客户')"),
        // 99001: audited, customer without region, item 9001; 99002: a customer that does not
        // exist and an item that does not exist; 99003: a draft; 99004: audited one level short.
        QStringLiteral("insert into XSKDZB (ID, DJBH, RQ, KHID, CKID, XSLX, uFlag) values"
                       " (99001, 'XS2026029901', '2026-02-03', 99001, 9901, 1, %1),"
                       " (99002, 'XS2026029902', '2026-02-04', 98765, 9901, 2, %1),"
                       " (99003, 'XS2026029903', '2026-02-05', 99001, 9901, 1, 0),"
                       " (99004, 'XS2026029904', '2026-02-06', 99001, 9901, 1, %2)")
            .arg(levels)
            .arg(levels - 1),
        QStringLiteral("insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL, CKID) values"
                       " (99001, 1, '2026-02-03', 9001, 2, 10, 17, 9901),"
                       " (99001, 2, '2026-02-03', 9001, 2, 10, 17, 9901),"
                       " (99002, 1, '2026-02-04', 98766, 1, 3, 0, 9901),"
                       " (99003, 1, '2026-02-05', 9001, 5, 1, 0, 9901),"
                       " (99004, 1, '2026-02-06', 9001, 6, 1, 0, 9901)"),
        QStringLiteral("insert into XSTHZB (ID, DJBH, RQ, KHID, CKID, uFlag) values"
                       " (99001, 'XT2026029901', '2026-02-07', 99001, 9901, %1)")
            .arg(levels),
        QStringLiteral("insert into XSTH (ZBID, HH, RQ, HPID, SL, DJ, NSL, CKID) values"
                       " (99001, 1, '2026-02-07', 9001, 2, 10, 17, 9901)"),
        QStringLiteral("insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, CGLX, uFlag) values"
                       " (99001, 'CS2026029901', '2026-02-03', 98765, 9901, 2, %1)")
            .arg(levels),
        QStringLiteral("insert into CGSH (ZBID, HH, RQ, HPID, SL, DJ, NSL, CKID) values"
                       " (99001, 1, '2026-02-03', 98766, 4, 2.5, 13, 9901)"),
    };
    for (const QString &sql : setup)
        adminSql(sql);

    LedgerRows window; // only for its condition and dataset
    window.FromDate = QDate(2026, 2, 1);
    window.ToDate = QDate(2026, 2, 28);
    window.setFilter(QStringLiteral("RzButtonEdit_Stock"), QStringLiteral("报表仓一"),
                     QStringLiteral("(9901)"));
    auto rows = [&](const SqlQuery &q) {
        zq::dataset::ClientDataSet &ds = zq::session::AcquireTempDataSet();
        ds.setCommandText(QStringLiteral("select LX, DJBH, HPID, SL1, DJ from (") + q.text +
                          QStringLiteral(") Q where DJBH like '__20260299%' order by DJBH, SL1"));
        ds.setParams(q.params);
        ds.open();
        ds.fetchAll();
        QList<QStringList> result;
        for (int r = 0; r < ds.recordCount(); ++r)
            result << QStringList{ds.valueAt(r, 0).toString(), ds.valueAt(r, 1).toString(),
                                  ds.valueAt(r, 2).toString(), QString::number(ds.valueAt(r, 3).toDouble()),
                                  QString::number(ds.valueAt(r, 4).toDouble())};
        ds.close();
        return result;
    };
    const SqlQuery c = window.BuildFilterCondition(true);
    EXPECT_EQ(rows(SalesBaseQuery(c, levels)),
              (QList<QStringList>{{"现金销售", "XS2026029901", "9001", "2", "10"},
                                  {"现金销售", "XS2026029901", "9001", "2", "10"},
                                  {"挂帐销售", "XS2026029902", "98766", "1", "3"},
                                  {"销售退货", "XT2026029901", "9001", "-2", "10"}}));
    EXPECT_EQ(rows(PurchaseBaseQuery(c, levels)),
              (QList<QStringList>{{"挂帐采购", "CS2026029901", "98766", "4", "2.5"}}));
}
