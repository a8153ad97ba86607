#pragma once

#include "client/documents/frmstockdj.h"

namespace zq::documents
{

// Material issue in three kinds on one number sequence: "领料单" (ll), "生产领料单" (ls) and
// "委托加工领料" (lw). The kind is kept in the master's CZY; the lines take the item's weighted
// price and the master amount follows every line change at once.
class TfrmStockLl : public TfrmStockDj
{
    Q_OBJECT
public:
    explicit TfrmStockLl(const QString &kind = {}, QWidget *parent = nullptr);
};

} // namespace zq::documents
