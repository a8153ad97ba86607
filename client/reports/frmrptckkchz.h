#pragma once

#include "client/reports/frmrptmodal.h"

namespace zq::reports
{

// "库存总帐": per item the opening, received, issued and closing quantities and amounts of the
// ledger over the date range, at the ledger rows' prices.
class TFrmRPTCkkcHz : public TFrmRptModal
{
public:
    TFrmRPTCkkcHz();
    static ReportSettings Settings();
    SqlQuery BuildQuery() override;
};

} // namespace zq::reports
