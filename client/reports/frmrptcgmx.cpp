/*
 * One class serves two purchase line reports, chosen by the title it is built with: the item view
 * when the title equals the item caption, otherwise the supplier view. The menu name, caption,
 * columns and query order all follow from that one choice.
 */
#include "client/reports/frmrptcgmx.h"

#include "client/reports/basequeries.h"

namespace zq::reports
{

namespace
{

const QString kBySupplier = QStringLiteral("供应商供货明细表");
const QString kByItem = QStringLiteral("货品采购明细表");

} // namespace

ReportSettings TFrmRptCGMX::Settings(const QString &title)
{
    // Any other title, including the empty default, gives the supplier report.
    const bool byItem = title == kByItem;
    ReportSettings s;
    s.menuName = byItem ? QStringLiteral("mnuBbHpCgMx") : QStringLiteral("mnuBbGysGhMx");
    s.className = QStringLiteral("TFrmRptCGMX");
    s.caption = byItem ? kByItem : kBySupplier;
    s.filters = {QStringLiteral("RzButtonEdit_GYS"), QStringLiteral("CombItem")};
    s.columns = LineColumns(
        byItem, QStringLiteral("供应商名称"), QStringLiteral("供应商编号"), QStringLiteral("采购类型"),
        {QStringLiteral("进货金额"), QStringLiteral("进货税额"), QStringLiteral("价税合计")});
    return s;
}

TFrmRptCGMX::TFrmRptCGMX(const QString &title) : TFrmRptTradeMx(Settings(title)) {}

SqlQuery TFrmRptCGMX::BuildQuery()
{
    // The choice is read back from the caption, which Settings set from the same title.
    const bool byItem = settings().caption == kByItem;
    // Both views list the same rows and differ only in order: by item number or by supplier name,
    // then date, bill number and line.
    return TradeLineDetail(PurchaseBaseQuery(BuildFilterCondition(true), AuditNum()), QStringLiteral("GYSID"),
                           QStringLiteral("GYS"), {},
                           byItem ? QStringLiteral("H.BH, B.RQ, B.DJBH, B.HH")
                                  : QStringLiteral("P.MC, B.RQ, B.DJBH, B.HH"));
}

} // namespace zq::reports
