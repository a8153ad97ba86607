/*
 * Shared base for the sales and purchase line reports. DbClick opens a row's document by its kind
 * LX and master ZBID. LineColumns builds the grid layout from fixed date, number, item, quantity,
 * price and tax columns, plus captions the caller gives for the partner, partner number, kind and
 * the three amounts.
 */
#include "client/reports/frmrpttrademx.h"

#include "client/masterdata/gridcolumns.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;
using zq::widgets::GridColumn;

void TFrmRptTradeMx::DbClick(int row)
{
    OpenRowDocument(row, QStringLiteral("LX"), QStringLiteral("ZBID"));
}

QList<GridColumn> TFrmRptTradeMx::LineColumns(bool byItem, const QString &partner, const QString &partnerNo,
                                              const QString &kind, const QStringList &amounts)
{
    // Creates the column with an empty title and then sets the caller's caption, because these
    // titles are only known at run time.
    auto column = [](const char *field, const QString &title, int width, bool visible = true) {
        GridColumn c = gridColumn(field, "", width, visible);
        c.title = title;
        return c;
    };
    const GridColumn name = column("MC", partner, 140);
    const QList<GridColumn> dated = {gridColumn("RQ", "开单日期", 85), gridColumn("DH", "单号", 110)};
    const QList<GridColumn> item = {gridColumn("BH", "货品编号", 90), gridColumn("PM", "品名", 140)};
    // With byItem true the order is BH, PM, RQ, DH, MC; with false it is MC, RQ, DH, BH, PM.
    QList<GridColumn> columns =
        byItem ? item + dated + QList<GridColumn>{name} : QList<GridColumn>{name} + dated + item;
    columns += {gridColumn("SL", "数量", 70),
                gridColumn("DJ", "单价", 80),
                gridColumn("NSL", "税率", 50),
                column("JEA", amounts.value(0), 100),
                column("JEB", amounts.value(1), 90),
                column("JEC", amounts.value(2), 100),
                column("LX", kind, 80),
                column("ABH", partnerNo, 80),
                gridColumn("ZBID", "ZBID", 0, false)};
    return columns;
}

} // namespace zq::reports
