/*
 * Adds a view action and document-window opening to the dated register. The constructor registers
 * aView, FormCreate fills WindowClass from the kind when it is empty before the base setup, and
 * LoadEditForm hands WindowClass, FKind, the mode and the parent view to ShowDocumentWindow, then
 * refreshes the actions.
 */
#include "client/documents/frmcomdczb.h"

#include "client/documents/documentwindowfactory.h"
#include "platform/dataset/clientdataset.h"
#include "schema/documentkinds.h"

namespace zq::documents
{

TfrmComDczb::TfrmComDczb()
{
    Actions.insert(QStringLiteral("aView"), zq::masterdata::ListAction{});
    NewHint = QStringLiteral("A");
    // A register is nearly as large as the main window's work area.
    HeightDivisor = 8;
    WidthDivisor = 8;
}

void TfrmComDczb::FormCreate()
{
    if (Kind && WindowClass.isEmpty())
        WindowClass = Kind->windowClass;
    TfrmComDcrq::FormCreate();
}

void TfrmComDczb::SetButton()
{
    const bool hasRows = dataSet() && dataSet()->isActive() && !dataSet()->isEmpty();
    zq::masterdata::ListAction &view = Actions[QStringLiteral("aView")];
    // aView is enabled only when the list has rows and its tag is not 1.
    view.enabled = view.tag != 1 && hasRows;
    TfrmComDcrq::SetButton();
}

void TfrmComDczb::LoadEditForm(const QString &mode)
{
    DocumentWindowRequest request;
    request.windowClass = WindowClass;
    request.kind = FKind;
    request.openMode = mode;
    request.parent = view();
    ShowDocumentWindow(request);
    SetButton();
}

void TfrmComDczb::aViewExecute()
{
    if (isEnabled(QStringLiteral("aView")))
        LoadEditForm(QStringLiteral("V"));
}

QString TfrmComDczb::enterAction() const
{
    // Grid Enter follows aModify's enabled state at the moment of asking.
    return isEnabled(QStringLiteral("aModify")) ? QStringLiteral("aModify") : QStringLiteral("aView");
}

} // namespace zq::documents
