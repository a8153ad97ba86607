#include "client/reports/frmrptcgmx.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/basequeries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

namespace
{

const QString kBySupplier = QStringLiteral("供应商供货明细表");
const QString kByItem = QStringLiteral("货品采购明细表");

} // namespace

ReportSettings TFrmRptCGMX::Settings(const QString &title)
{
    const bool byItem = title == kByItem;
    ReportSettings s;
    s.menuName = byItem ? QStringLiteral("mnuBbHpCgMx") : QStringLiteral("mnuBbGysGhMx");
    s.className = QStringLiteral("TFrmRptCGMX");
    s.caption = byItem ? kByItem : kBySupplier;
    s.filters = {QStringLiteral("RzButtonEdit_GYS"), QStringLiteral("CombItem")};
    // The partner of a purchase is a supplier in both variants.
    if (byItem)
        s.columns = {gridColumn("BH", "货品编号", 90), gridColumn("PM", "品名", 140),
                     gridColumn("RQ", "开单日期", 85), gridColumn("DH", "单号", 110),
                     gridColumn("MC", "供应商名称", 140)};
    else
        s.columns = {gridColumn("MC", "供应商名称", 140), gridColumn("RQ", "开单日期", 85),
                     gridColumn("DH", "单号", 110), gridColumn("BH", "货品编号", 90),
                     gridColumn("PM", "品名", 140)};
    s.columns += {gridColumn("SL", "数量", 70),        gridColumn("DJ", "单价", 80),
                  gridColumn("NSL", "税率", 50),       gridColumn("JEA", "进货金额", 100),
                  gridColumn("JEB", "进货税额", 90),   gridColumn("JEC", "价税合计", 100),
                  gridColumn("LX", "采购类型", 80),    gridColumn("ABH", "供应商编号", 80),
                  gridColumn("ZBID", "ZBID", 0, false)};
    return s;
}

TFrmRptCGMX::TFrmRptCGMX(const QString &title) : TFrmRptModal(Settings(title)) {}

SqlQuery TFrmRptCGMX::BuildQuery()
{
    const bool byItem = settings().caption == kByItem;
    return TradeLineDetail(PurchaseBaseQuery(BuildFilterCondition(true), AuditNum()), QStringLiteral("GYSID"),
                           QStringLiteral("GYS"), {},
                           byItem ? QStringLiteral("H.BH, B.RQ, B.DJBH, B.HH")
                                  : QStringLiteral("P.MC, B.RQ, B.DJBH, B.HH"));
}

void TFrmRptCGMX::DbClick(int row)
{
    OpenRowDocument(row, QStringLiteral("LX"), QStringLiteral("ZBID"));
}

} // namespace zq::reports
