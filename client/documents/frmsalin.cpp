#include "client/documents/frmsalin.h"

#include "client/masterdata/editfields.h"
#include "platform/dataset/clientdataset.h"

namespace zq::documents
{

TfrmSalIn::TfrmSalIn(QWidget *parent) : TfrmSalesDj(QStringLiteral("XSTH"), "frmSalIn", parent)
{
    using zq::masterdata::editField;
    using zq::masterdata::lookupField;
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
    // The return type (THLX) is not offered here and stays 0 on new documents, so its shown text
    // cannot be required: a return could never be saved.
    strZbRequiredFields = QStringLiteral("DJBH;RQ;AKHMC;CKID;YWY");
    HasImmediatePayment = true;
    HeaderColumns = 4;
    HeaderFields = partnerFields();
    HeaderFields << lookupField("CKID", "进 货 仓", "Ck", "aCKMC") << salesmanField()
                 << editField("PH", "发票号码") << editField("BZ", "摘    要");
    HeaderFields << paymentFields();
    Columns = itemColumns();
}

void TfrmSalIn::aReferExecute()
{
    referSourceLines(QStringLiteral("XSKDZB"), QStringLiteral("XSKD"), QStringLiteral("XSTH"));
}

} // namespace zq::documents
