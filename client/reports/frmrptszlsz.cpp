/*
 * Builds the cash and bank ledger listing: each cash ledger row of the period, with its account
 * name and payment method name looked up, sorted by account, date, kind and number. A double click
 * opens the row's document through its kind LX and its ID.
 */
#include "client/reports/frmrptszlsz.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/commxview.h"
#include "client/reports/ledgerqueries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

ReportSettings TFrmRptSzLsz::Settings()
{
    ReportSettings s;
    s.menuName = QStringLiteral("mnuBbSzLsz");
    s.className = QStringLiteral("TFrmRptSzLsz");
    s.caption = QStringLiteral("现金银行明细帐");
    // The payment method column starts hidden, because its last argument is false.
    s.columns = {gridColumn("ZHMC", "结算账户", 140),
                 gridColumn("LX", "业务类型", 90),
                 gridColumn("RQ", "开单日期", 90),
                 gridColumn("DH", "单号", 120),
                 gridColumn("JEA", "收入", 110),
                 gridColumn("JEB", "支出", 110),
                 gridColumn("SFKFSMC", "收款/付款方式", 100, false)};
    return s;
}

TFrmRptSzLsz::TFrmRptSzLsz() : TFrmRptModal(Settings()) {}

SqlQuery TFrmRptSzLsz::BuildQuery()
{
    // L.ID stays in the result although no grid column shows it, since DbClick reads it. Both
    // joins are left joins, so a row without an account or a payment method still appears, with an
    // empty name.
    return QStringLiteral("select A.MC as ZHMC, L.LX, L.RQ, L.DJBH as DH, L.JEA, L.JEB, F.MC as SFKFSMC, L.ID"
                          " from (") +
           CashLedgerQuery(0, FromDate, ToDate, AuditNum()) +
           QStringLiteral(") L left join ZH A on A.ID=L.ZHID left join SFKFS F on F.ID=L.SFKFSID"
                          " order by A.MC, L.RQ, L.LX, L.DJBH");
}

void TFrmRptSzLsz::DbClick(int row)
{
    OpenRowDocument(row, QStringLiteral("LX"), QStringLiteral("ID"));
}

} // namespace zq::reports
