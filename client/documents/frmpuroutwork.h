#pragma once

#include "client/documents/frmcomdclbzb.h"

namespace zq::documents
{

// The register of purchase returns.
class TfrmPurOutWork : public TfrmComDclbzb
{
public:
    void FormCreate() override;
};

} // namespace zq::documents
