/*
 * Sets up the area dialog with a single name field. The name is required, an ID is assigned on
 * post, and duplicates are checked against table DQ.
 */
#include "client/masterdata/frmareaedit.h"

#include "client/masterdata/editfields.h"

namespace zq::masterdata
{

TfrmAreaEdit::TfrmAreaEdit()
{
    DesignCaption = QStringLiteral("地区");
    Fields = {editField("MC", "名称")};
    FAssignIdOnPost = true;
    FRequiredFields = QStringLiteral("MC");
    DuplicateLabel = QStringLiteral("【地区】");
    DuplicateTable = QStringLiteral("DQ");
}

} // namespace zq::masterdata
