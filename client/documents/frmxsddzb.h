#pragma once

#include "client/documents/frmcomdclbzb.h"

namespace zq::documents
{

// The register of sales orders.
class TfrmXsddzb : public TfrmComDclbzb
{
public:
    void FormCreate() override;
};

} // namespace zq::documents
