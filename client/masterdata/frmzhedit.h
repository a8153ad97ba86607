#pragma once

#include "client/masterdata/frmcomedit.h"

namespace zq::masterdata
{

// The account dialog: name, kind (bank deposit or cash), bank and account number (bank
// accounts only), opening balance. The current balance belongs to the documents: after each
// save the dialog shows the balance the database holds.
class TfrmZhEdit : public TfrmComEdit
{
public:
    TfrmZhEdit();
    void FormShow() override;
    void sDataChange(zq::dataset::Field *field) override;
    void MyAfterApplyUpdates() override;

private:
    void followKind();
};

} // namespace zq::masterdata
