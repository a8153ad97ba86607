#pragma once

#include "client/masterdata/treemodelpart.h"

namespace zq::masterdata
{

// "选项基本资料": the option lists (Pub_Project) as a tree window of groups, categories and
// options. Options are added under a category only; no two nodes share a name.
class TPub_ProjectFrm : public TreeModelPart
{
public:
    TPub_ProjectFrm();
    static TreeModelSettings windowSettings();

protected:
    void canInsert() override;
    void afterInsert(zq::dataset::ClientDataSet &ds) override;
    void checkRecord(zq::dataset::ClientDataSet &ds) override;
};

} // namespace zq::masterdata
