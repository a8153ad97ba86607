/*
 * Builds the cash and bank summary: one row per account with its opening balance, income, expense
 * and closing balance for the period. The ledger is read up to ToDate and each row is split at
 * FromDate. Rows before FromDate are added to the opening balance; rows on or after it count as
 * income or expense. The account's own opening amount QCJE is added. A double click opens the
 * account's ledger window.
 */
#include "client/reports/frmrptxjyhhz.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/commxview.h"
#include "client/reports/frmbbxjyhmx.h"
#include "client/reports/ledgerqueries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

ReportSettings TFrmRptXjyhHZ::Settings()
{
    ReportSettings s;
    s.menuName = QStringLiteral("mnuXjyhBb");
    s.className = QStringLiteral("TFrmRptXjyhHZ");
    s.caption = QStringLiteral("现金银行总帐");
    s.columns = {gridColumn("MC", "帐户名称", 160),  gridColumn("YHZH", "银行帐号", 140, false),
                 gridColumn("JEA", "期初余额", 110), gridColumn("JEB", "收入", 110),
                 gridColumn("JEC", "支出", 110),     gridColumn("JED", "期末余额", 110)};
    s.chart.groupField = QStringLiteral("MC");
    s.chart.amountFields = {QStringLiteral("JED"), QStringLiteral("JEB"), QStringLiteral("JEC")};
    return s;
}

TFrmRptXjyhHZ::TFrmRptXjyhHZ() : TFrmRptModal(Settings()) {}

SqlQuery TFrmRptXjyhHZ::BuildQuery()
{
    // The account's own opening amount starts its balance; a ledger row whose account is
    // missing still counts (the name shows empty).
    const QVariant s = FromDate;
    SqlQuery q(QStringLiteral(
                   "select S.ZHID as ID, A.MC, A.YHZH, nz(A.QCJE,0)+S.JA as JEA, S.JB as JEB, S.JC as JEC,"
                   " nz(A.QCJE,0)+S.JA+S.JB-S.JC as JED from (select L.ZHID,"
                   " sum(iif(L.RQ<?, L.JEA-L.JEB, 0.0)) as JA, sum(iif(L.RQ>=?, L.JEA, 0.0)) as JB,"
                   " sum(iif(L.RQ>=?, L.JEB, 0.0)) as JC from ("),
               {s, s, s});
    // The start date is left empty because the rows before FromDate are needed to compute JA.
    q += CashLedgerQuery(0, {}, ToDate, AuditNum());
    // Example: QCJE 100, then 30 in and 10 out before FromDate, then 50 in and 20 out after it,
    // gives JEA 120, JEB 50, JEC 20 and JED 150. An account is dropped only when all four figures
    // round to zero at two decimals.
    return q + QStringLiteral(") L group by L.ZHID) S left join ZH A on A.ID=S.ZHID"
                              " where round(nz(A.QCJE,0)+S.JA,2)<>0 or round(S.JB,2)<>0 or round(S.JC,2)<>0"
                              " or round(nz(A.QCJE,0)+S.JA+S.JB-S.JC,2)<>0 order by S.ZHID");
}

void TFrmRptXjyhHZ::DbClick(int row)
{
    ShowComMxOfRow(*this, row, std::make_unique<TfrmBbXjyhMx>());
}

} // namespace zq::reports
