#pragma once

#include "client/masterdata/frmcomjbzl.h"

namespace zq::masterdata
{

// The cash and bank accounts "帐户资料", ordered by name.
class TfrmArapZh : public TfrmComJbzl
{
public:
    void FormCreate() override;
};

} // namespace zq::masterdata
