#include "client/documents/frmstocktlwork.h"

#include "client/masterdata/gridcolumns.h"

namespace zq::documents
{

using zq::masterdata::gridColumn;

void TfrmStockTlWork::FormCreate()
{
    NumberingKey = QStringLiteral("TL");
    Columns = stockColumns({gridColumn("aCKMC", "退料仓", 100)}, "退料人");
    Columns.insert(Columns.size() - 1, gridColumn("CZY", "操作员", 70));
    TfrmStockWork::FormCreate();
}

} // namespace zq::documents
