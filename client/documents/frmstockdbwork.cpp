#include "client/documents/frmstockdbwork.h"

#include "client/masterdata/gridcolumns.h"

namespace zq::documents
{

using zq::masterdata::gridColumn;

void TfrmStockdbWork::FormCreate()
{
    NumberingKey = QStringLiteral("CKDB");
    KindColumn = QStringLiteral("Z.DBTYPE");
    KindCaseless = true;
    Columns =
        stockColumns({gridColumn("aDCCMC", "调出仓", 100), gridColumn("aDRCMC", "调入仓", 100)}, "经手人");
    Columns.insert(Columns.size() - 1, gridColumn("CZY", "操作员", 70));
    TfrmStockWork::FormCreate();
}

} // namespace zq::documents
