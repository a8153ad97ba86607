#include "client/documents/frmxsdd.h"

#include "client/masterdata/editfields.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/field.h"

namespace zq::documents
{

namespace
{

// Delivered quantity of an order line: the sales out lines naming the order and the line.
const char *const kDelivered =
    "Nz((select sum(S.SL) from XSKD S where S.SRCNO = D.DJBH and S.SRCSEQ = D.HH), 0)";

} // namespace

TfrmXsdd::TfrmXsdd(QWidget *parent) : TfrmSalesDj(QStringLiteral("XSDD"), "frmXsdd", parent)
{
    using zq::masterdata::checkField;
    using zq::masterdata::editField;
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ;DJBH,DJBH");
    strZbRequiredFields = QStringLiteral("DJBH;RQ;AKHMC;YWY");
    ProgressField = QStringLiteral("aYTSL");
    ReferVisible = false;
    HeaderColumns = 4;
    HeaderFields = partnerFields();
    HeaderFields << salesmanField() << editField("JHRQ", "交货日期", zq::masterdata::EditorKind::Date)
                 << editField("JHDD", "交货地点") << editField("BZ", "备    注")
                 << checkField("ZT", "中止执行");
    // What is still to deliver never goes below 0.
    strLinesSelect =
        QStringLiteral("select D.*, H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG, %1 as aYTSL,"
                       " iif(D.SL > %1, D.SL - %1, 0) as aMTSL from XSDD D left join HP H on D.HPID=H.ID")
            .arg(QLatin1String(kDelivered));
    Columns = itemColumns();
    Columns << readOnlyColumn("aYTSL", "已发货数量", 70) << readOnlyColumn("aMTSL", "未提数量", 64);
    addHistoryAction(DocumentHistory::Deliveries, QStringLiteral("提货过程(&H)"));
}

void TfrmXsdd::ZbOnNewRecord(zq::dataset::ClientDataSet &ds)
{
    TfrmSalesDj::ZbOnNewRecord(ds);
    setMasterValue(QStringLiteral("JHRQ"), ds.fieldByName(QStringLiteral("RQ")).value());
    setMasterValue(QStringLiteral("YWY"), QString());
}

} // namespace zq::documents
