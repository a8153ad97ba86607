#pragma once

#include "client/masterdata/frmcomjbzl.h"

namespace zq::masterdata
{

// The sales areas "地区资料".
class TfrmArea : public TfrmComJbzl
{
public:
    void FormCreate() override;
};

} // namespace zq::masterdata
