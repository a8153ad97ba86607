/*
 * Builds the purchase receipt window on the purchase trade document. The constructor sets the
 * master-to-line field pairs, the required fields, the header layout and the grid columns, and
 * adds the payment history action. A new receipt then gets its invoice type.
 */
#include "client/documents/frmpurin.h"

#include "client/masterdata/editfields.h"
#include "platform/dataset/clientdataset.h"

namespace zq::documents
{

TfrmPurIn::TfrmPurIn(QWidget *parent) : TfrmPurchaseDj(QStringLiteral("CGSH"), "frmPurIn", parent)
{
    using zq::masterdata::comboField;
    using zq::masterdata::editField;
    using zq::masterdata::lookupField;
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
    strZbRequiredFields = QStringLiteral("DJBH;RQ;AGYSMC;CKID;ACGLX;AFPLX;YWY");
    AlwaysTakePrice = true;
    HasImmediatePayment = true;
    HasInvoiceType = true;
    HeaderColumns = 4;
    HeaderFields = partnerFields();
    HeaderFields << lookupField("CKID", "进 货 仓", "Ck", "aCKMC") << salesmanField()
                 << comboField("aFPLX", "发票类型", invoiceTypes()) << editField("PH", "发票号码")
                 << editField("FKQX", "付款期限") << editField("BZ", "摘    要");
    HeaderFields << paymentFields();
    Columns = itemColumns();
    Columns << readOnlyColumn("cDDBH", "订单号", 110, false);
    // "选择订单" has no function and is not offered; the payment history is.
    addHistoryAction(DocumentHistory::Payments, QStringLiteral("付款过程(&H)"));
}

void TfrmPurIn::ZbOnNewRecord(zq::dataset::ClientDataSet &ds)
{
    // The base fills the new record first, so the invoice type written below replaces any default
    // it sets.
    TfrmPurchaseDj::ZbOnNewRecord(ds);
    // A receipt starts as "收据".
    setMasterValue(QStringLiteral("FPLX"), 1);
    // The shown text is set together with the stored FPLX code, from the first invoice type, so
    // the required AFPLX is already filled on a new receipt.
    setMasterValue(QStringLiteral("aFPLX"), invoiceTypes().first());
}

} // namespace zq::documents
