/*
 * Defines the gross profit detail report, with one row per sales line. Settings lists customer,
 * date, document, item, price, amount, cost and profit columns, followed by hidden type, tax rate,
 * tax, total and ZBID columns. The constructor passes these settings to TFrmRptTradeMx. BuildQuery
 * hands the audited sales base query to TradeLineDetail, appending the cost and profit expressions
 * as extra columns.
 */
#include "client/reports/frmrptxsmlmx.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/basequeries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

ReportSettings TFrmRptXSMLMX::Settings()
{
    ReportSettings s;
    s.menuName = QStringLiteral("mnuBbHpXsMlMx");
    s.className = QStringLiteral("TFrmRptXSMLMX");
    s.caption = QStringLiteral("销售毛利明细表");
    s.filters = {QStringLiteral("RzButtonEdit_KH"), QStringLiteral("CombItem")};
    // ZBID stays in the grid at zero width and not shown, so each row keeps its master document
    // id.
    s.columns = {gridColumn("MC", "客户名称", 140),
                 gridColumn("RQ", "开单日期", 85),
                 gridColumn("DH", "单号", 110),
                 gridColumn("BH", "货品编号", 90),
                 gridColumn("PM", "品名", 140),
                 gridColumn("SL", "数量", 70),
                 gridColumn("DJ", "单价", 80),
                 gridColumn("JEA", "销售金额", 100),
                 gridColumn("JE_JJ", "销售成本", 100),
                 gridColumn("JE_ML", "销售毛利", 100),
                 gridColumn("ABH", "客户编号", 80),
                 gridColumn("LX", "销售类型", 80, false),
                 gridColumn("NSL", "税率", 50, false),
                 gridColumn("JEB", "销售税额", 90, false),
                 gridColumn("JEC", "价税合计", 100, false),
                 gridColumn("ZBID", "ZBID", 0, false)};
    return s;
}

TFrmRptXSMLMX::TFrmRptXSMLMX() : TFrmRptTradeMx(Settings()) {}

// The extra columns begin with a comma because they are appended after TradeLineDetail's own
// columns. JE_ML is rounded from SL1*(DJ-JJ) in one step. For example, SL1 2 with DJ 10 and JJ
// null gives JE_JJ 0 and JE_ML 20. Rows sort by customer name, date, document number and line.
SqlQuery TFrmRptXSMLMX::BuildQuery()
{
    // The cost at the item's latest purchase price, rounded per line like the amounts.
    return TradeLineDetail(SalesBaseQuery(BuildFilterCondition(true), AuditNum()), QStringLiteral("KHID"),
                           QStringLiteral("KH"),
                           QStringLiteral(", round(B.SL1*nz(B.JJ,0),2) as JE_JJ,"
                                          " round(B.SL1*(B.DJ-nz(B.JJ,0)),2) as JE_ML"),
                           QStringLiteral("P.MC, B.RQ, B.DJBH, B.HH"));
}

} // namespace zq::reports
