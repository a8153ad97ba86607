#include "client/masterdata/frmarapzh.h"

#include "client/masterdata/frmzhedit.h"
#include "client/masterdata/gridcolumns.h"

namespace zq::masterdata
{

void TfrmArapZh::FormCreate()
{
    Caption = QStringLiteral("帐户资料");
    FTableName = QStringLiteral("ZH");
    DataSetName = QStringLiteral("Zh");
    CommandText =
        QStringLiteral("select Z.*, iif(Z.YHL,'银行存款类','现金类') as aYHL from ZH Z order by Z.MC");
    // Documents read it through inner joins: one in use stays, or they would vanish from view.
    ReferenceKind = QStringLiteral("ZH");
    Columns = {gridColumn("MC", "帐户名称", 140), gridColumn("YHL", "类别", 90),
               gridColumn("KHYH", "开户银行", 220), gridColumn("YHZH", "银行帐号", 170),
               gridColumn("QCJE", "期初余额", 100)};
    EditDialog = [] { return std::make_unique<TfrmZhEdit>(); };
    TfrmComJbzl::FormCreate();
}

} // namespace zq::masterdata
