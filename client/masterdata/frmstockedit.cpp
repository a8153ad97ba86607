#include "client/masterdata/frmstockedit.h"

namespace zq::masterdata
{

TfrmStockEdit::TfrmStockEdit()
{
    DesignCaption = QStringLiteral("仓库");
    Fields = {{.fieldName = QStringLiteral("MC"), .label = QStringLiteral("名称")},
              {.fieldName = QStringLiteral("F1"),
               .label = QStringLiteral("所属部门"),
               .kind = EditorKind::Lookup,
               .lookupDataSet = QStringLiteral("Bm"),
               .lookupKey = QStringLiteral("ID"),
               .lookupDisplay = QStringLiteral("MC")},
              {.fieldName = QStringLiteral("WZ"), .label = QStringLiteral("位置"), .wide = true},
              {.fieldName = QStringLiteral("BZ"), .label = QStringLiteral("说明"), .wide = true}};
    FAssignIdOnPost = true;
    FRequiredFields = QStringLiteral("MC;F1");
    SequenceField = QStringLiteral("XH");
    SequenceTable = QStringLiteral("CK");
    DuplicateLabel = QStringLiteral("【仓库名称】");
    DuplicateTable = QStringLiteral("CK");
}

} // namespace zq::masterdata
