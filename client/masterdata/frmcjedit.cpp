/*
 * Sets up the workshop dialog: the name is required, an ID is assigned on post, and new rows get
 * the next XH number from table CJ.
 */
#include "client/masterdata/frmcjedit.h"

#include "client/masterdata/editfields.h"

namespace zq::masterdata
{

TfrmCjEdit::TfrmCjEdit()
{
    DesignCaption = QStringLiteral("车间");
    Fields = {editField("XH", "序号"), editField("MC", "名称"), wideField("WZ", "位置"),
              wideField("BZ", "说明")};
    FAssignIdOnPost = true;
    FRequiredFields = QStringLiteral("MC");
    SequenceField = QStringLiteral("XH");
    SequenceTable = QStringLiteral("CJ");
}

} // namespace zq::masterdata
