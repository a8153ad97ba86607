#include "client/masterdata/frmaraptype.h"

#include "client/masterdata/frmsfkfsedit.h"

namespace zq::masterdata
{

TfrmArapType::TfrmArapType()
{
    Caption = QStringLiteral("收付款方式资料");
}

void TfrmArapType::FormCreate()
{
    FTableName = QStringLiteral("SFKFS");
    DataSetName = QStringLiteral("Sfkfs");
    ReferenceKind = QStringLiteral("SFKFS");
    Columns = {{.fieldName = QStringLiteral("MC"), .title = QStringLiteral("名称"), .width = 100},
               {.fieldName = QStringLiteral("aZHMC"), .title = QStringLiteral("缺省帐户"), .width = 124}};
    EditDialog = [] { return std::make_unique<TfrmSfkfsEdit>(); };
    TfrmComJbzl::FormCreate();
}

} // namespace zq::masterdata
