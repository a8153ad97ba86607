/*
 * Sets up the payable ledger of one supplier on TfrmComMx: its columns, the payable and paid
 * totals, the JYJE running balance, the period query, the opening balance query and the supplier
 * header line.
 */
#include "client/reports/frmarapsalmx.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/ledgerqueries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

TfrmArapSalmx::TfrmArapSalmx() : TfrmComMx(QStringLiteral("应付款明细帐"), QStringLiteral("YfkMx"))
{
    ClassName = QStringLiteral("TfrmArapSalmx");
    Columns = {gridColumn("RQ", "记帐日期", 90),   gridColumn("LX", "业务类型", 90),
               gridColumn("DJBH", "单号", 120),    gridColumn("JEA", "应付金额", 110),
               gridColumn("JEB", "付款金额", 110), gridColumn("JYJE", "期末结余金额", 110, false)};
    Totals = {{QStringLiteral("应付金额:"), QStringLiteral("JEA")},
              {QStringLiteral("付款金额:"), QStringLiteral("JEB")}};
    BalanceField = QStringLiteral("JYJE");
}

// Keeps only rows with ZBID above zero and orders them by date, then number, which is the order
// computeBalances walks.
SqlQuery TfrmArapSalmx::BuildQuery()
{
    return QStringLiteral("select * from (") + PayableLedgerQuery(FID, FromDate, ToDate, AuditNum()) +
           QStringLiteral(") L where L.ZBID>0 order by L.RQ, L.DJBH");
}

SqlQuery TfrmArapSalmx::OpeningQuery() const
{
    // Uses the same ledger with no start date and the day before FromDate as its end, so the
    // opening balance covers everything before the period.
    return LedgerBalanceQuery(PayableLedgerQuery(FID, {}, FromDate.addDays(-1), AuditNum()));
}

QStringList TfrmArapSalmx::HeaderLines() const
{
    return {RecordLine(QStringLiteral("供应商:"), QStringLiteral("select BH, MC from GYS where ID=?"), FID),
            PeriodLine()};
}

} // namespace zq::reports
