/*
 * Sets up the item purchase summary: its menu, caption, the supplier and item filters, the grid
 * columns and a chart over item names. Its query groups the purchase base rows by item and joins
 * the item table for the display columns.
 */
#include "client/reports/frmrptcghz.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/basequeries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

ReportSettings TFrmRptCGHZ::Settings()
{
    ReportSettings s;
    s.menuName = QStringLiteral("mnuBbHpCgHz");
    s.className = QStringLiteral("TFrmRptCGHZ");
    s.caption = QStringLiteral("货品采购汇总表");
    s.filters = {QStringLiteral("RzButtonEdit_GYS"), QStringLiteral("CombItem")};
    s.columns = {gridColumn("BH", "货品编号", 90),   gridColumn("PM", "品名", 150),
                 gridColumn("GG", "规格", 90),       gridColumn("DW", "单位", 50),
                 gridColumn("SL", "数量", 80),       gridColumn("JEA", "进货金额", 110),
                 gridColumn("JEB", "进货税额", 100), gridColumn("JEC", "价税合计", 110)};
    s.chart.groupField = QStringLiteral("PM");
    // The chart can plot the amount, quantity or total per item name.
    s.chart.amountFields = {QStringLiteral("JEA"), QStringLiteral("SL"), QStringLiteral("JEC")};
    return s;
}

TFrmRptCGHZ::TFrmRptCGHZ() : TFrmRptModal(Settings()) {}

SqlQuery TFrmRptCGHZ::BuildQuery()
{
    // Groups by HPID, sums SL1 as SL plus the trade amounts, joins HP as P and orders by name,
    // then number. BuildFilterCondition(true) keeps the rows of the period and of the chosen
    // supplier and item. &MonthSums is passed so the month query that ChartMonths runs can be set.
    return GroupedSummary(PurchaseBaseQuery(BuildFilterCondition(true), AuditNum()), QStringLiteral("HPID"),
                          QStringLiteral("sum(B.SL1) as SL, ") + TradeAmountSums(), QStringLiteral("HP"),
                          QStringLiteral("P.BH, P.PM, P.GG, P.DW, S.SL, S.JEA, S.JEB, S.JEC"),
                          QStringLiteral("P.PM, P.BH"), &MonthSums);
}

} // namespace zq::reports
