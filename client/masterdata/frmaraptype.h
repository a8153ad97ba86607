#pragma once

#include "client/masterdata/frmcomjbzl.h"

namespace zq::masterdata
{

// The payment methods "收付款方式资料" with their default accounts.
class TfrmArapType : public TfrmComJbzl
{
public:
    void FormCreate() override;
};

} // namespace zq::masterdata
