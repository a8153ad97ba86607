#pragma once

#include "client/documents/frmcomdclbzb.h"

namespace zq::documents
{

// The register of "费用开支单" documents.
class TfrmArapFykzWork : public TfrmComDclbzb
{
public:
    void FormCreate() override;
};

} // namespace zq::documents
