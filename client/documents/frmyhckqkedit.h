#pragma once

#include "client/masterdata/frmcomedit.h"

namespace zq::documents
{

// The bank deposit/drawing record: date, handler (the employees' names), the account the money
// leaves and the one it enters (never the same), ticket number, amount and remark.
class TfrmYhckqkEdit : public zq::masterdata::TfrmComEdit
{
public:
    TfrmYhckqkEdit();
    void FormShow() override;
    void dsOnNewRecord(zq::dataset::ClientDataSet &ds) override;
    bool CheckBeforeSave() override;
};

} // namespace zq::documents
