#include "client/documents/frmsalount.h"

#include "client/masterdata/editfields.h"
#include "platform/dataset/clientdataset.h"

namespace zq::documents
{

TfrmSalOunt::TfrmSalOunt(QWidget *parent) : TfrmSalesDj(QStringLiteral("XSKD"), "frmSalOunt", parent)
{
    using zq::masterdata::comboField;
    using zq::masterdata::editField;
    using zq::masterdata::lookupField;
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
    // The settlement type (XSLX) is not offered here and stays 0 on new documents, so its shown
    // text cannot be required: a sales out document could never be saved.
    strZbRequiredFields = QStringLiteral("DJBH;RQ;AKHMC;CKID;AFPLX;YWY");
    HasImmediatePayment = true;
    HasInvoiceType = true;
    HeaderColumns = 4;
    HeaderFields = partnerFields();
    HeaderFields << lookupField("CKID", "进 货 仓", "Ck", "aCKMC") << salesmanField()
                 << comboField("aFPLX", "发票类型", invoiceTypes()) << editField("PH", "发票号码")
                 << editField("SKQX", "收款期限") << editField("BZ", "摘    要");
    HeaderFields << paymentFields();
    Columns = itemColumns();
    Columns << readOnlyColumn("cDDBH", "订单号", 110, false);
    // "选择订单" has no function and is not offered; the receipt history is.
    addHistoryAction(DocumentHistory::Receipts, QStringLiteral("收款过程(&H)"));
}

} // namespace zq::documents
