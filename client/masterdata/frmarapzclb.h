#pragma once

#include "client/masterdata/frmcomjbzl.h"

namespace zq::masterdata
{

// The income and expense categories "收入支出类别资料", ordered by code.
class TfrmArapZcLb : public TfrmComJbzl
{
public:
    void FormCreate() override;
};

} // namespace zq::masterdata
