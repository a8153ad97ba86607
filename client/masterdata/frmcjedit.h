#pragma once

#include "client/masterdata/frmcomedit.h"

namespace zq::masterdata
{

// The dialog of a workshop: sequence number (the next one for new rows), name, place, remark.
class TfrmCjEdit : public TfrmComEdit
{
public:
    TfrmCjEdit();
};

} // namespace zq::masterdata
