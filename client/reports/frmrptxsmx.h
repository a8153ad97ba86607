#pragma once

#include "client/reports/frmrpttrademx.h"

namespace zq::reports
{

// "客户销售明细表" and, opened with that title, "货品销售明细表": every audited sales and return
// line with its amounts rounded to cents, by customer or by item; a double click opens the document.
class TFrmRptXSMX : public TFrmRptTradeMx
{
public:
    explicit TFrmRptXSMX(const QString &title = {});
    static ReportSettings Settings(const QString &title = {});
    SqlQuery BuildQuery() override;
};

} // namespace zq::reports
