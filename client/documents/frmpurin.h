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

    // Tax rate of an invoice type: "收据" 0, "普通发票" 3, "增值税发票" 17.
    static double taxRateOf(int invoiceType);
    static const QStringList &invoiceTypes();

    void ZbOnNewRecord(zq::dataset::ClientDataSet &ds) override;
    void MxOnNewRecord(zq::dataset::ClientDataSet &ds) override;
    void sZbDataChange(zq::dataset::Field *field) override;
    void aReferExecute() override;
    // Lines taken over from an order also name it by its ID (DDID).
    void MxBeforeApplyUpdates() override;
    // "付款过程(&H)": the payments of this receipt in a small read-only list.
    void aPayHistoryExecute();
};

} // namespace zq::documents
