#include "client/masterdata/frmqtkcbdlx.h"

#include "client/masterdata/frmqtkcbdlxedit.h"
#include "client/masterdata/gridcolumns.h"

namespace zq::masterdata
{

void TfrmQtkcbdlx::FormCreate()
{
    Caption = QStringLiteral("其它库存变动类型资料");
    FTableName = QStringLiteral("QTKCBDLX");
    DataSetName = QStringLiteral("Qtkcbdlx");
    // Documents read it through inner joins: one in use stays, or they would vanish from view.
    ReferenceKind = QStringLiteral("QTKCBDLX");
    Columns = {gridColumn("MC", "名称", 160), gridColumn("RKL", "类别", 90),
               gridColumn("THBZ", "退还标志", 70, false)};
    EditDialog = [] { return std::make_unique<TfrmQtkcbdlxEdit>(); };
    TfrmComJbzl::FormCreate();
}

} // namespace zq::masterdata
