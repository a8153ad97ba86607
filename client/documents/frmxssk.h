#pragma once

#include "client/documents/frmarapdj.h"

namespace zq::documents
{

// "销售收款单": money received from a customer, settling the customer's audited sales out
// documents and returns chosen with "选择单据"; "客户资料" shows the customer's card.
class TfrmXssk : public TfrmArapDj
{
    Q_OBJECT
public:
    explicit TfrmXssk(QWidget *parent = nullptr);

    // "客户资料(&K)": the card of the receipt's customer.
    void aCustomerInfoExecute();
};

} // namespace zq::documents
