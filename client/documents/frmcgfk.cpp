/*
 * Builds the supplier payment window on the payment side of the shared settlement base, with
 * supplier header fields and payment line columns, and narrows the allocate command when the
 * window is shown.
 */
#include "client/documents/frmcgfk.h"

#include <QAction>

namespace zq::documents
{

TfrmCgfk::TfrmCgfk(QWidget *parent) : TfrmArapDj(ArapSide::payment(), parent)
{
    strZbRequiredFields = QStringLiteral("DJBH; RQ; AGYSBH");
    HeaderFields = headerFields(side(), "供 应 商", "实付金额");
    Columns = lineColumns(side(), "采购单号", "已付金额", "未付金额", "本次付款");
}

void TfrmCgfk::FormShow()
{
    TfrmArapDj::FormShow();
    // Allocate stays enabled only if the base left it enabled and aAudit is enabled; without that
    // action nothing changes.
    if (QAction *allocate = findChild<QAction *>(QStringLiteral("aAllocate")))
        allocate->setEnabled(allocate->isEnabled() && actionEnabled(QStringLiteral("aAudit")));
}

} // namespace zq::documents
