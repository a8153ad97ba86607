/*
 * Sets up the register of sales returns. FormCreate fills in the caption, the XSTH document kind
 * and the list columns, then hands over to the common register.
 */
#include "client/documents/frmsalinwork.h"

#include "client/masterdata/gridcolumns.h"
#include "schema/documentkinds.h"

namespace zq::documents
{

using zq::masterdata::gridColumn;

void TfrmSalInWork::FormCreate()
{
    Caption = QStringLiteral("销售退货单总表");
    Kind = zq::schema::findDocumentKind(QStringLiteral("XSTH"));
    Columns = {gridColumn("DJBH", "单号", 120),      gridColumn("RQ", "日期", 90),
               gridColumn("aKHMC", "客户", 150),     gridColumn("aCKMC", "仓库", 90),
               gridColumn("PH", "发票号码", 90),     gridColumn("aSFKFSMC", "结算方式", 80),
               gridColumn("aZHMC", "收款账户", 100), gridColumn("JE", "总金额", 100),
               gridColumn("XSJE", "现收金额", 90),   gridColumn("YWY", "业务员", 70),
               gridColumn("uFlag", "审核", 50),      gridColumn("CZY", "操作员", 70),
               gridColumn("BZ", "备注", 160)};
    // The base runs last, so Caption, Kind and Columns are already set when it builds the
    // register.
    TfrmComDclbzb::FormCreate();
}

} // namespace zq::documents
