#pragma once

#include "client/masterdata/frmcomedit.h"

namespace zq::masterdata
{

// The dialog of an area: its name, required and unique.
class TfrmAreaEdit : public TfrmComEdit
{
public:
    TfrmAreaEdit();
};

} // namespace zq::masterdata
