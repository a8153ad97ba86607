/*
 * Builds the income and expense detail listing, either for all categories or narrowed to the one
 * chosen in the CombSzlb filter. The category name is turned into its ID before the ledger query
 * is built, and ID 0 stands for all categories. Rows are sorted by date and document number. A
 * double click opens the document by its kind LX and master ZBID.
 */
#include "client/reports/frmrptszmx.h"

#include "client/data/datahelpers.h"
#include "client/masterdata/gridcolumns.h"
#include "client/reports/commxview.h"
#include "client/reports/ledgerqueries.h"
#include "platform/dataset/clientdataset.h"

namespace zq::reports
{

using zq::masterdata::gridColumn;

ReportSettings TFrmRptSzMx::Settings()
{
    ReportSettings s;
    s.menuName = QStringLiteral("mnuBbSzMx");
    s.className = QStringLiteral("TFrmRptSzMx");
    s.caption = QStringLiteral("费用开支及其它收入明细表");
    s.filters = {QStringLiteral("CombSzlb")};
    s.columns = {gridColumn("RQ", "记帐日期", 90), gridColumn("LX", "业务类型", 90),
                 gridColumn("DJBH", "单号", 120), gridColumn("JEB", "收入金额", 110),
                 gridColumn("JEA", "支出金额", 110)};
    return s;
}

TFrmRptSzMx::TFrmRptSzMx() : TFrmRptModal(Settings()) {}

SqlQuery TFrmRptSzMx::BuildQuery()
{
    // This stays 0, meaning every category, when the box is empty or shows "所有", because
    // FilterText returns empty in both cases.
    qint64 category = 0;
    const QString name = FilterText(QStringLiteral("CombSzlb"));
    if (!name.isEmpty()) {
        // An unknown category must not widen the report to every category.
        category =
            zq::session::QueryValue(QStringLiteral("select ID from SRZCLB where MC=? order by ID"), {name})
                .toLongLong();
        // The thrown error stops Run, and Run keeps the previous result on failure.
        if (category == 0)
            throw zq::dataset::DataSetError(QStringLiteral("没有这个收支类别：%1").arg(name));
    }
    return QStringLiteral("select * from (") + IncomeExpenseQuery(category, FromDate, ToDate, AuditNum()) +
           QStringLiteral(") L order by L.RQ, L.DJBH");
}

void TFrmRptSzMx::DbClick(int row)
{
    OpenRowDocument(row, QStringLiteral("LX"), QStringLiteral("ZBID"));
}

} // namespace zq::reports
