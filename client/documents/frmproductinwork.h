#pragma once

#include "client/documents/frmstockwork.h"

namespace zq::documents
{

// The register of product receipts, one kind at a time ("CJ", "SJ", "WJ").
class TfrmProductInWork : public TfrmStockWork
{
public:
    void FormCreate() override;
};

} // namespace zq::documents
