/*
 * Defines the payables general ledger per supplier. BuildQuery takes the payable ledger of all
 * suppliers up to ToDate and summarises it per GYSID, measured against FromDate. The supplier
 * chosen in CombVendor narrows the rows by name. A double click passes the row to ShowComMxOfRow
 * with a TfrmArapSalmx view.
 */
#include "client/reports/frmrptyfkzb.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/commxview.h"
#include "client/reports/frmarapsalmx.h"
#include "client/reports/ledgerqueries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

ReportSettings TFrmRptYfkZb::Settings()
{
    ReportSettings s;
    s.menuName = QStringLiteral("mnuBbYfkZb");
    s.className = QStringLiteral("TFrmRptYfkZb");
    s.caption = QStringLiteral("应付款总帐");
    s.filters = {QStringLiteral("CombVendor")};
    s.columns = {gridColumn("BH", "供应商编号", 90), gridColumn("MC", "供应商名称", 180),
                 gridColumn("JEA", "期初余额", 110), gridColumn("JEB", "本期增加", 110),
                 gridColumn("JEC", "本期减少", 110), gridColumn("JED", "期末余额", 110)};
    s.chart.groupField = QStringLiteral("MC");
    s.chart.amountFields = {QStringLiteral("JED"), QStringLiteral("JEB"), QStringLiteral("JEC")};
    return s;
}

TFrmRptYfkZb::TFrmRptYfkZb() : TFrmRptModal(Settings()) {}

SqlQuery TFrmRptYfkZb::BuildQuery()
{
    // A supplier id of 0 and an empty start date take every supplier's movements up to ToDate, so
    // the summary can split them at FromDate. For example, 500 before FromDate, an increase of 200
    // and a decrease of 300 give JED 400. Rows whose closing balance rounds to zero are dropped.
    return PartnerLedgerSummaryQuery(PayableLedgerQuery(0, {}, ToDate, AuditNum()), QStringLiteral("GYSID"),
                                     QStringLiteral("GYS"), FromDate,
                                     FilterText(QStringLiteral("CombVendor")));
}

void TFrmRptYfkZb::DbClick(int row)
{
    ShowComMxOfRow(*this, row, std::make_unique<TfrmArapSalmx>());
}

} // namespace zq::reports
