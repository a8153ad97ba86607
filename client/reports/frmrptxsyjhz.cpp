/*
 * Defines the sales performance summary per customer. BuildQuery groups the audited sales base
 * query by KHID, splits each line's amount into sold or returned by its type LX, and joins KH to
 * supply the number and name.
 */
#include "client/reports/frmrptxsyjhz.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/basequeries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

ReportSettings TFrmRptXSYJHZ::Settings()
{
    ReportSettings s;
    s.menuName = QStringLiteral("mnuBbXsNb");
    s.className = QStringLiteral("TFrmRptXSYJHZ");
    s.caption = QStringLiteral("销售业绩汇总表");
    s.filters = {QStringLiteral("RzButtonEdit_KH"), QStringLiteral("CombItem")};
    s.columns = {gridColumn("BH", "客户编号", 90), gridColumn("MC", "客户名称", 160),
                 gridColumn("JEA", "销售金额", 110), gridColumn("JEB", "退货金额", 100),
                 gridColumn("JEC", "销售净额", 110)};
    // The chart groups rows by customer name and plots net, sold and returned amounts.
    s.chart.groupField = QStringLiteral("MC");
    s.chart.amountFields = {QStringLiteral("JEC"), QStringLiteral("JEA"), QStringLiteral("JEB")};
    return s;
}

TFrmRptXSYJHZ::TFrmRptXSYJHZ() : TFrmRptModal(Settings()) {}

// Returned amounts are turned positive in JEB, while JEC sums every line with its sign. For
// example, a delivery of 100 and a return whose base line comes to -30 give JEA 100, JEB 30 and
// JEC 70. Rows sort by customer name, then by number.
SqlQuery TFrmRptXSYJHZ::BuildQuery()
{
    // Deliveries count as sold, returns (their quantities negated in the base) as returned.
    return GroupedSummary(SalesBaseQuery(BuildFilterCondition(true), AuditNum()), QStringLiteral("KHID"),
                          QStringLiteral("sum(iif(B.LX='销售退货', 0, B.SL1*B.DJ)) as JEA,"
                                         " sum(iif(B.LX='销售退货', -B.SL1*B.DJ, 0)) as JEB,"
                                         " sum(B.SL1*B.DJ) as JEC"),
                          QStringLiteral("KH"), QStringLiteral("P.BH, P.MC, S.JEA, S.JEB, S.JEC"),
                          QStringLiteral("P.MC, P.BH"), &MonthSums);
}

} // namespace zq::reports
