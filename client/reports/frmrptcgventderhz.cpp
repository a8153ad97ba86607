/*
 * Sets up the supplier purchase summary: the purchase base rows grouped per supplier ID with the
 * trade amount sums, joined to the supplier table for its number and name, with a chart over
 * supplier names.
 */
#include "client/reports/frmrptcgventderhz.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/basequeries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

ReportSettings TFrmRptCGVentderHZ::Settings()
{
    ReportSettings s;
    s.menuName = QStringLiteral("mnuBbGysGhHz");
    s.className = QStringLiteral("TFrmRptCGVentderHZ");
    s.caption = QStringLiteral("供应商供货汇总表");
    s.filters = {QStringLiteral("RzButtonEdit_GYS"), QStringLiteral("CombItem")};
    s.columns = {gridColumn("BH", "供应商编号", 90), gridColumn("MC", "供应商名称", 160),
                 gridColumn("JEA", "进货金额", 110), gridColumn("JEB", "进货税额", 100),
                 gridColumn("JEC", "价税合计", 110)};
    s.chart.groupField = QStringLiteral("MC");
    s.chart.amountFields = {QStringLiteral("JEA"), QStringLiteral("JEC"), QStringLiteral("JEB")};
    return s;
}

TFrmRptCGVentderHZ::TFrmRptCGVentderHZ() : TFrmRptModal(Settings()) {}

SqlQuery TFrmRptCGVentderHZ::BuildQuery()
{
    // Unlike the item summary, no quantity is summed here. Rows are ordered by supplier number,
    // then S.GID.
    return GroupedSummary(PurchaseBaseQuery(BuildFilterCondition(true), AuditNum()), QStringLiteral("GYSID"),
                          TradeAmountSums(), QStringLiteral("GYS"),
                          QStringLiteral("P.BH, P.MC, S.JEA, S.JEB, S.JEC"), QStringLiteral("P.BH, S.GID"),
                          &MonthSums);
}

} // namespace zq::reports
