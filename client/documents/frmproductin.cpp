/*
 * Sets up the product receipt window on the stock document base. It sets the master fields copied
 * to the lines, the required header fields including JSR, product-only item picking, and the kind
 * kept in BillType. Taking lines over from production orders is offered for every kind except CJ.
 */
#include "client/documents/frmproductin.h"

#include "client/masterdata/editfields.h"

namespace zq::documents
{

TfrmProductIn::TfrmProductIn(const QString &kind, QWidget *parent)
    : TfrmStockDj(QStringLiteral("CPJC"), kind, "frmProductIn", parent)
{
    using zq::masterdata::editField;
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
    strZbRequiredFields = QStringLiteral("DJBH; RQ; CKID;JSR");
    KindField = QStringLiteral("BillType");
    ItemFilterScope = ItemScope::Product;
    PickMaterial = false;
    PickProduct = true;
    // Only production and outsourced receipts come from production orders.
    ReferVisible = this->kind().kind.compare(QLatin1String("CJ"), Qt::CaseInsensitive) != 0;
    HeaderFields = {editField("PH", "批号"), warehouseField("CKID", "货品仓"), handlerField("经手人"),
                    editField("BZ", "备注")};
    HeaderColumns = 4;
    Columns = itemColumns(false);
}

void TfrmProductIn::aReferExecute()
{
    // If the command is hidden it aborts silently; otherwise it takes lines from the production
    // order tables.
    if (!ReferVisible)
        zq::dataset::abortSilently();
    referSourceLines(QStringLiteral("SC_ProduceOrderZB"), QStringLiteral("SC_ProduceOrder"));
}

} // namespace zq::documents
