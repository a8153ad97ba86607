#pragma once

#include "client/reports/frmcommx.h"

namespace zq::reports
{

// "现金银行明细帐" of one account: its cash ledger between the dates; the opening balance
// includes the account's own opening amount.
class TfrmBbXjyhMx : public TfrmComMx
{
public:
    TfrmBbXjyhMx();
    SqlQuery BuildQuery() override;
    SqlQuery OpeningQuery() const override;
    double OpeningOffset() const override;
    QStringList HeaderLines() const override;
};

} // namespace zq::reports
