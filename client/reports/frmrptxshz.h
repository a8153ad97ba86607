#pragma once

#include "client/reports/frmrptmodal.h"

namespace zq::reports
{

// "客户销售汇总表": per customer the amount, tax and total of the audited sales less returns.
class TFrmRptXSHZ : public TFrmRptModal
{
public:
    TFrmRptXSHZ();
    static ReportSettings Settings();
    SqlQuery BuildQuery() override;
};

} // namespace zq::reports
