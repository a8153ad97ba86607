/*
 * Builds the other income cash window, whose master JE totals the lines' JE.
 */
#include "client/documents/frmqtsr.h"

#include "client/masterdata/frmsrzclbhelp.h"

#include <cmath>

namespace zq::documents
{

TfrmQtsr::TfrmQtsr(QWidget *parent)
    : TfrmCashDj(QStringLiteral("QTSR"), "frmQtsr", zq::masterdata::TfrmSrzclbHelp::kIncomeCaption,
                 "收款方式", "收款账户", parent)
{
}

void TfrmQtsr::TotalField(const QString &kind, const QString &field)
{
    AdjustMasterTotal(kind, field, QStringLiteral("JE"), {QStringLiteral("JE")}, [](const LineValue &value) {
        // Each line is rounded to cents first: 10.006 becomes round(1000.6)/100 = 10.01.
        return std::round(value(QStringLiteral("JE")) * 100.0) / 100.0;
    });
}

} // namespace zq::documents
