#pragma once

#include "client/masterdata/frmcomjbzl.h"
#include "platform/widgets/datagrid.h"

#include <QDialog>

namespace zq::masterdata
{

// The cash and bank accounts ("帐户资料"), ordered by name; edited in TfrmZhEdit.
class TfrmArapZh : public TfrmComJbzl
{
public:
    TfrmArapZh();
    void FormCreate() override;
};

} // namespace zq::masterdata
