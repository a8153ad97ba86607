/*
 * Sets up the receivable ledger of one customer on TfrmComMx: its columns, the receivable and
 * received totals, the JYJE running balance, the period query, the opening balance query and the
 * customer header line.
 */
#include "client/reports/frmbbyskmx.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/ledgerqueries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

TfrmBbYskMx::TfrmBbYskMx() : TfrmComMx(QStringLiteral("应收款明细帐"), QStringLiteral("YskMx"))
{
    ClassName = QStringLiteral("TfrmBbYskMx");
    Columns = {gridColumn("RQ", "记帐日期", 90),   gridColumn("LX", "业务类型", 90),
               gridColumn("DJBH", "单号", 120),    gridColumn("JEA", "应收金额", 110),
               gridColumn("JEB", "收款金额", 110), gridColumn("JYJE", "期末结余金额", 110, false)};
    Totals = {{QStringLiteral("应收金额:"), QStringLiteral("JEA")},
              {QStringLiteral("收款金额:"), QStringLiteral("JEB")}};
    BalanceField = QStringLiteral("JYJE");
}

SqlQuery TfrmBbYskMx::BuildQuery()
{
    // Keeps rows with ZBID above zero, ordered by date and then number; computeBalances
    // accumulates in this order.
    return QStringLiteral("select * from (") + ReceivableLedgerQuery(FID, FromDate, ToDate, AuditNum()) +
           QStringLiteral(") L where L.ZBID>0 order by L.RQ, L.DJBH");
}

SqlQuery TfrmBbYskMx::OpeningQuery() const
{
    // Uses the same ledger with no start date, ending the day before FromDate, which
    // LedgerBalanceQuery turns into the opening balance.
    return LedgerBalanceQuery(ReceivableLedgerQuery(FID, {}, FromDate.addDays(-1), AuditNum()));
}

QStringList TfrmBbYskMx::HeaderLines() const
{
    return {RecordLine(QStringLiteral("客户:"), QStringLiteral("select BH, MC from KH where ID=?"), FID),
            PeriodLine()};
}

} // namespace zq::reports
