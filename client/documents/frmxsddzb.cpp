/*
 * Sets up the sales order register: its caption, the XSDD document kind and its columns. The rest
 * of the setup is left to the common register.
 */
#include "client/documents/frmxsddzb.h"

#include "client/masterdata/gridcolumns.h"
#include "schema/documentkinds.h"

namespace zq::documents
{

using zq::masterdata::gridColumn;

void TfrmXsddzb::FormCreate()
{
    Caption = QStringLiteral("销售订单总表");
    Kind = zq::schema::findDocumentKind(QStringLiteral("XSDD"));
    Columns = {gridColumn("DJBH", "单号", 120),     gridColumn("RQ", "日期", 90),
               gridColumn("aKHMC", "客户", 150),    gridColumn("JHRQ", "交货日期", 90),
               gridColumn("JHDD", "交货地点", 120), gridColumn("JE", "总金额", 100),
               gridColumn("YWY", "业务员", 70),     gridColumn("aZT", "中止执行", 60),
               gridColumn("uFlag", "审核", 50),     gridColumn("CZY", "操作员", 70),
               gridColumn("BZ", "备注", 160)};
    // Runs after the caption, kind and columns are set, so the common register's setup starts from
    // them.
    TfrmComDclbzb::FormCreate();
}

} // namespace zq::documents
