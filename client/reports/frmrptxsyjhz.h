#pragma once

#include "client/reports/frmrptmodal.h"

namespace zq::reports
{

// "销售业绩汇总表": per customer what was sold, what came back and the net.
class TFrmRptXSYJHZ : public TFrmRptModal
{
public:
    TFrmRptXSYJHZ();
    static ReportSettings Settings();
    SqlQuery BuildQuery() override;
};

} // namespace zq::reports
