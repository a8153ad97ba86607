#pragma once

#include "client/documents/frmstockwork.h"

namespace zq::documents
{

// The register of material issues, one kind at a time ("ll", "ls", "lw").
class TfrmStockLlWork : public TfrmStockWork
{
public:
    void FormCreate() override;
};

} // namespace zq::documents
