#pragma once

#include "client/masterdata/frmcomedit.h"

namespace zq::masterdata
{

// The payment-method dialog: a name and the default account (may stay empty).
class TfrmSfkfsEdit : public TfrmComEdit
{
public:
    TfrmSfkfsEdit();
};

} // namespace zq::masterdata
