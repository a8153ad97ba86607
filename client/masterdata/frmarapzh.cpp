#include "client/masterdata/frmarapzh.h"

#include "client/masterdata/frmzhedit.h"

namespace zq::masterdata
{

TfrmArapZh::TfrmArapZh()
{
    Caption = QStringLiteral("帐户资料");
}

void TfrmArapZh::FormCreate()
{
    FTableName = QStringLiteral("ZH");
    DataSetName = QStringLiteral("Zh");
    ReferenceKind = QStringLiteral("ZH");
    Columns = {{.fieldName = QStringLiteral("MC"), .title = QStringLiteral("帐户名称"), .width = 140},
               {.fieldName = QStringLiteral("YHL"), .title = QStringLiteral("类别"), .width = 90},
               {.fieldName = QStringLiteral("KHYH"), .title = QStringLiteral("开户银行"), .width = 220},
               {.fieldName = QStringLiteral("YHZH"), .title = QStringLiteral("银行帐号"), .width = 170},
               {.fieldName = QStringLiteral("QCJE"), .title = QStringLiteral("期初余额"), .width = 100}};
    CommandText =
        QStringLiteral("select Z.*, iif(Z.YHL,'银行存款类','现金类') as aYHL from ZH Z order by Z.MC");
    EditDialog = [] { return std::make_unique<TfrmZhEdit>(); };
    TfrmComJbzl::FormCreate();
}

} // namespace zq::masterdata
