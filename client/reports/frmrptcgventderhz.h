#pragma once

#include "client/reports/frmrptmodal.h"

namespace zq::reports
{

// "供应商供货汇总表": per supplier the amount, tax and total received less returned.
class TFrmRptCGVentderHZ : public TFrmRptModal
{
public:
    TFrmRptCGVentderHZ();
    static ReportSettings Settings();
    SqlQuery BuildQuery() override;
};

} // namespace zq::reports
