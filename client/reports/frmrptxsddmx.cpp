/*
 * Builds the sales order line listing. Order lines are filtered by the customer and item controls
 * and the date range, keyed on customer KHID and joined to KH, and the delivered quantity YFSL is
 * added to the shared line columns. Rows are sorted by customer name, date, document number and
 * line. There is no DbClick override here, so a double click does nothing.
 */
#include "client/reports/frmrptxsddmx.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/basequeries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

ReportSettings TFrmRptXSDDMX::Settings()
{
    ReportSettings s;
    s.menuName = QStringLiteral("mnuBbXsDdmx");
    s.className = QStringLiteral("TFrmRptXSDDMX");
    s.caption = QStringLiteral("销售订单明细表");
    s.filters = {QStringLiteral("RzButtonEdit_KH"), QStringLiteral("CombItem")};
    // ZBID is listed as a hidden column with zero width.
    s.columns = {gridColumn("MC", "客户名称", 140),  gridColumn("RQ", "开单日期", 85),
                 gridColumn("DH", "单号", 110),      gridColumn("BH", "货品编号", 90),
                 gridColumn("PM", "品名", 140),      gridColumn("SL", "数量", 70),
                 gridColumn("YFSL", "发货数量", 70), gridColumn("DJ", "单价", 80),
                 gridColumn("NSL", "税率", 50),      gridColumn("JEA", "销售金额", 100),
                 gridColumn("JEB", "销售税额", 90),  gridColumn("JEC", "价税合计", 100),
                 gridColumn("ABH", "客户编号", 80),  gridColumn("ZBID", "ZBID", 0, false)};
    return s;
}

TFrmRptXSDDMX::TFrmRptXSDDMX() : TFrmRptModal(Settings()) {}

SqlQuery TFrmRptXSDDMX::BuildQuery()
{
    // BuildFilterCondition(true) also applies the start date, so only orders dated from FromDate
    // to ToDate appear.
    return TradeLineDetail(SalesOrderQuery(BuildFilterCondition(true), AuditNum()), QStringLiteral("KHID"),
                           QStringLiteral("KH"), QStringLiteral(", B.YFSL"),
                           QStringLiteral("P.MC, B.RQ, B.DJBH, B.HH"));
}

} // namespace zq::reports
