#include "client/documents/frmstockll.h"

#include "client/masterdata/editfields.h"

namespace zq::documents
{

TfrmStockLl::TfrmStockLl(const QString &kind, QWidget *parent)
    : TfrmStockDj(QStringLiteral("LL"), kind, "frmStockLl", parent)
{
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
    strZbRequiredFields = QStringLiteral("DJBH; RQ; CKID;JSR");
    KindField = QStringLiteral("CZY");
    PriceField = QStringLiteral("JQJ");
    RunningTotal = true;
    HeaderFields = {handlerField("领用人"), warehouseField("CKID", "领用仓"),
                    zq::masterdata::editField("BZ", "备注")};
    Columns = itemColumns();
}

} // namespace zq::documents
