#include "client/masterdata/frmareaedit.h"

namespace zq::masterdata
{

TfrmAreaEdit::TfrmAreaEdit()
{
    DesignCaption = QStringLiteral("地区");
    Fields = {{.fieldName = QStringLiteral("MC"), .label = QStringLiteral("名称")}};
    FAssignIdOnPost = true;
    FRequiredFields = QStringLiteral("MC");
    DuplicateLabel = QStringLiteral("【地区】");
    DuplicateTable = QStringLiteral("DQ");
}

} // namespace zq::masterdata
