#pragma once

#include "client/reports/frmrptmodal.h"

namespace zq::reports
{

// "应付款明细帐": every payable movement up to the end date, by supplier; a double click opens the document.
class TFrmYfkMx : public TFrmRptModal
{
public:
    TFrmYfkMx();
    static ReportSettings Settings();
    SqlQuery BuildQuery() override;
    void DbClick(int row) override;
};

} // namespace zq::reports
