#pragma once

#include "client/masterdata/frmpartneredit.h"

namespace zq::masterdata
{

// The dialog of a customer: the partner dialog with the customer's area.
class TfrmCustomEdit : public TfrmPartnerEdit
{
public:
    TfrmCustomEdit();
};

} // namespace zq::masterdata
