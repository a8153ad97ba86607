/*
 * Configures the workshop list on table CJ with sequence, name, place and remark columns and
 * TfrmCjEdit as its dialog. The settings are made before the base FormCreate runs.
 */
#include "client/masterdata/frmcjcode.h"

#include "client/masterdata/frmcjedit.h"
#include "client/masterdata/gridcolumns.h"

namespace zq::masterdata
{

void TfrmCjCode::FormCreate()
{
    Caption = QStringLiteral("车间资料");
    FTableName = QStringLiteral("CJ");
    DataSetName = QStringLiteral("Cj");
    Columns = {gridColumn("XH", "序号", 50), gridColumn("MC", "名称", 140), gridColumn("WZ", "位置", 200),
               gridColumn("BZ", "备注", 200)};
    EditDialog = [] { return std::make_unique<TfrmCjEdit>(); };
    TfrmComJbzl::FormCreate();
}

} // namespace zq::masterdata
