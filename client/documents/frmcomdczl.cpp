/*
 * Deletes a whole draft document from the register list and derives the list's dataset name from
 * the document kind. aDelExecute checks uFlag on the current row, asks for confirmation, calls
 * deleteDraftDocument with the row's ID, and then removes the row locally with change logging off,
 * so the dataset keeps no pending delete for a record the server already removed.
 */
#include "client/documents/frmcomdczl.h"

#include "client/documents/documentstore.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/messageservice.h"
#include "schema/documentkinds.h"
#include "wire/remoteerror.h"

#include <QMessageBox>

namespace zq::documents
{

using zq::widgets::messages;

namespace
{
const QString kAuditedMessage = QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据");
}

TfrmComDczl::TfrmComDczl()
{
    Actions[QStringLiteral("aDel")].visible = true;
}

void TfrmComDczl::FormCreate()
{
    if (Kind && DataSetName.isEmpty())
        DataSetName = zq::schema::masterDataSet(*Kind);
    TfrmComJbzl::FormCreate();
}

void TfrmComDczl::aDelExecute()
{
    zq::dataset::ClientDataSet *ds = dataSet();
    // There is nothing to delete without an open, non-empty list and a kind.
    if (!ds || !ds->isActive() || ds->isEmpty() || !Kind)
        return;
    // Any uFlag above zero counts as audited and is refused before the question.
    if (ds->fieldByName(QStringLiteral("uFlag")).asInteger() > 0) {
        messages().warning(kAuditedMessage, QStringLiteral("资料删除"), view());
        return;
    }
    if (messages().question(QStringLiteral("确定要删除此项资料吗?"), QStringLiteral("资料删除"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No, view()) != QMessageBox::Yes)
        return;
    const qint64 id = ds->fieldByName(QStringLiteral("ID")).asInteger();
    try {
        deleteDraftDocument(*Kind, id);
    } catch (const zq::wire::RemoteError &e) {
        // Only the guard's refusal is handled here; any other remote error goes on to the caller.
        if (e.code() != zq::wire::ErrorCode::GuardRefused)
            throw;
        // Audited by someone else since the list was read: show the row as it is now.
        messages().warning(e.message(), QStringLiteral("资料删除"), view());
        ds->refresh();
        SetButton();
        zq::dataset::abortSilently();
    }
    // The server removed it; the list forgets the row without sending anything.
    ds->checkBrowseMode();
    const bool logged = ds->logChanges();
    // Logging is off only around remove and is then restored to its previous value.
    ds->setLogChanges(false);
    ds->remove();
    ds->setLogChanges(logged);
    SetButton();
}

} // namespace zq::documents
