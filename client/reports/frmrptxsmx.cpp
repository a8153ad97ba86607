#include "client/reports/frmrptxsmx.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/basequeries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

namespace
{

const QString kByCustomer = QStringLiteral("客户销售明细表");
const QString kByItem = QStringLiteral("货品销售明细表");

} // namespace

ReportSettings TFrmRptXSMX::Settings(const QString &title)
{
    const bool byItem = title == kByItem;
    ReportSettings s;
    s.menuName = byItem ? QStringLiteral("mnuBbHpXsMx") : QStringLiteral("mnuBbKhXsMx");
    s.className = QStringLiteral("TFrmRptXSMX");
    s.caption = byItem ? kByItem : kByCustomer;
    s.filters = {QStringLiteral("RzButtonEdit_KH"), QStringLiteral("CombItem")};
    if (byItem)
        s.columns = {gridColumn("BH", "货品编号", 90), gridColumn("PM", "品名", 140),
                     gridColumn("RQ", "开单日期", 85), gridColumn("DH", "单号", 110),
                     gridColumn("MC", "客户名称", 140)};
    else
        s.columns = {gridColumn("MC", "客户名称", 140), gridColumn("RQ", "开单日期", 85),
                     gridColumn("DH", "单号", 110), gridColumn("BH", "货品编号", 90),
                     gridColumn("PM", "品名", 140)};
    s.columns += {gridColumn("SL", "数量", 70),        gridColumn("DJ", "单价", 80),
                  gridColumn("NSL", "税率", 50),       gridColumn("JEA", "销售金额", 100),
                  gridColumn("JEB", "销售税额", 90),   gridColumn("JEC", "价税合计", 100),
                  gridColumn("LX", "销售类型", 80),    gridColumn("ABH", "客户编号", 80),
                  gridColumn("ZBID", "ZBID", 0, false)};
    return s;
}

TFrmRptXSMX::TFrmRptXSMX(const QString &title) : TFrmRptModal(Settings(title)) {}

SqlQuery TFrmRptXSMX::BuildQuery()
{
    const bool byItem = settings().caption == kByItem;
    return TradeLineDetail(
        SalesBaseQuery(BuildFilterCondition(true), AuditNum()), QStringLiteral("KHID"), QStringLiteral("KH"),
        {}, byItem ? QStringLiteral("H.BH, B.RQ, B.DJBH, B.HH") : QStringLiteral("P.MC, B.RQ, B.DJBH, B.HH"));
}

void TFrmRptXSMX::DbClick(int row)
{
    OpenRowDocument(row, QStringLiteral("LX"), QStringLiteral("ZBID"));
}

} // namespace zq::reports
