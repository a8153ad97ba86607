#include "client/masterdata/frmstockcode.h"

#include "client/masterdata/frmstockedit.h"
#include "client/masterdata/gridcolumns.h"

namespace zq::masterdata
{

void TfrmStockCode::FormCreate()
{
    Caption = QStringLiteral("仓库资料");
    FTableName = QStringLiteral("CK");
    DataSetName = QStringLiteral("Ck"); // with the department scope the main window gave it
    // Stock and documents hang on a warehouse: a referenced one stays.
    ReferenceKind = QStringLiteral("CK");
    Columns = {gridColumn("XH", "序号", 50), gridColumn("MC", "名称", 140), gridColumn("WZ", "位置", 200),
               gridColumn("BZ", "说明", 200)};
    EditDialog = [] { return std::make_unique<TfrmStockEdit>(); };
    TfrmComJbzl::FormCreate();
}

} // namespace zq::masterdata
