#pragma once

#include "client/masterdata/frmcomedit.h"

namespace zq::masterdata
{

// The stock-change type dialog: a name and whether the type raises or lowers stock (a new
// type lowers it).
class TfrmQtkcbdlxEdit : public TfrmComEdit
{
public:
    TfrmQtkcbdlxEdit();
};

} // namespace zq::masterdata
