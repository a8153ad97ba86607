#pragma once

#include "client/masterdata/frmcomjbzl.h"

namespace zq::masterdata
{

// The suppliers in use "供应商资料"; also the supplier picker of the purchase documents.
class TfrmVendCust : public TfrmComJbzl
{
public:
    void FormCreate() override;
};

} // namespace zq::masterdata
