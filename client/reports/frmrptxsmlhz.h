#pragma once

#include "client/reports/frmrptmodal.h"

namespace zq::reports
{

// "销售毛利汇总表": per customer the sales revenue, its cost at the items' latest purchase prices
// and the gross profit.
class TFrmRptXSMLHZ : public TFrmRptModal
{
public:
    TFrmRptXSMLHZ();
    static ReportSettings Settings();
    SqlQuery BuildQuery() override;
};

} // namespace zq::reports
