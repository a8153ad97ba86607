#pragma once

#include "client/masterdata/frmcomjbzl.h"
#include "platform/widgets/datagrid.h"

#include <QDialog>

namespace zq::masterdata
{

// The income and expense categories ("收入支出类别资料"), ordered by code; edited in
// TfrmSrzclbEdit.
class TfrmArapZcLb : public TfrmComJbzl
{
public:
    TfrmArapZcLb();
    void FormCreate() override;
};

} // namespace zq::masterdata
