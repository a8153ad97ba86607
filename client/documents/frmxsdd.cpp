/*
 * Builds the sales order window on the sales document base. The header holds the partner,
 * salesman, delivery date, delivery place, remark and the stop check. The lines carry the
 * delivered and still-open quantities, computed from the delivery (XSKD) lines.
 */
#include "client/documents/frmxsdd.h"

#include "client/masterdata/editfields.h"

namespace zq::documents
{

TfrmXsdd::TfrmXsdd(QWidget *parent) : TfrmSalesDj(QStringLiteral("XSDD"), "frmXsdd", parent)
{
    using zq::masterdata::checkField;
    using zq::masterdata::editField;
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ;DJBH,DJBH");
    strZbRequiredFields = QStringLiteral("DJBH;RQ;AKHMC;YWY");
    // The delivered quantity aYTSL drives the order's progress mark, so the window can show the
    // order as completed once every line's ordered quantity is covered.
    ProgressField = QStringLiteral("aYTSL");
    ReferVisible = false;
    HeaderColumns = 4;
    HeaderFields = partnerFields();
    HeaderFields << salesmanField() << editField("JHRQ", "交货日期", zq::masterdata::EditorKind::Date)
                 << editField("JHDD", "交货地点") << editField("BZ", "备    注")
                 << checkField("ZT", "中止执行");
    // What is still to deliver never goes below 0.
    strLinesSelect = orderLinesSelect("XSDD", "XSKD", "aYTSL", "aMTSL", true);
    Columns = itemColumns();
    Columns << readOnlyColumn("aYTSL", "已发货数量", 70) << readOnlyColumn("aMTSL", "未提数量", 64);
    addHistoryAction(DocumentHistory::Deliveries, QStringLiteral("提货过程(&H)"));
}

} // namespace zq::documents
