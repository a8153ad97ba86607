#pragma once

#include "client/documents/frmstockdj.h"

namespace zq::documents
{

// "退料单": material given back into a warehouse. Lines may be taken over from audited material
// issues ("选择单据"); a typed employee number in "退料人" becomes the employee's name.
class TfrmStockTl : public TfrmStockDj
{
    Q_OBJECT
public:
    explicit TfrmStockTl(QWidget *parent = nullptr);

    void aReferExecute() override;
};

} // namespace zq::documents
