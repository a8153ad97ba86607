#pragma once

#include "client/masterdata/treemodelpart.h"

namespace zq::masterdata
{

// "部门资料": the departments (BM) as a tree window over the departments the user may see.
// A department that warehouses, employees or user groups name cannot be deleted; its code is
// unique. In picker mode the chosen department's name is the result.
class TDepartFrm : public TreeModelPart
{
public:
    TDepartFrm();
    static TreeModelSettings windowSettings();

protected:
    QString commandText() override;
};

} // namespace zq::masterdata
