#pragma once

#include "client/masterdata/treemodelpart.h"

namespace zq::masterdata
{

// "货品类别": the item categories (Pub_ItemType) as a tree window. A category that items use
// cannot be deleted; its code is unique.
class TItemTypeFrm : public TreeModelPart
{
public:
    TItemTypeFrm();
    static TreeModelSettings windowSettings();
};

} // namespace zq::masterdata
