/*
 * Configures the bank deposit/withdrawal list as a plain record list over table YHCKQK: its
 * columns and a dialog factory for TfrmYhckqkEdit, after which the list base builds the form.
 */
#include "client/documents/frmarapyhck.h"

#include "client/documents/frmyhckqkedit.h"
#include "client/masterdata/gridcolumns.h"

namespace zq::documents
{

using zq::masterdata::gridColumn;

void TfrmArapYhck::FormCreate()
{
    Caption = QStringLiteral("银行存款/取款单总表");
    FTableName = QStringLiteral("YHCKQK");
    DataSetName = QStringLiteral("Yhckqk");
    // A list of records, not of documents: no status tabs, delete offered.
    MasterListLayout = true;
    Columns = {gridColumn("RQ", "日期", 90),           gridColumn("JSR", "经办人", 80),
               gridColumn("aZCZHMC", "转出帐户", 140), gridColumn("aZRZHMC", "转入帐户", 140),
               gridColumn("PH", "票号", 100),          gridColumn("JE", "金额", 110)};
    // Each call makes a new dialog and hands it to the caller through the unique_ptr.
    EditDialog = [] { return std::make_unique<TfrmYhckqkEdit>(); };
    TfrmComJbzl::FormCreate();
}

} // namespace zq::documents
