/*
 * The customer dialog is the partner dialog over KH, with customer caption and duplicate label.
 */
#include "client/masterdata/frmcustomedit.h"

namespace zq::masterdata
{

TfrmCustomEdit::TfrmCustomEdit() : TfrmPartnerEdit(QStringLiteral("KH"), true)
{
    DesignCaption = QStringLiteral("客户");
    DuplicateLabel = QStringLiteral("【客户简称】");
}

} // namespace zq::masterdata
