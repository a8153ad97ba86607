/*
 * Sets up the count and adjustment register: KCPD numbering, the kind read from the master's CZY,
 * and a warehouse column.
 */
#include "client/documents/frmpdwork.h"

#include "client/masterdata/gridcolumns.h"

namespace zq::documents
{

using zq::masterdata::gridColumn;

void TFrmPdWork::FormCreate()
{
    NumberingKey = QStringLiteral("KCPD");
    KindColumn = QStringLiteral("Z.CZY");
    Columns = stockColumns({gridColumn("aCKMC", "仓库", 100)}, nullptr);
    TfrmStockWork::FormCreate();
}

} // namespace zq::documents
