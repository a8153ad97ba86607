#pragma once

#include "client/masterdata/frmcomedit.h"

#include <QDialog>

namespace zq::masterdata
{

// The stock-change type dialog: a name and whether the type raises or lowers stock.
class TfrmQtkcbdlxEdit : public TfrmComEdit
{
public:
    TfrmQtkcbdlxEdit();
};

} // namespace zq::masterdata
