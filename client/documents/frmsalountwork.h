#pragma once

#include "client/documents/frmcomdclbzb.h"

namespace zq::documents
{

// The register of sales out documents.
class TfrmSalOuntWork : public TfrmComDclbzb
{
public:
    void FormCreate() override;
};

} // namespace zq::documents
