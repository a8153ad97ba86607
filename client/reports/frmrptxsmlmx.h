#pragma once

#include "client/reports/frmrptmodal.h"

namespace zq::reports
{

// "销售毛利明细表": every sales line with its cost at the item's latest purchase price and its gross
// profit, rounded to cents; a double click opens the document.
class TFrmRptXSMLMX : public TFrmRptModal
{
public:
    TFrmRptXSMLMX();
    static ReportSettings Settings();
    SqlQuery BuildQuery() override;
    void DbClick(int row) override;
};

} // namespace zq::reports
