#include "client/masterdata/frmaraptype.h"

#include "client/masterdata/frmsfkfsedit.h"
#include "client/masterdata/gridcolumns.h"

namespace zq::masterdata
{

void TfrmArapType::FormCreate()
{
    Caption = QStringLiteral("收付款方式资料");
    FTableName = QStringLiteral("SFKFS");
    DataSetName = QStringLiteral("Sfkfs");
    // Documents read it through inner joins: one in use stays, or they would vanish from view.
    ReferenceKind = QStringLiteral("SFKFS");
    Columns = {gridColumn("MC", "名称", 100), gridColumn("aZHMC", "缺省帐户", 124)};
    EditDialog = [] { return std::make_unique<TfrmSfkfsEdit>(); };
    TfrmComJbzl::FormCreate();
}

} // namespace zq::masterdata
