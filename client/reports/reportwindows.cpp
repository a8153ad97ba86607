/*
 * Registers one window class per report entry with the window registry. Each factory builds the
 * report's part and wraps it in a new RptModalView, which takes ownership of it.
 */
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
        const QString className = entry.settings.className;
        zq::session::RegisterWindowClass(
            className, [menuName, className](const zq::session::WindowRequest &request) -> QDialog * {
                // A class several menu entries open (with their titles) serves the one that asked.
                const ReportEntry *asked = findReport(request.menuName);
                // When the requested menu name belongs to an entry of this class, that entry is
                // built. Otherwise the factory builds the entry it was made for. In both cases
                // request.mode is passed as the title.
                const bool ours = asked && asked->settings.className == className;
                return new RptModalView(createReport(ours ? request.menuName : menuName, request.mode),
                                        request.parent);
            });
    }
}

} // namespace zq::reports
