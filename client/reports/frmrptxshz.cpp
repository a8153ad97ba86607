/*
 * Builds the customer sales summary. Sales lines, filtered by the customer and item controls and
 * the date range, are summed per customer KHID with the shared trade amount sums. They are joined
 * to KH for number and name and sorted by name, then number. MonthSums is passed for the chart's
 * monthly line.
 */
#include "client/reports/frmrptxshz.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/basequeries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

ReportSettings TFrmRptXSHZ::Settings()
{
    ReportSettings s;
    s.menuName = QStringLiteral("mnuBbKhXsHz");
    s.className = QStringLiteral("TFrmRptXSHZ");
    s.caption = QStringLiteral("客户销售汇总表");
    s.filters = {QStringLiteral("RzButtonEdit_KH"), QStringLiteral("CombItem")};
    s.columns = {gridColumn("BH", "客户编号", 90), gridColumn("MC", "客户名称", 160),
                 gridColumn("JEA", "销售金额", 110), gridColumn("JEB", "销售税额", 100),
                 gridColumn("JEC", "价税合计", 110)};
    s.chart.groupField = QStringLiteral("MC");
    // The chart opens on net sales JEA, and the total including tax, JEC, is offered before the
    // tax amount JEB.
    s.chart.amountFields = {QStringLiteral("JEA"), QStringLiteral("JEC"), QStringLiteral("JEB")};
    return s;
}

TFrmRptXSHZ::TFrmRptXSHZ() : TFrmRptModal(Settings()) {}

SqlQuery TFrmRptXSHZ::BuildQuery()
{
    return GroupedSummary(SalesBaseQuery(BuildFilterCondition(true), AuditNum()), QStringLiteral("KHID"),
                          TradeAmountSums(), QStringLiteral("KH"),
                          QStringLiteral("P.BH, P.MC, S.JEA, S.JEB, S.JEC"), QStringLiteral("P.MC, P.BH"),
                          &MonthSums);
}

} // namespace zq::reports
