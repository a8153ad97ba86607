/*
 * Sets up the expense and other-income list of one category: its columns, its period query and its
 * category header line. It has no totals, balance field or opening query, so the window shows no
 * balances.
 */
#include "client/reports/frmbbszmx.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/ledgerqueries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

TfrmBbSzMx::TfrmBbSzMx() : TfrmComMx(QStringLiteral("费用开支及其它收入明细表"), QStringLiteral("SzMx"))
{
    ClassName = QStringLiteral("TfrmBbSzMx");
    Columns = {gridColumn("RQ", "记帐日期", 90), gridColumn("LX", "业务类型", 90),
               gridColumn("DJBH", "单号", 120), gridColumn("JEB", "收入金额", 110),
               gridColumn("JEA", "支出金额", 110)};
}

SqlQuery TfrmBbSzMx::BuildQuery()
{
    // Unlike the payable and receivable ledgers, these rows are not limited by ZBID.
    return QStringLiteral("select * from (") + IncomeExpenseQuery(FID, FromDate, ToDate, AuditNum()) +
           QStringLiteral(") L order by L.RQ, L.DJBH");
}

QStringList TfrmBbSzMx::HeaderLines() const
{
    return {RecordLine(QStringLiteral("类别:"), QStringLiteral("select BH, MC from SRZCLB where ID=?"), FID),
            PeriodLine()};
}

} // namespace zq::reports
