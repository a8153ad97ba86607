#pragma once

#include "client/masterdata/frmcomedit.h"

namespace zq::masterdata
{

// The income/expense category dialog: code, name, kind (income or expense; a new category is
// an expense), description. The code is unique: documents name their category by it.
class TfrmSrzclbEdit : public TfrmComEdit
{
public:
    TfrmSrzclbEdit();
};

} // namespace zq::masterdata
