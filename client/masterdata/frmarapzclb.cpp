#include "client/masterdata/frmarapzclb.h"

#include "client/masterdata/frmsrzclbedit.h"
#include "client/masterdata/gridcolumns.h"

namespace zq::masterdata
{

void TfrmArapZcLb::FormCreate()
{
    Caption = QStringLiteral("收入支出类别资料");
    FTableName = QStringLiteral("SRZCLB");
    DataSetName = QStringLiteral("Srzclb");
    // Documents read it through inner joins: one in use stays, or they would vanish from view.
    ReferenceKind = QStringLiteral("SRZCLB");
    Columns = {gridColumn("BH", "编号", 70), gridColumn("MC", "名称", 140), gridColumn("SRL", "类别", 70),
               gridColumn("BZ", "说明", 220)};
    EditDialog = [] { return std::make_unique<TfrmSrzclbEdit>(); };
    TfrmComJbzl::FormCreate();
}

} // namespace zq::masterdata
