#pragma once

#include "client/reports/frmrpttrademx.h"

namespace zq::reports
{

// "销售毛利明细表": every sales line with its cost at the item's latest purchase price and its gross
// profit, rounded to cents; a double click opens the document.
class TFrmRptXSMLMX : public TFrmRptTradeMx
{
public:
    TFrmRptXSMLMX();
    static ReportSettings Settings();
    SqlQuery BuildQuery() override;
};

} // namespace zq::reports
