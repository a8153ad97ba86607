/*
 * Sets up the product receipt register: CPJC numbering, the kind from BillType, warehouse and
 * batch columns, and an operator column inserted just before the last column.
 */
#include "client/documents/frmproductinwork.h"

#include "client/masterdata/gridcolumns.h"

namespace zq::documents
{

using zq::masterdata::gridColumn;

void TfrmProductInWork::FormCreate()
{
    NumberingKey = QStringLiteral("CPJC");
    KindColumn = QStringLiteral("Z.BillType");
    Columns = stockColumns({gridColumn("aCKMC", "货品仓", 100), gridColumn("PH", "批号", 90)}, "经手人");
    Columns.insert(Columns.size() - 1, gridColumn("CZY", "操作员", 70));
    TfrmStockWork::FormCreate();
}

} // namespace zq::documents
