#include "client/documents/frmstocktl.h"

#include "client/masterdata/editfields.h"

namespace zq::documents
{

TfrmStockTl::TfrmStockTl(QWidget *parent) : TfrmStockDj(QStringLiteral("TL"), {}, "frmStockTl", parent)
{
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
    strZbRequiredFields = QStringLiteral("DJBH; RQ; CKID;JSR");
    PriceField = QStringLiteral("JQJ");
    RunningTotal = true;
    EmployeeByNumber = true;
    ReferVisible = true;
    HeaderFields = {handlerField("退料人"), warehouseField("CKID", "退料仓"),
                    zq::masterdata::editField("BZ", "备注")};
    Columns = itemColumns();
}

void TfrmStockTl::aReferExecute()
{
    referSourceLines(QStringLiteral("LLZB"), QStringLiteral("LL"));
}

} // namespace zq::documents
