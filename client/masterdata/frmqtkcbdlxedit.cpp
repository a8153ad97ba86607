#include "client/masterdata/frmqtkcbdlxedit.h"

namespace zq::masterdata
{

TfrmQtkcbdlxEdit::TfrmQtkcbdlxEdit()
{
    DesignCaption = QStringLiteral("其它库存变动类型");
    Fields = {{.fieldName = QStringLiteral("MC"), .label = QStringLiteral("名称")},
              {.fieldName = QStringLiteral("RKL"),
               .label = QStringLiteral("类别"),
               .kind = EditorKind::Radio,
               .wide = true,
               .items = {QStringLiteral("入库类(库存增加)"), QStringLiteral("出库类(库存减少)")}}};
    FAssignIdOnPost = true;
    FRequiredFields = QStringLiteral("MC");
}

} // namespace zq::masterdata
