#include "client/masterdata/frmsrzclbedit.h"

#include "client/masterdata/editfields.h"

namespace zq::masterdata
{

TfrmSrzclbEdit::TfrmSrzclbEdit()
{
    DesignCaption = QStringLiteral("收入支出类别");
    Fields = {editField("BH", "编号"), editField("MC", "名称"),
              radioField("SRL", "类别", {"收入类", "支出类"}), wideField("BZ", "说明")};
    FAssignIdOnPost = true;
    FRequiredFields = QStringLiteral("BH;MC");
    // The picker writes the code into a document line, which finds its category by it: two
    // categories with one code would make that lookup ambiguous.
    DuplicateLabel = QStringLiteral("【编号】");
    DuplicateTable = QStringLiteral("SRZCLB");
    DuplicateField = QStringLiteral("BH");
}

} // namespace zq::masterdata
