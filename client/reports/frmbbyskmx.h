#pragma once

#include "client/reports/frmcommx.h"

namespace zq::reports
{

// "应收款明细帐" of one customer: the receivable ledger between the dates with the opening,
// closing and running balances.
class TfrmBbYskMx : public TfrmComMx
{
public:
    TfrmBbYskMx();
    SqlQuery BuildQuery() override;
    SqlQuery OpeningQuery() const override;
    QStringList HeaderLines() const override;
};

} // namespace zq::reports
