#pragma once

#include "client/documents/frmcomdclbzb.h"

namespace zq::documents
{

// The register of the payments to suppliers.
class TfrmArapPurWork : public TfrmComDclbzb
{
public:
    void FormCreate() override;
};

} // namespace zq::documents
