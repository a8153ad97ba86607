/*
 * Sets up the register of payments to suppliers: the "CGFK" document kind and columns that show
 * each payment's total, settled, paid and discount figures, then lets the list base build the
 * form.
 */
#include "client/documents/frmarappurwork.h"

#include "client/masterdata/gridcolumns.h"
#include "schema/documentkinds.h"

namespace zq::documents
{

using zq::masterdata::gridColumn;

void TfrmArapPurWork::FormCreate()
{
    Caption = QStringLiteral("采购付款单总表");
    Kind = zq::schema::findDocumentKind(QStringLiteral("CGFK"));
    Columns = {gridColumn("DJBH", "单号", 120),        gridColumn("RQ", "日期", 90),
               gridColumn("aGYSMC", "供应商", 150),    gridColumn("aFKLX", "付款类型", 80),
               gridColumn("aSFKFSMC", "结算方式", 80), gridColumn("aZHMC", "付款账户", 100),
               gridColumn("JE", "总金额", 100),        gridColumn("YFJE", "结算金额", 100),
               gridColumn("FKJE", "实付金额", 100),    gridColumn("ZKJE", "折扣额", 80),
               gridColumn("PH", "摘要", 120),          gridColumn("uFlag", "审核", 50),
               gridColumn("CZY", "操作员", 70),        gridColumn("BZ", "备注", 160)};
    // Runs after Columns is assigned, since the base reads the columns to decide which footer
    // cells sum and where "合计" goes.
    TfrmComDclbzb::FormCreate();
}

} // namespace zq::documents
