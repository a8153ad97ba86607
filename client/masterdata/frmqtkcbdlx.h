#pragma once

#include "client/masterdata/frmcomjbzl.h"
#include "platform/widgets/datagrid.h"

#include <QDialog>

namespace zq::masterdata
{

// The types of other stock changes ("其它库存变动类型资料"); edited in TfrmQtkcbdlxEdit.
class TfrmQtkcbdlx : public TfrmComJbzl
{
public:
    TfrmQtkcbdlx();
    void FormCreate() override;
};

} // namespace zq::masterdata
