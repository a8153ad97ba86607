#pragma once

#include "client/documents/frmcomdclbzb.h"

namespace zq::documents
{

// The register of the receipts from customers.
class TfrmArapSalWork : public TfrmComDclbzb
{
public:
    void FormCreate() override;
};

} // namespace zq::documents
