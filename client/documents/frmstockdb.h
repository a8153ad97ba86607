#pragma once

#include "client/documents/frmstockdj.h"

namespace zq::documents
{

// "仓库调拨单": stock moved from an issuing warehouse (DCCID) into a receiving one (DRCID); each
// line posts into the one and out of the other. Both warehouses the same would post nothing
// real: refused when the master is posted, and again by the save and audit batches, which look
// at what is stored at commit (another user may have changed the other warehouse meanwhile).
class TfrmStockdb : public TfrmStockDj
{
    Q_OBJECT
public:
    explicit TfrmStockdb(const QString &kind = {}, QWidget *parent = nullptr);

    static const QString kSameWarehouse; // "'调出仓'与'调入仓'不能相同, 请重新录入!"

    void ZbBeforePost(zq::dataset::ClientDataSet &ds) override;
    QList<zq::wire::BatchStep> SaveChecks() override;
    QList<zq::wire::BatchStep> AuditChecks(int newFlag) override;

private:
    QList<zq::wire::BatchStep> differentWarehouses() const;
};

} // namespace zq::documents
