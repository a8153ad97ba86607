#pragma once

#include "client/reports/frmrptmodal.h"

namespace zq::reports
{

// "货品销售汇总表": per item the quantity, amount, tax and total sold less returned.
class TFrmRptXSHZHP : public TFrmRptModal
{
public:
    TFrmRptXSHZHP();
    static ReportSettings Settings();
    SqlQuery BuildQuery() override;
};

} // namespace zq::reports
