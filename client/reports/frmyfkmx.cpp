/*
 * Defines the supplier payable detail ledger. BuildQuery passes the CombVendor name, ToDate and
 * the audit number to PayableDetailQuery. Rows sort by supplier number, date and document number.
 * When no name is chosen, documents whose supplier is missing from GYS also appear, with an empty
 * number and name.
 */
#include "client/reports/frmyfkmx.h"

#include "client/masterdata/gridcolumns.h"
#include "client/reports/commxview.h"
#include "client/reports/ledgerqueries.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

ReportSettings TFrmYfkMx::Settings()
{
    ReportSettings s;
    s.menuName = QStringLiteral("mnuBbYfkMx");
    s.className = QStringLiteral("TFrmYfkMx");
    s.caption = QStringLiteral("应付款明细帐");
    s.filters = {QStringLiteral("CombVendor")};
    s.columns = {gridColumn("BH", "供应商编号", 90), gridColumn("MC", "供应商名称", 160),
                 gridColumn("RQ", "单据日期", 90),   gridColumn("LX", "业务类型", 90),
                 gridColumn("DH", "单号", 120),      gridColumn("JEA", "应付增加", 110),
                 gridColumn("JEB", "应付减少", 110)};
    return s;
}

TFrmYfkMx::TFrmYfkMx() : TFrmRptModal(Settings()) {}

SqlQuery TFrmYfkMx::BuildQuery()
{
    // Up to the end date: the start date takes no part.
    return PayableDetailQuery(FilterText(QStringLiteral("CombVendor")), ToDate, AuditNum());
}

void TFrmYfkMx::DbClick(int row)
{
    // Each ledger row carries its document kind text in LX and its master id in ZBID, and the two
    // together identify the document to open.
    OpenRowDocument(row, QStringLiteral("LX"), QStringLiteral("ZBID"));
}

} // namespace zq::reports
