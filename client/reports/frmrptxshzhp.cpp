/*
 * Defines the item sales summary report. Settings gives the report its menu entry, the customer
 * and item filters, the grid columns and the chart. The constructor hands those settings to
 * TFrmRptModal. BuildQuery groups the audited sales base query by HPID and joins the item table HP
 * to supply each item's number, name, specification and unit.
 */
#include "client/reports/frmrptxshzhp.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/basequeries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

ReportSettings TFrmRptXSHZHP::Settings()
{
    ReportSettings s;
    s.menuName = QStringLiteral("mnuBbHpXsHz");
    s.className = QStringLiteral("TFrmRptXSHZHP");
    s.caption = QStringLiteral("货品销售汇总表");
    s.filters = {QStringLiteral("RzButtonEdit_KH"), QStringLiteral("CombItem")};
    s.columns = {gridColumn("BH", "货品编号", 90),   gridColumn("PM", "品名", 150),
                 gridColumn("aGG", "规格", 90),      gridColumn("DW", "单位", 50),
                 gridColumn("SL", "数量", 80),       gridColumn("JEA", "销售金额", 110),
                 gridColumn("JEB", "销售税额", 100), gridColumn("JEC", "价税合计", 110)};
    // The chart groups rows by item name and plots the amount, the quantity and the price-plus-tax
    // total.
    s.chart.groupField = QStringLiteral("PM");
    s.chart.amountFields = {QStringLiteral("JEA"), QStringLiteral("SL"), QStringLiteral("JEC")};
    return s;
}

TFrmRptXSHZHP::TFrmRptXSHZHP() : TFrmRptModal(Settings()) {}

SqlQuery TFrmRptXSHZHP::BuildQuery()
{
    // The quantity SL is summed from SL1 alongside the trade amount sums. GG is aliased aGG so
    // that it matches the grid column. Rows sort by item number, then by S.GID.
    return GroupedSummary(SalesBaseQuery(BuildFilterCondition(true), AuditNum()), QStringLiteral("HPID"),
                          QStringLiteral("sum(B.SL1) as SL, ") + TradeAmountSums(), QStringLiteral("HP"),
                          QStringLiteral("P.BH, P.PM, P.GG as aGG, P.DW, S.SL, S.JEA, S.JEB, S.JEC"),
                          QStringLiteral("P.BH, S.GID"), &MonthSums);
}

} // namespace zq::reports
