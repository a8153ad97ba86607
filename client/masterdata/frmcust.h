#pragma once

#include "client/masterdata/frmcomjbzl.h"

namespace zq::masterdata
{

// The customers in use "客户资料"; also the customer picker of the sales documents.
class TfrmCust : public TfrmComJbzl
{
public:
    void FormCreate() override;
};

} // namespace zq::masterdata
