#pragma once

namespace zq::admin
{

// Registers every window class of the administration (users, groups and rights, passwords,
// account sets, system settings) with the window registry.
void registerAdminWindows();

} // namespace zq::admin
