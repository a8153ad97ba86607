/*
 * Builds the sales receipt window on the receivable/payable base with the receipt side, its
 * required fields, header and settlement columns. It also adds a Ctrl+K command that opens the
 * receipt's customer card.
 */
#include "client/documents/frmxssk.h"

#include "client/masterdata/frmkhxx.h"
#include "platform/dataset/clientdataset.h"

namespace zq::documents
{

TfrmXssk::TfrmXssk(QWidget *parent) : TfrmArapDj(ArapSide::receipt(), parent)
{
    strZbRequiredFields = QStringLiteral("DJBH; RQ;AKHMC;SFKFSID;ZHID");
    HeaderFields = headerFields(side(), "客    户", "实收金额");
    Columns = lineColumns(side(), "销售单号", "已收金额", "未收金额", "本次收款");
    addCommand("aCustomerInfo", QStringLiteral("客户资料(&K)"), QKeySequence(Qt::CTRL | Qt::Key_K),
               [this] { aCustomerInfoExecute(); });
}

void TfrmXssk::aCustomerInfoExecute()
{
    // Does nothing without an open, non-empty master, so KHID is only read from a current record.
    if (!zb() || !zb()->isActive() || zb()->isEmpty())
        return;
    zq::masterdata::TfrmKhXx card(this);
    card.FCustomerId = zb()->fieldByName(QStringLiteral("KHID")).asInteger();
    card.exec();
}

} // namespace zq::documents
