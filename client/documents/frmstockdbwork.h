#pragma once

#include "client/documents/frmstockwork.h"

namespace zq::documents
{

// The register of transfers between warehouses.
class TfrmStockdbWork : public TfrmStockWork
{
public:
    void FormCreate() override;
};

} // namespace zq::documents
