#pragma once

#include "client/reports/frmrptmodal.h"

namespace zq::reports
{

// "库存报警明细表": the items whose stock over all warehouses lies outside their limits.
class TFrmRPTCkkcBj : public TFrmRptModal
{
public:
    TFrmRPTCkkcBj();
    static ReportSettings Settings();
    SqlQuery BuildQuery() override;
};

} // namespace zq::reports
