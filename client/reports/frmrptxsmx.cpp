/*
 * One class serves two line detail reports. The title passed at construction chooses between
 * customer and item wording in Settings, and BuildQuery reads the caption back to choose the sort
 * order.
 */
#include "client/reports/frmrptxsmx.h"

#include "client/reports/basequeries.h"

namespace zq::reports
{

namespace
{

const QString kByCustomer = QStringLiteral("客户销售明细表");
const QString kByItem = QStringLiteral("货品销售明细表");

} // namespace

ReportSettings TFrmRptXSMX::Settings(const QString &title)
{
    // Any title other than kByItem, including the default empty one, gives the customer report.
    const bool byItem = title == kByItem;
    ReportSettings s;
    s.menuName = byItem ? QStringLiteral("mnuBbHpXsMx") : QStringLiteral("mnuBbKhXsMx");
    s.className = QStringLiteral("TFrmRptXSMX");
    s.caption = byItem ? kByItem : kByCustomer;
    s.filters = {QStringLiteral("RzButtonEdit_KH"), QStringLiteral("CombItem")};
    s.columns = LineColumns(
        byItem, QStringLiteral("客户名称"), QStringLiteral("客户编号"), QStringLiteral("销售类型"),
        {QStringLiteral("销售金额"), QStringLiteral("销售税额"), QStringLiteral("价税合计")});
    return s;
}

TFrmRptXSMX::TFrmRptXSMX(const QString &title) : TFrmRptTradeMx(Settings(title)) {}

SqlQuery TFrmRptXSMX::BuildQuery()
{
    // The caption set by Settings is the only record of which report this is. Item reports sort by
    // H.BH and customer reports by P.MC, both followed by date, document and line.
    const bool byItem = settings().caption == kByItem;
    return TradeLineDetail(
        SalesBaseQuery(BuildFilterCondition(true), AuditNum()), QStringLiteral("KHID"), QStringLiteral("KH"),
        {}, byItem ? QStringLiteral("H.BH, B.RQ, B.DJBH, B.HH") : QStringLiteral("P.MC, B.RQ, B.DJBH, B.HH"));
}

} // namespace zq::reports
