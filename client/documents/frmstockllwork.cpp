#include "client/documents/frmstockllwork.h"

#include "client/masterdata/gridcolumns.h"

namespace zq::documents
{

using zq::masterdata::gridColumn;

void TfrmStockLlWork::FormCreate()
{
    NumberingKey = QStringLiteral("LL");
    KindColumn = QStringLiteral("Z.CZY");
    Columns = stockColumns({gridColumn("aCKMC", "领用仓", 100)}, "领用人");
    TfrmStockWork::FormCreate();
}

} // namespace zq::documents
