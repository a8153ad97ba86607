/*
 * Registers factories under window class names. Each factory builds a new dialog whose parent is
 * the request's parent.
 */
#include "client/session/mainwindow/windowfactory.h"

#include "client/admin/adminwindows.h"
#include "client/documents/documentwindows.h"
#include "client/masterdata/masterdatawindows.h"
#include "client/reports/reportwindows.h"
#include "client/session/calendar/calendarexfrm.h"
#include "client/session/startup/frmstart.h"

#include <QDialog>

namespace zq::session
{

void registerSessionWindows()
{
    // The about window: the start picture, closed by a click.
    RegisterWindowClass(QStringLiteral("TfrmStart"), [](const WindowRequest &request) -> QDialog * {
        // Unlike the start-up picture, which ClientStartup shows without this setting, the about
        // window closes on a click.
        auto *start = new TfrmStart(request.parent);
        start->setCloseOnClick(true);
        return start;
    });
    RegisterWindowClass(QStringLiteral("TCalendarExFrm"), [](const WindowRequest &request) -> QDialog * {
        return new TCalendarExFrm(request.parent);
    });
}

void registerAllWindows()
{
    // The session's own two windows are registered first, then those of the other window
    // libraries.
    registerSessionWindows();
    zq::masterdata::registerMasterDataWindows();
    zq::documents::registerDocumentWindows();
    zq::admin::registerAdminWindows();
    zq::reports::registerReportWindows();
}

} // namespace zq::session
