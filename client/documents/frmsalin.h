#pragma once

#include "client/documents/frmsalesdj.h"

namespace zq::documents
{

// "销售退货单": goods taken back from a customer into a warehouse; lines may be taken over from
// audited sales out documents not yet fully returned ("选择单据").
class TfrmSalIn : public TfrmSalesDj
{
    Q_OBJECT
public:
    explicit TfrmSalIn(QWidget *parent = nullptr);

    void aReferExecute() override;
};

} // namespace zq::documents
