#pragma once

#include "client/reports/frmrptmodal.h"

namespace zq::reports
{

// "货品采购汇总表": per item the quantity, amount, tax and total received less returned.
class TFrmRptCGHZ : public TFrmRptModal
{
public:
    TFrmRptCGHZ();
    static ReportSettings Settings();
    SqlQuery BuildQuery() override;
};

} // namespace zq::reports
