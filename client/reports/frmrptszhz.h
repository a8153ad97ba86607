#pragma once

#include "client/reports/frmrptmodal.h"

namespace zq::reports
{

// "费用开支及其它收入汇总表": expenses and other income per category over the period; a double click opens
// the category's rows.
class TFrmRptSzHZ : public TFrmRptModal
{
public:
    TFrmRptSzHZ();
    static ReportSettings Settings();
    SqlQuery BuildQuery() override;
    void DbClick(int row) override;
};

} // namespace zq::reports
