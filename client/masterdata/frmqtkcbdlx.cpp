#include "client/masterdata/frmqtkcbdlx.h"

#include "client/masterdata/frmqtkcbdlxedit.h"

namespace zq::masterdata
{

TfrmQtkcbdlx::TfrmQtkcbdlx()
{
    Caption = QStringLiteral("其它库存变动类型资料");
}

void TfrmQtkcbdlx::FormCreate()
{
    FTableName = QStringLiteral("QTKCBDLX");
    DataSetName = QStringLiteral("Qtkcbdlx");
    ReferenceKind = QStringLiteral("QTKCBDLX");
    Columns = {{.fieldName = QStringLiteral("MC"), .title = QStringLiteral("名称"), .width = 160},
               {.fieldName = QStringLiteral("RKL"), .title = QStringLiteral("类别"), .width = 90},
               {.fieldName = QStringLiteral("THBZ"),
                .title = QStringLiteral("退还标志"),
                .width = 70,
                .visible = false}};
    EditDialog = [] { return std::make_unique<TfrmQtkcbdlxEdit>(); };
    TfrmComJbzl::FormCreate();
}

} // namespace zq::masterdata
