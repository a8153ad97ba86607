#pragma once

#include "client/reports/frmrptmodal.h"

namespace zq::reports
{

// "库存明细表": every ledger row of the period with its kind, received or issued quantity and
// amount; a double click opens the document behind the row.
class TFrmRPTCkMx : public TFrmRptModal
{
public:
    TFrmRPTCkMx();
    static ReportSettings Settings();
    SqlQuery BuildQuery() override;
    void DbClick(int row) override;
};

} // namespace zq::reports
