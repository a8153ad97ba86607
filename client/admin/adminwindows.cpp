#include "client/admin/adminwindows.h"

#include "client/data/windowregistry.h"

namespace zq::admin
{

void registerAdminWindows() {}

} // namespace zq::admin
