/*
 * Defines the customer receivable detail ledger. BuildQuery passes the CombCustomer name, ToDate
 * and the audit number to ReceivableDetailQuery. Rows sort by customer number, date and document
 * number. When no name is chosen, documents whose customer is missing from KH also appear, with an
 * empty number and name.
 */
#include "client/reports/frmyskmx.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/commxview.h"
#include "client/reports/ledgerqueries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

ReportSettings TFrmYskMx::Settings()
{
    ReportSettings s;
    s.menuName = QStringLiteral("mnuBbYskMx");
    s.className = QStringLiteral("TFrmYskMx");
    s.caption = QStringLiteral("应收款明细帐");
    s.filters = {QStringLiteral("CombCustomer")};
    s.columns = {gridColumn("BH", "客户编号", 90),  gridColumn("MC", "客户名称", 160),
                 gridColumn("RQ", "单据日期", 90),  gridColumn("LX", "业务类型", 90),
                 gridColumn("DH", "单号", 120),     gridColumn("JEA", "应收增加", 110),
                 gridColumn("JEB", "应收减少", 110)};
    return s;
}

TFrmYskMx::TFrmYskMx() : TFrmRptModal(Settings()) {}

SqlQuery TFrmYskMx::BuildQuery()
{
    // Up to the end date: the start date takes no part.
    return ReceivableDetailQuery(FilterText(QStringLiteral("CombCustomer")), ToDate, AuditNum());
}

void TFrmYskMx::DbClick(int row)
{
    // Each ledger row carries its document kind text in LX and its master id in ZBID, and the two
    // together identify the document to open.
    OpenRowDocument(row, QStringLiteral("LX"), QStringLiteral("ZBID"));
}

} // namespace zq::reports
