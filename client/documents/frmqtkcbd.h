#pragma once

#include "client/documents/frmstockdj.h"

namespace zq::documents
{

// "其它库存变动": stock changed for a user-defined reason. The change type says whether the
// document adds stock (入库类, CRLX 2) or removes it (出库类, CRLX 1); the lines carry the
// direction and a returned quantity kept for tracking. Opened from reports and ledgers.
class TfrmQtkcbd : public TfrmStockDj
{
    Q_OBJECT
public:
    explicit TfrmQtkcbd(QWidget *parent = nullptr);

    static QString directionText(bool addsStock); // "入库类(增加库存)" / "出库类(减少库存)"

    void sZbDataChange(zq::dataset::Field *field) override;
    // CRLX, aCRLX and aTH from the change type QTKCBDLXID.
    void takeChangeType();
};

} // namespace zq::documents
