#pragma once

#include "client/reports/frmrptmodal.h"

namespace zq::reports
{

// "应付款总帐": the same over the payable ledger and suppliers.
class TFrmRptYfkZb : public TFrmRptModal
{
public:
    TFrmRptYfkZb();
    static ReportSettings Settings();
    SqlQuery BuildQuery() override;
    void DbClick(int row) override;
};

} // namespace zq::reports
