/*
 * Builds the purchase order window on the purchase base: supplier fields, salesman, delivery date
 * and place, note and the stop flag in the header, item lines with received and not-yet-received
 * quantities, and a reference that copies lines from purchase plans.
 */
#include "client/documents/frmcgdd.h"

#include "client/masterdata/editfields.h"

namespace zq::documents
{

TfrmCgdd::TfrmCgdd(QWidget *parent) : TfrmPurchaseDj(QStringLiteral("CGDD"), "frmCgdd", parent)
{
    using zq::masterdata::checkField;
    using zq::masterdata::editField;
    // Besides ID into ZBID and the date, each line also gets the order number.
    strZbToMxFields = QStringLiteral("ID,ZBID;RQ,RQ;DJBH,DJBH");
    strZbRequiredFields = QStringLiteral("DJBH;RQ;AGYSMC;YWY");
    // Names aSHSL, the received quantity the lines select computes, as the progress field.
    ProgressField = QStringLiteral("aSHSL");
    HeaderColumns = 4;
    HeaderFields = partnerFields();
    HeaderFields << salesmanField() << editField("JHRQ", "交货日期", zq::masterdata::EditorKind::Date)
                 << editField("JHDD", "交货地点") << editField("BZ", "备    注")
                 << checkField("ZT", "中止执行");
    // The select is built for CGDD lines with CGSH receipts and yields aSHSL and aMSSL, shown
    // read-only below.
    strLinesSelect = orderLinesSelect("CGDD", "CGSH", "aSHSL", "aMSSL", false);
    Columns = itemColumns();
    Columns << readOnlyColumn("aSHSL", "收货数量", 64) << readOnlyColumn("aMSSL", "未收货数量", 64);
}

void TfrmCgdd::aReferExecute()
{
    // Copies lines from the plan tables SC_CGJHZB and SC_CGJH into this CGDD.
    referSourceLines(QStringLiteral("SC_CGJHZB"), QStringLiteral("SC_CGJH"), QStringLiteral("CGDD"));
}

} // namespace zq::documents
