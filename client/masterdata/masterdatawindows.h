#pragma once

namespace zq::masterdata
{

// Registers every window class of the master data with the window registry, so the menu and
// the navigator open them by name.
void registerMasterDataWindows();

} // namespace zq::masterdata
