#include "client/masterdata/frmsrzclbedit.h"

namespace zq::masterdata
{

TfrmSrzclbEdit::TfrmSrzclbEdit()
{
    DesignCaption = QStringLiteral("收入支出类别");
    Fields = {{.fieldName = QStringLiteral("BH"), .label = QStringLiteral("编号")},
              {.fieldName = QStringLiteral("MC"), .label = QStringLiteral("名称")},
              {.fieldName = QStringLiteral("SRL"),
               .label = QStringLiteral("类别"),
               .kind = EditorKind::Radio,
               .items = {QStringLiteral("收入类"), QStringLiteral("支出类")}},
              {.fieldName = QStringLiteral("BZ"), .label = QStringLiteral("说明"), .wide = true}};
    FAssignIdOnPost = true;
    FRequiredFields = QStringLiteral("BH;MC");
    // The picker writes the code into a document line, which finds its category by it: two
    // categories with one code would make that lookup ambiguous.
    DuplicateLabel = QStringLiteral("【编号】");
    DuplicateTable = QStringLiteral("SRZCLB");
    DuplicateField = QStringLiteral("BH");
}

} // namespace zq::masterdata
