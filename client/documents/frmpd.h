#pragma once

#include "client/documents/frmstockdj.h"

namespace zq::documents
{

// The stock count ("盘点单", KCPD) and the stock adjustment ("库存调整单", KCTZ) on one number
// sequence, the kind kept in the master's CZY. A count line records the book quantity F1 of its
// item in the document's warehouse on the document's date and posts the counted quantity less
// it; an adjustment line posts its signed quantity as entered. The opening stock is entered
// as a count.
class TFrmpd : public TfrmStockDj
{
    Q_OBJECT
public:
    explicit TFrmpd(const QString &kind = {}, QWidget *parent = nullptr);

    // A stock count (as opposed to an adjustment).
    bool isCount() const;

    void ItemTaken(zq::dataset::ClientDataSet &line) override;
    void sZbDataChange(zq::dataset::Field *field) override;

    // The book quantity of an item in the document's warehouse on the document's date.
    double bookQuantity(qint64 itemId) const;
    // Every line takes the book quantity again (the warehouse or the date changed).
    void refreshBookQuantities();
};

} // namespace zq::documents
