#pragma once

#include "client/documents/frmpurchasedj.h"

namespace zq::documents
{

// "采购入库单": goods received from a supplier into a warehouse. The invoice type sets the
// lines' tax rate; lines may be taken over from audited purchase orders ("选择单据"); "付款过程"
// lists the payments that settled the receipt.
class TfrmPurIn : public TfrmPurchaseDj
{
    Q_OBJECT
public:
    explicit TfrmPurIn(QWidget *parent = nullptr);

    void ZbOnNewRecord(zq::dataset::ClientDataSet &ds) override;
};

} // namespace zq::documents
