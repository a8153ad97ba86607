#pragma once

#include "client/reports/frmrptmodal.h"

namespace zq::reports
{

// "现金银行总帐": per account the opening balance, money in and out and the closing balance; a double click
// opens the account's ledger.
class TFrmRptXjyhHZ : public TFrmRptModal
{
public:
    TFrmRptXjyhHZ();
    static ReportSettings Settings();
    SqlQuery BuildQuery() override;
    void DbClick(int row) override;
};

} // namespace zq::reports
