#pragma once

#include "client/reports/frmcommx.h"

namespace zq::reports
{

// "费用开支及其它收入明细表" of one category: its expenses and other income between the dates.
class TfrmBbSzMx : public TfrmComMx
{
public:
    TfrmBbSzMx();
    SqlQuery BuildQuery() override;
    QStringList HeaderLines() const override;
};

} // namespace zq::reports
