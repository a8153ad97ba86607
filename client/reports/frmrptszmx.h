#pragma once

#include "client/reports/frmrptmodal.h"

namespace zq::reports
{

// "费用开支及其它收入明细表": expense and other income rows over the period, of every category or the one
// chosen; a double click opens the document.
class TFrmRptSzMx : public TFrmRptModal
{
public:
    TFrmRptSzMx();
    static ReportSettings Settings();
    SqlQuery BuildQuery() override;
    void DbClick(int row) override;
};

} // namespace zq::reports
