#pragma once

#include "client/reports/frmrptmodal.h"

namespace zq::reports
{

// "销售订单明细表": every line of the audited sales orders with the quantity delivered against it.
class TFrmRptXSDDMX : public TFrmRptModal
{
public:
    TFrmRptXSDDMX();
    static ReportSettings Settings();
    SqlQuery BuildQuery() override;
};

} // namespace zq::reports
