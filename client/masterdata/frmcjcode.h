#pragma once

#include "client/masterdata/frmcomjbzl.h"

namespace zq::masterdata
{

// The workshops "车间资料".
class TfrmCjCode : public TfrmComJbzl
{
public:
    void FormCreate() override;
};

} // namespace zq::masterdata
