#pragma once

#include "client/masterdata/frmcomjbzl.h"

namespace zq::masterdata
{

// The warehouses "仓库资料", as far as the user's departments reach.
class TfrmStockCode : public TfrmComJbzl
{
public:
    void FormCreate() override;
};

} // namespace zq::masterdata
