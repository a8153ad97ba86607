#include "client/reports/reportwindows.h"

#include "client/data/windowregistry.h"

namespace zq::reports
{

void registerReportWindows()
{
}

} // namespace zq::reports
