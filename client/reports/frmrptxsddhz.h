#pragma once

#include "client/reports/frmrptmodal.h"

namespace zq::reports
{

// "客户销售订单汇总表": per customer the ordered, delivered and outstanding amounts of audited orders.
class TFrmRptXSDDHZ : public TFrmRptModal
{
public:
    TFrmRptXSDDHZ();
    static ReportSettings Settings();
    SqlQuery BuildQuery() override;
};

} // namespace zq::reports
