#pragma once

#include "client/masterdata/frmpartneredit.h"

namespace zq::masterdata
{

// The dialog of a supplier: the partner dialog without area.
class TfrmVendCustEdit : public TfrmPartnerEdit
{
public:
    TfrmVendCustEdit();
};

} // namespace zq::masterdata
