#pragma once

#include "client/documents/frmstockdj.h"

namespace zq::documents
{

// Products received into a warehouse in three kinds on one number sequence: "产品进仓" (CJ),
// "生产入仓" (SJ) and "委托加工入仓" (WJ), the kind kept in the master's BillType. The
// production kinds take their lines over from audited production orders ("选择单据").
class TfrmProductIn : public TfrmStockDj
{
    Q_OBJECT
public:
    explicit TfrmProductIn(const QString &kind = {}, QWidget *parent = nullptr);

    void aReferExecute() override;
};

} // namespace zq::documents
