#pragma once

#include "client/reports/frmcommx.h"

namespace zq::reports
{

// "应付款明细帐" of one supplier: the payable ledger between the dates with the opening,
// closing and running balances.
class TfrmArapSalmx : public TfrmComMx
{
public:
    TfrmArapSalmx();
    SqlQuery BuildQuery() override;
    SqlQuery OpeningQuery() const override;
    QStringList HeaderLines() const override;
};

} // namespace zq::reports
