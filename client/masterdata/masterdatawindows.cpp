#include "client/masterdata/masterdatawindows.h"

#include "client/data/windowregistry.h"
#include "client/masterdata/departfrm.h"
#include "client/masterdata/itemtypefrm.h"
#include "client/masterdata/pub_projectfrm.h"
#include "client/masterdata/treemodelfrm.h"

namespace zq::masterdata
{

namespace
{

template <class Part> zq::session::WindowFactory treeWindow()
{
    return [](const zq::session::WindowRequest &request) -> QDialog * {
        return new TTreeModelFrm(std::make_unique<Part>(), request.parent);
    };
}

} // namespace

void registerMasterDataWindows()
{
    // One line per window class: RegisterWindowClass(name, factory).
    zq::session::RegisterWindowClass(QStringLiteral("TItemTypeFrm"), treeWindow<TItemTypeFrm>());
    zq::session::RegisterWindowClass(QStringLiteral("TDepartFrm"), treeWindow<TDepartFrm>());
    zq::session::RegisterWindowClass(QStringLiteral("TPub_ProjectFrm"), treeWindow<TPub_ProjectFrm>());
}

} // namespace zq::masterdata
