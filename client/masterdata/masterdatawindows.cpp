#include "client/masterdata/masterdatawindows.h"

#include "client/data/windowregistry.h"

namespace zq::masterdata
{

void registerMasterDataWindows()
{
    // One line per window class: RegisterWindowClass(name, factory).
}

} // namespace zq::masterdata
