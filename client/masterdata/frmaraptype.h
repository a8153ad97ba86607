#pragma once

#include "client/masterdata/frmcomjbzl.h"
#include "platform/widgets/datagrid.h"

#include <QDialog>

namespace zq::masterdata
{

// The payment methods ("收付款方式资料") with their default accounts; edited in TfrmSfkfsEdit.
class TfrmArapType : public TfrmComJbzl
{
public:
    TfrmArapType();
    void FormCreate() override;
};

} // namespace zq::masterdata
