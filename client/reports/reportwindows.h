#pragma once

namespace zq::reports
{

// Registers every report and ledger window class with the window registry, so the menu and the
// navigator can open them.
void registerReportWindows();

} // namespace zq::reports
