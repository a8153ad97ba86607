/*
 * Binds the cash document base to numbering key FYKZ, the expense caption, and the labels for the
 * payment method and account fields.
 */
#include "client/documents/frmfykz.h"

#include "client/masterdata/frmsrzclbhelp.h"

namespace zq::documents
{

TfrmFykz::TfrmFykz(QWidget *parent)
    : TfrmCashDj(QStringLiteral("FYKZ"), "frmFykz", zq::masterdata::TfrmSrzclbHelp::kExpenseCaption,
                 "付款方式", "付款账户", parent)
{
}

} // namespace zq::documents
