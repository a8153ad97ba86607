#include "client/documents/frmpurout.h"

#include "client/masterdata/editfields.h"
#include "platform/dataset/clientdataset.h"

namespace zq::documents
{

TfrmPurOut::TfrmPurOut(QWidget *parent) : TfrmPurchaseDj(QStringLiteral("CGTH"), "frmPurOut", parent)
{
    using zq::masterdata::editField;
    using zq::masterdata::lookupField;
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
    // The return type (THLX) is not offered here and stays 0 on new documents, so its shown text
    // cannot be required: a return could never be saved.
    strZbRequiredFields = QStringLiteral("DJBH;RQ;AGYSMC;CKID;YWY");
    HasImmediatePayment = true;
    HeaderColumns = 4;
    HeaderFields = partnerFields();
    HeaderFields << lookupField("CKID", "退 货 仓", "Ck", "aCKMC") << salesmanField()
                 << editField("PH", "发票号码") << editField("BZ", "摘    要");
    HeaderFields << paymentFields();
    Columns = itemColumns();
}

void TfrmPurOut::aReferExecute()
{
    referSourceLines(QStringLiteral("CGSHZB"), QStringLiteral("CGSH"), QStringLiteral("CGTH"));
}

} // namespace zq::documents
