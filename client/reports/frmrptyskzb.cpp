/*
 * Defines the receivables general ledger per customer. BuildQuery takes the receivable ledger of
 * all customers up to ToDate and summarises it per KHID, measured against FromDate. The customer
 * chosen in CombCustomer narrows the rows by name. A double click passes the row to ShowComMxOfRow
 * with a TfrmBbYskMx view.
 */
#include "client/reports/frmrptyskzb.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/commxview.h"
#include "client/reports/frmbbyskmx.h"
#include "client/reports/ledgerqueries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

ReportSettings TFrmRptYskZb::Settings()
{
    ReportSettings s;
    s.menuName = QStringLiteral("mnuBbYskZb");
    s.className = QStringLiteral("TFrmRptYskZb");
    s.caption = QStringLiteral("应收款总帐");
    s.filters = {QStringLiteral("CombCustomer")};
    s.columns = {gridColumn("BH", "客户编号", 90),   gridColumn("MC", "客户名称", 180),
                 gridColumn("JEA", "期初余额", 110), gridColumn("JEB", "本期增加", 110),
                 gridColumn("JEC", "本期减少", 110), gridColumn("JED", "期末余额", 110)};
    s.chart.groupField = QStringLiteral("MC");
    s.chart.amountFields = {QStringLiteral("JED"), QStringLiteral("JEB"), QStringLiteral("JEC")};
    return s;
}

TFrmRptYskZb::TFrmRptYskZb() : TFrmRptModal(Settings()) {}

SqlQuery TFrmRptYskZb::BuildQuery()
{
    // A customer id of 0 and an empty start date take every movement up to ToDate, so undated rows
    // and rows before FromDate form the opening balance. For example, opening 800, increase 100
    // and decrease 900 give JED 0, so that customer is dropped.
    return PartnerLedgerSummaryQuery(ReceivableLedgerQuery(0, {}, ToDate, AuditNum()), QStringLiteral("KHID"),
                                     QStringLiteral("KH"), FromDate,
                                     FilterText(QStringLiteral("CombCustomer")));
}

void TFrmRptYskZb::DbClick(int row)
{
    ShowComMxOfRow(*this, row, std::make_unique<TfrmBbYskMx>());
}

} // namespace zq::reports
