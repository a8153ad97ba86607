#include "client/masterdata/frmcjedit.h"

namespace zq::masterdata
{

TfrmCjEdit::TfrmCjEdit()
{
    DesignCaption = QStringLiteral("车间");
    Fields = {{.fieldName = QStringLiteral("XH"), .label = QStringLiteral("序号")},
              {.fieldName = QStringLiteral("MC"), .label = QStringLiteral("名称")},
              {.fieldName = QStringLiteral("WZ"), .label = QStringLiteral("位置"), .wide = true},
              {.fieldName = QStringLiteral("BZ"), .label = QStringLiteral("说明"), .wide = true}};
    FAssignIdOnPost = true;
    FRequiredFields = QStringLiteral("MC");
    SequenceField = QStringLiteral("XH");
    SequenceTable = QStringLiteral("CJ");
}

} // namespace zq::masterdata
