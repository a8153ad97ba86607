/*
 * The supplier dialog: the partner dialog for table GYS with the second argument false, captioned
 * 供应商.
 */
#include "client/masterdata/frmvendcustedit.h"

namespace zq::masterdata
{

TfrmVendCustEdit::TfrmVendCustEdit() : TfrmPartnerEdit(QStringLiteral("GYS"), false)
{
    DesignCaption = QStringLiteral("供应商");
    DuplicateLabel = QStringLiteral("【供应商简称】");
}

} // namespace zq::masterdata
