#pragma once

#include "client/documents/frmcomdclbzb.h"

namespace zq::documents
{

// The register of sales returns.
class TfrmSalInWork : public TfrmComDclbzb
{
public:
    void FormCreate() override;
};

} // namespace zq::documents
