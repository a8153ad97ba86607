#pragma once

#include "client/reports/frmrpttrademx.h"

namespace zq::reports
{

// "供应商供货明细表" and, opened with that title, "货品采购明细表": every audited purchase receipt
// and return line, by supplier or by item; a double click opens the document.
class TFrmRptCGMX : public TFrmRptTradeMx
{
public:
    explicit TFrmRptCGMX(const QString &title = {});
    static ReportSettings Settings(const QString &title = {});
    SqlQuery BuildQuery() override;
};

} // namespace zq::reports
