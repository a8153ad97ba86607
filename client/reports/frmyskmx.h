#pragma once

#include "client/reports/frmrptmodal.h"

namespace zq::reports
{

// "应收款明细帐": every receivable movement up to the end date, by customer; a double click opens the
// document.
class TFrmYskMx : public TFrmRptModal
{
public:
    TFrmYskMx();
    static ReportSettings Settings();
    SqlQuery BuildQuery() override;
    void DbClick(int row) override;
};

} // namespace zq::reports
