#include "client/documents/frmcgdd.h"

#include "client/masterdata/editfields.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/field.h"

using zq::dataset::ClientDataSet;

namespace zq::documents
{

namespace
{

// Received quantity of an order line: the receipt lines naming the order and the line.
const char *const kReceived =
    "Nz((select sum(S.SL) from CGSH S where S.SRCNO = D.DJBH and S.SRCSEQ = D.HH), 0)";

} // namespace

TfrmCgdd::TfrmCgdd(QWidget *parent) : TfrmPurchaseDj(QStringLiteral("CGDD"), "frmCgdd", parent)
{
    using zq::masterdata::checkField;
    using zq::masterdata::editField;
    strZbToMxFields = QStringLiteral("ID,ZBID;RQ,RQ;DJBH,DJBH");
    strZbRequiredFields = QStringLiteral("DJBH;RQ;AGYSMC;YWY");
    ProgressField = QStringLiteral("aSHSL");
    HeaderColumns = 4;
    HeaderFields = partnerFields();
    HeaderFields << salesmanField() << editField("JHRQ", "交货日期", zq::masterdata::EditorKind::Date)
                 << editField("JHDD", "交货地点") << editField("BZ", "备    注")
                 << checkField("ZT", "中止执行");
    strLinesSelect =
        QStringLiteral("select D.*, H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG, %1 as aSHSL,"
                       " D.SL - %1 as aMSSL from CGDD D left join HP H on D.HPID=H.ID")
            .arg(QLatin1String(kReceived));
    Columns = itemColumns();
    Columns << readOnlyColumn("aSHSL", "收货数量", 64) << readOnlyColumn("aMSSL", "未收货数量", 64);
}

void TfrmCgdd::ZbOnNewRecord(ClientDataSet &ds)
{
    TfrmPurchaseDj::ZbOnNewRecord(ds);
    setMasterValue(QStringLiteral("JHRQ"), ds.fieldByName(QStringLiteral("RQ")).value());
    setMasterValue(QStringLiteral("YWY"), QString());
}

void TfrmCgdd::aReferExecute()
{
    referSourceLines(QStringLiteral("SC_CGJHZB"), QStringLiteral("SC_CGJH"), QStringLiteral("CGDD"));
}

} // namespace zq::documents
