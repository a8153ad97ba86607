#pragma once

#include "client/documents/frmsalesdj.h"

namespace zq::documents
{

// "销售订单": goods ordered by a customer. Never posted; its lines show how much has been
// delivered against them (aYTSL) and what is still to deliver (aMTSL), the window marks an
// order stopped ("中止执行") or fully delivered ("执行完毕"), and "提货过程" lists the deliveries.
class TfrmXsdd : public TfrmSalesDj
{
    Q_OBJECT
public:
    explicit TfrmXsdd(QWidget *parent = nullptr);
};

} // namespace zq::documents
