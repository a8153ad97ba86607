#pragma once

#include "client/reports/frmrptmodal.h"

namespace zq::reports
{

// "应收款总帐": per customer the opening receivable, the increase and decrease of the period and the closing
// receivable; a double click opens the customer's ledger.
class TFrmRptYskZb : public TFrmRptModal
{
public:
    TFrmRptYskZb();
    static ReportSettings Settings();
    SqlQuery BuildQuery() override;
    void DbClick(int row) override;
};

} // namespace zq::reports
