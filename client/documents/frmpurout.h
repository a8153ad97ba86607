#pragma once

#include "client/documents/frmpurchasedj.h"

namespace zq::documents
{

// "采购退货单": goods sent back to a supplier from a warehouse; lines may be taken over from
// audited purchase receipts not yet fully returned ("选择单据").
class TfrmPurOut : public TfrmPurchaseDj
{
    Q_OBJECT
public:
    explicit TfrmPurOut(QWidget *parent = nullptr);

    void aReferExecute() override;
};

} // namespace zq::documents
