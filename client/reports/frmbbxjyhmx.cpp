/*
 * Sets up the cash and bank ledger of one account: its columns, totals and JYJE running balance,
 * and its period query. The opening balance is the ledger before the period plus the account's own
 * opening amount. IdField is set to ID, so a row's ID opens its document.
 */
#include "client/reports/frmbbxjyhmx.h"

#include "client/data/datahelpers.h"
#include "client/masterdata/gridcolumns.h"
#include "client/reports/ledgerqueries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

TfrmBbXjyhMx::TfrmBbXjyhMx() : TfrmComMx(QStringLiteral("现金银行明细帐"), QStringLiteral("XjyhMx"))
{
    ClassName = QStringLiteral("TfrmBbXjyhMx");
    Columns = {gridColumn("RQ", "开单日期", 90),   gridColumn("LX", "业务类型", 90),
               gridColumn("DJBH", "单号", 120),    gridColumn("JEA", "收入金额", 110),
               gridColumn("JEB", "支出金额", 110), gridColumn("JYJE", "余额", 110)};
    // These captions have no colon, so the header adds a space before each figure.
    Totals = {{QStringLiteral("收入金额"), QStringLiteral("JEA")},
              {QStringLiteral("支出金额"), QStringLiteral("JEB")}};
    BalanceField = QStringLiteral("JYJE");
    IdField = QStringLiteral("ID");
}

SqlQuery TfrmBbXjyhMx::BuildQuery()
{
    return QStringLiteral("select * from (") + CashLedgerQuery(FID, FromDate, ToDate, AuditNum()) +
           QStringLiteral(") L order by L.RQ, L.DJBH");
}

SqlQuery TfrmBbXjyhMx::OpeningQuery() const
{
    // The ledger up to the day before FromDate, with no start date, gives the balance brought
    // forward.
    return LedgerBalanceQuery(CashLedgerQuery(FID, {}, FromDate.addDays(-1), AuditNum()));
}

double TfrmBbXjyhMx::OpeningOffset() const
{
    // Open adds this to the ledger balance; nz turns a missing QCJE into 0.
    return zq::session::QueryValue(QStringLiteral("select nz(QCJE,0) from ZH where ID=?"), {FID}).toDouble();
}

QStringList TfrmBbXjyhMx::HeaderLines() const
{
    return {RecordLine(QStringLiteral("帐户:"), QStringLiteral("select MC, YHZH from ZH where ID=?"), FID),
            PeriodLine()};
}

} // namespace zq::reports
