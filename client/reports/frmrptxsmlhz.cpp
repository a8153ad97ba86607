/*
 * Defines the gross profit summary per customer. Settings describes the grid and the chart, and
 * the constructor passes them to TFrmRptModal. BuildQuery groups the audited sales base query by
 * KHID, adds the cost and profit sums to the trade amount sums and joins KH to supply each
 * customer's number and name.
 */
#include "client/reports/frmrptxsmlhz.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/basequeries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

ReportSettings TFrmRptXSMLHZ::Settings()
{
    ReportSettings s;
    s.menuName = QStringLiteral("mnuBbHpXsMlHz");
    s.className = QStringLiteral("TFrmRptXSMLHZ");
    s.caption = QStringLiteral("销售毛利汇总表");
    s.filters = {QStringLiteral("RzButtonEdit_KH"), QStringLiteral("CombItem")};
    s.columns = {gridColumn("BH", "客户编号", 90),          gridColumn("MC", "客户名称", 160),
                 gridColumn("JEA", "销售收入", 110),        gridColumn("JEB", "销售税额", 100),
                 gridColumn("JEC", "价税合计", 110, false), gridColumn("JE_JJ", "销售成本", 110),
                 gridColumn("JE_ML", "销售毛利", 110)};
    s.chart.groupField = QStringLiteral("MC");
    s.chart.amountFields = {QStringLiteral("JE_ML"), QStringLiteral("JEA"), QStringLiteral("JE_JJ")};
    return s;
}

TFrmRptXSMLHZ::TFrmRptXSMLHZ() : TFrmRptModal(Settings()) {}

// JE_ML recomputes the revenue as sum(SL1*DJ) instead of reading JEA. For example, 10 units at
// price 5 with JJ 3 give JE_JJ 30 and JE_ML 20. With JJ null the same lines give JE_JJ 0 and JE_ML
// 50.
SqlQuery TFrmRptXSMLHZ::BuildQuery()
{
    // The cost is at the item's latest purchase price; an item without one costs nothing.
    return GroupedSummary(
        SalesBaseQuery(BuildFilterCondition(true), AuditNum()), QStringLiteral("KHID"),
        TradeAmountSums() + QStringLiteral(", sum(B.SL1*nz(B.JJ,0)) as JE_JJ,"
                                           " sum(B.SL1*B.DJ)-sum(B.SL1*nz(B.JJ,0)) as JE_ML"),
        QStringLiteral("KH"), QStringLiteral("P.BH, P.MC, S.JEA, S.JEB, S.JEC, S.JE_JJ, S.JE_ML"),
        QStringLiteral("P.BH, S.GID"), &MonthSums);
}

} // namespace zq::reports
