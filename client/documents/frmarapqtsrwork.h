#pragma once

#include "client/documents/frmcomdclbzb.h"

namespace zq::documents
{

// The register of "其它收入单" documents.
class TfrmArapQtsrWork : public TfrmComDclbzb
{
public:
    void FormCreate() override;
};

} // namespace zq::documents
