/*
 * Configures the area list with table Dq, a single name column 200 wide and TfrmAreaEdit as its
 * dialog, all set before the base setup runs.
 */
#include "client/masterdata/frmarea.h"

#include "client/masterdata/frmareaedit.h"
#include "client/masterdata/gridcolumns.h"

namespace zq::masterdata
{

void TfrmArea::FormCreate()
{
    Caption = QStringLiteral("地区资料");
    FTableName = QStringLiteral("Dq");
    DataSetName = QStringLiteral("Dq");
    Columns = {gridColumn("MC", "名称", 200)};
    EditDialog = [] { return std::make_unique<TfrmAreaEdit>(); };
    TfrmComJbzl::FormCreate();
}

} // namespace zq::masterdata
