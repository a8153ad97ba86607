#include "client/documents/frmstockdb.h"

#include "client/masterdata/editfields.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/field.h"
#include "platform/widgets/messageservice.h"

using zq::dataset::ClientDataSet;

namespace zq::documents
{

const QString TfrmStockdb::kSameWarehouse = QStringLiteral("'调出仓'与'调入仓'不能相同, 请重新录入!");

TfrmStockdb::TfrmStockdb(const QString &kind, QWidget *parent)
    : TfrmStockDj(QStringLiteral("CKDB"), kind, "frmStockdb", parent)
{
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; DCCID,DCCID; DRCID,DRCID;DJBH,DJBH");
    strZbRequiredFields = QStringLiteral("DJBH; RQ; DCCID; DRCID;JSR");
    KindField = QStringLiteral("DBTYPE");
    KindValue = QStringLiteral("CKDB");
    DefaultWarehouse = false;
    HeaderFields = {warehouseField("DCCID", "调出仓"), warehouseField("DRCID", "调入仓"),
                    handlerField("经手人"), zq::masterdata::editField("BZ", "备  注")};
    HeaderColumns = 4;
    Columns = itemColumns();
}

void TfrmStockdb::ZbBeforePost(ClientDataSet &ds)
{
    TfrmStockDj::ZbBeforePost(ds);
    if (ds.fieldByName(QStringLiteral("DCCID")).asInteger() ==
        ds.fieldByName(QStringLiteral("DRCID")).asInteger()) {
        zq::widgets::messages().warning(kSameWarehouse, QStringLiteral("录入错误"), view());
        ComDjPart::focusField(QStringLiteral("DCCID"));
        zq::dataset::abortSilently();
    }
}

QList<zq::wire::BatchStep> TfrmStockdb::differentWarehouses() const
{
    zq::wire::BatchStep guard;
    guard.guardText = QStringLiteral("select ID from CKDBZB where ID = ? and DCCID = DRCID");
    guard.params = {zb()->fieldByName(QStringLiteral("ID")).asInteger()};
    guard.guardMessage = kSameWarehouse;
    guard.guardCode = zq::wire::ErrorCode::GuardRefused;
    return {guard};
}

QList<zq::wire::BatchStep> TfrmStockdb::SaveChecks()
{
    return differentWarehouses();
}

QList<zq::wire::BatchStep> TfrmStockdb::AuditChecks(int)
{
    return differentWarehouses();
}

} // namespace zq::documents
