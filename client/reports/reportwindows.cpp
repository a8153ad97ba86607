#include "client/reports/reportwindows.h"

#include "client/data/windowregistry.h"
#include "client/reports/reportregistry.h"
#include "client/reports/rptmodalview.h"

namespace zq::reports
{

void registerReportWindows()
{
    for (const ReportEntry &entry : reportEntries()) {
        const QString menuName = entry.settings.menuName;
        zq::session::RegisterWindowClass(
            entry.settings.className, [menuName](const zq::session::WindowRequest &request) -> QDialog * {
                return new RptModalView(createReport(menuName, request.mode), request.parent);
            });
    }
}

} // namespace zq::reports
