#pragma once

#include "client/documents/frmstockwork.h"

namespace zq::documents
{

// The register of material returns.
class TfrmStockTlWork : public TfrmStockWork
{
public:
    void FormCreate() override;
};

} // namespace zq::documents
