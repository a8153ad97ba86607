#include "client/masterdata/frmsfkfsedit.h"

#include "client/masterdata/editfields.h"

namespace zq::masterdata
{

TfrmSfkfsEdit::TfrmSfkfsEdit()
{
    DesignCaption = QStringLiteral("收付款方式");
    // The list shows the account's name beside the key.
    Fields = {editField("MC", "名称"), lookupField("ZHID", "缺省帐户", "Zh", "aZHMC")};
    FAssignIdOnPost = true;
    FRequiredFields = QStringLiteral("MC");
}

} // namespace zq::masterdata
