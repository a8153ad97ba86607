#pragma once

#include "client/masterdata/frmcomedit.h"

#include <QDialog>

namespace zq::masterdata
{

// The income/expense category dialog: code, name, kind (income or expense), description.
class TfrmSrzclbEdit : public TfrmComEdit
{
public:
    TfrmSrzclbEdit();
};

} // namespace zq::masterdata
