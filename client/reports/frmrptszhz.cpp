/*
 * Builds the income and expense summary: a settings row with four columns and a chart by category
 * name, and a query that takes the period's income and expense ledger rows, sums JEA and JEB per
 * category ID and joins the category table for number and name. A double click passes the row to a
 * detail report window.
 */
#include "client/reports/frmrptszhz.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/commxview.h"
#include "client/reports/frmbbszmx.h"
#include "client/reports/ledgerqueries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

ReportSettings TFrmRptSzHZ::Settings()
{
    ReportSettings s;
    s.menuName = QStringLiteral("mnuBbSzHz");
    s.className = QStringLiteral("TFrmRptSzHZ");
    s.caption = QStringLiteral("费用开支及其它收入汇总表");
    s.columns = {gridColumn("BH", "编号", 80), gridColumn("MC", "收入支出类别名称", 180),
                 gridColumn("JEB", "收入金额", 110), gridColumn("JEA", "支出金额", 110)};
    s.chart.groupField = QStringLiteral("MC");
    // JEA comes first, so the chart opens on the expense amount.
    s.chart.amountFields = {QStringLiteral("JEA"), QStringLiteral("JEB")};
    return s;
}

TFrmRptSzHZ::TFrmRptSzHZ() : TFrmRptModal(Settings()) {}

SqlQuery TFrmRptSzHZ::BuildQuery()
{
    // The left join keeps categories with no SRZCLB row, which show an empty number and name.
    // Sorting by S.SRZCLBID after C.BH keeps such rows in a fixed order.
    return QStringLiteral("select S.SRZCLBID as ID, C.BH, C.MC, S.JEB, S.JEA from (select L.SRZCLBID,"
                          " sum(L.JEA) as JEA, sum(L.JEB) as JEB from (") +
           IncomeExpenseQuery(0, FromDate, ToDate, AuditNum()) +
           QStringLiteral(
               ") L group by L.SRZCLBID) S left join SRZCLB C on C.ID=S.SRZCLBID order by C.BH, S.SRZCLBID");
}

void TFrmRptSzHZ::DbClick(int row)
{
    ShowComMxOfRow(*this, row, std::make_unique<TfrmBbSzMx>());
}

} // namespace zq::reports
