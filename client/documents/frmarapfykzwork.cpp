/*
 * Sets up the register of expense documents: its caption, the document kind registered under
 * "FYKZ" and the grid columns, then lets the list base build the form from them.
 */
#include "client/documents/frmarapfykzwork.h"

#include "client/masterdata/gridcolumns.h"
#include "schema/documentkinds.h"

namespace zq::documents
{

using zq::masterdata::gridColumn;

void TfrmArapFykzWork::FormCreate()
{
    Caption = QStringLiteral("费用开支单总表");
    Kind = zq::schema::findDocumentKind(QStringLiteral("FYKZ"));
    Columns = {gridColumn("DJBH", "单号", 120),        gridColumn("RQ", "日期", 90),
               gridColumn("JSR", "经办人", 70),        gridColumn("PH", "票号", 90),
               gridColumn("aSFKFSMC", "付款方式", 90), gridColumn("aZHMC", "付款账户", 110),
               gridColumn("JE", "金额", 100),          gridColumn("uFlag", "审核", 50),
               gridColumn("CZY", "操作员", 70),        gridColumn("BZ", "备注", 160)};
    // Runs last because the base reads Columns to set the footer, including the sum under the JE
    // amount column.
    TfrmComDclbzb::FormCreate();
}

} // namespace zq::documents
