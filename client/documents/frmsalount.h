#pragma once

#include "client/documents/frmsalesdj.h"

namespace zq::documents
{

// "销售出库单": goods delivered to a customer from a warehouse. The invoice type sets the lines'
// tax rate; lines may be taken over from audited sales orders ("选择单据"); "收款过程" lists the
// receipts that settled the delivery.
class TfrmSalOunt : public TfrmSalesDj
{
    Q_OBJECT
public:
    explicit TfrmSalOunt(QWidget *parent = nullptr);
};

} // namespace zq::documents
