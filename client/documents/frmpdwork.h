#pragma once

#include "client/documents/frmstockwork.h"

namespace zq::documents
{

// The register of stock counts or stock adjustments ("KCPD", "KCTZ"); the count register is
// also where the opening stock is entered.
class TFrmPdWork : public TfrmStockWork
{
public:
    void FormCreate() override;
};

} // namespace zq::documents
