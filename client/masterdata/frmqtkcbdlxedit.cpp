/*
 * Sets up the stock-change type dialog: a required name and a wide two-choice kind radio, with the
 * ID assigned when the row is posted.
 */
#include "client/masterdata/frmqtkcbdlxedit.h"

#include "client/masterdata/editfields.h"

namespace zq::masterdata
{

TfrmQtkcbdlxEdit::TfrmQtkcbdlxEdit()
{
    DesignCaption = QStringLiteral("其它库存变动类型");
    EditField kind = radioField("RKL", "类别", {"入库类(库存增加)", "出库类(库存减少)"});
    kind.wide = true;
    Fields = {editField("MC", "名称"), kind};
    FAssignIdOnPost = true;
    FRequiredFields = QStringLiteral("MC");
}

} // namespace zq::masterdata
