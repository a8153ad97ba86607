/*
 * Sets up the shared sales trade window. Every sales kind takes the item price whenever a line's
 * item changes, and gets a Ctrl+K action that opens the customer card for the current master
 * record.
 */
#include "client/documents/frmsalesdj.h"

#include "client/masterdata/frmkhxx.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/field.h"

namespace zq::documents
{

TfrmSalesDj::TfrmSalesDj(const QString &numberingKey, const char *formName, QWidget *parent)
    : TfrmTradeDj(numberingKey, TradeSide::sales(), formName, parent)
{
    // Every sales window takes the item's sales price whenever a line's item changes.
    AlwaysTakePrice = true;
    addOptionAction("aCustomer", QStringLiteral("客户资料(&K)"), QKeySequence(Qt::CTRL | Qt::Key_K),
                    [this] { aCustomerExecute(); });
}

void TfrmSalesDj::aCustomerExecute()
{
    // If the master is missing, closed or empty, there is no customer, so the action does nothing.
    if (!zb() || !zb()->isActive() || zb()->isEmpty())
        return;
    zq::masterdata::TfrmKhXx card(this);
    // The customer is set before exec(), so the card opens on the document's KHID.
    card.FCustomerId = zb()->fieldByName(QStringLiteral("KHID")).asInteger();
    card.exec();
}

} // namespace zq::documents
