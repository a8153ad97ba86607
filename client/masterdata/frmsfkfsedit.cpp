#include "client/masterdata/frmsfkfsedit.h"

namespace zq::masterdata
{

TfrmSfkfsEdit::TfrmSfkfsEdit()
{
    DesignCaption = QStringLiteral("收付款方式");
    Fields = {{.fieldName = QStringLiteral("MC"), .label = QStringLiteral("名称")},
              {.fieldName = QStringLiteral("ZHID"),
               .label = QStringLiteral("缺省帐户"),
               .kind = EditorKind::Lookup,
               .lookupDataSet = QStringLiteral("Zh"),
               .lookupKey = QStringLiteral("ID"),
               .lookupDisplay = QStringLiteral("MC"),
               .lookupCopyTo = QStringLiteral("aZHMC")}}; // the list shows the account's name
    FAssignIdOnPost = true;
    FRequiredFields = QStringLiteral("MC");
}

} // namespace zq::masterdata
