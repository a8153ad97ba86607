#pragma once

#include "client/reports/frmrptmodal.h"

namespace zq::reports
{

// "现金银行明细帐": the cash ledger of every account over the period; a double click opens the document.
class TFrmRptSzLsz : public TFrmRptModal
{
public:
    TFrmRptSzLsz();
    static ReportSettings Settings();
    SqlQuery BuildQuery() override;
    void DbClick(int row) override;
};

} // namespace zq::reports
