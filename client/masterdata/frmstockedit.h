#pragma once

#include "client/masterdata/frmcomedit.h"

namespace zq::masterdata
{

// The dialog of a warehouse: name, department, place, remark; new rows take the next sequence number.
class TfrmStockEdit : public TfrmComEdit
{
public:
    TfrmStockEdit();
};

} // namespace zq::masterdata
