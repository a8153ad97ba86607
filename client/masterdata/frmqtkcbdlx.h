#pragma once

#include "client/masterdata/frmcomjbzl.h"

namespace zq::masterdata
{

// The types of other stock changes "其它库存变动类型资料".
class TfrmQtkcbdlx : public TfrmComJbzl
{
public:
    void FormCreate() override;
};

} // namespace zq::masterdata
