#include "client/masterdata/frmarapzclb.h"

#include "client/masterdata/frmsrzclbedit.h"

namespace zq::masterdata
{

TfrmArapZcLb::TfrmArapZcLb()
{
    Caption = QStringLiteral("收入支出类别资料");
}

void TfrmArapZcLb::FormCreate()
{
    FTableName = QStringLiteral("SRZCLB");
    DataSetName = QStringLiteral("Srzclb");
    ReferenceKind = QStringLiteral("SRZCLB");
    Columns = {{.fieldName = QStringLiteral("BH"), .title = QStringLiteral("编号"), .width = 70},
               {.fieldName = QStringLiteral("MC"), .title = QStringLiteral("名称"), .width = 140},
               {.fieldName = QStringLiteral("SRL"), .title = QStringLiteral("类别"), .width = 70},
               {.fieldName = QStringLiteral("BZ"), .title = QStringLiteral("说明"), .width = 220}};
    EditDialog = [] { return std::make_unique<TfrmSrzclbEdit>(); };
    TfrmComJbzl::FormCreate();
}

} // namespace zq::masterdata
