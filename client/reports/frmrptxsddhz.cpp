/*
 * Builds the customer sales order summary. Order lines, filtered by the customer and item controls
 * and both dates, are grouped by KHID into ordered, delivered and outstanding amounts, then joined
 * to KH for customer number and name. MonthSums is passed along; it is the member the base class
 * uses for the chart's monthly line.
 */
#include "client/reports/frmrptxsddhz.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/basequeries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

ReportSettings TFrmRptXSDDHZ::Settings()
{
    ReportSettings s;
    s.menuName = QStringLiteral("mnuBbXsDdhz");
    s.className = QStringLiteral("TFrmRptXSDDHZ");
    s.caption = QStringLiteral("客户销售订单汇总表");
    s.filters = {QStringLiteral("RzButtonEdit_KH"), QStringLiteral("CombItem")};
    s.columns = {gridColumn("BH", "客户编号", 90), gridColumn("MC", "客户名称", 160),
                 gridColumn("JEA", "订货金额", 110), gridColumn("JEB", "已发货金额", 110),
                 gridColumn("JEC", "未发货金额", 110)};
    // Bars are labelled by customer name, and the ordered amount JEA is the one shown first.
    s.chart.groupField = QStringLiteral("MC");
    s.chart.amountFields = {QStringLiteral("JEA"), QStringLiteral("JEB"), QStringLiteral("JEC")};
    return s;
}

TFrmRptXSDDHZ::TFrmRptXSDDHZ() : TFrmRptModal(Settings()) {}

SqlQuery TFrmRptXSDDHZ::BuildQuery()
{
    // The outstanding amount is (SL1 − YFSL) × DJ, so JEA = JEB + JEC on each line. Example: 10
    // ordered and 4 delivered at 5.00 gives 50, 20 and 30.
    return GroupedSummary(SalesOrderQuery(BuildFilterCondition(true), AuditNum()), QStringLiteral("KHID"),
                          QStringLiteral("sum(B.SL1*B.DJ) as JEA, sum(B.YFSL*B.DJ) as JEB,"
                                         " sum((B.SL1-B.YFSL)*B.DJ) as JEC"),
                          QStringLiteral("KH"), QStringLiteral("P.BH, P.MC, S.JEA, S.JEB, S.JEC"),
                          QStringLiteral("P.BH, S.GID"), &MonthSums);
}

} // namespace zq::reports
