#pragma once

#include "client/documents/frmpurchasedj.h"

namespace zq::documents
{

// "采购订单": goods ordered from a supplier. Never posted; its lines show how much has been
// received against them, and the window marks an order stopped ("中止执行") or fully
// received ("执行完毕").
class TfrmCgdd : public TfrmPurchaseDj
{
    Q_OBJECT
public:
    explicit TfrmCgdd(QWidget *parent = nullptr);

    void aReferExecute() override;
};

} // namespace zq::documents
