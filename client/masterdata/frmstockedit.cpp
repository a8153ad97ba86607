/*
 * Sets up the warehouse dialog: name and department are required, and the ID is assigned on post.
 * XH and CK are named as the sequence field and table, and CK is the duplicate table under the
 * label 【仓库名称】.
 */
#include "client/masterdata/frmstockedit.h"

#include "client/masterdata/editfields.h"

namespace zq::masterdata
{

TfrmStockEdit::TfrmStockEdit()
{
    DesignCaption = QStringLiteral("仓库");
    Fields = {editField("MC", "名称"), lookupField("F1", "所属部门", "Bm"), wideField("WZ", "位置"),
              wideField("BZ", "说明")};
    FAssignIdOnPost = true;
    FRequiredFields = QStringLiteral("MC;F1");
    SequenceField = QStringLiteral("XH");
    SequenceTable = QStringLiteral("CK");
    DuplicateLabel = QStringLiteral("【仓库名称】");
    DuplicateTable = QStringLiteral("CK");
}

} // namespace zq::masterdata
