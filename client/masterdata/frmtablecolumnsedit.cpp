/*
 * Edits the stored column layout of one grid as rows of the TableColumns dataset. CreateControls
 * hides the table-name editor and adds a layout grid and a restore button. FormShow narrows the
 * dataset to FTableName and, when nothing is stored, seeds one row per column of FGrid. OK saves
 * and accepts, restore deletes the stored rows, and FormClose clears the dataset's query.
 * FTableName, and FGrid for seeding, must be set before the form is shown.
 */
#include "client/masterdata/frmtablecolumnsedit.h"

#include "client/data/data.h"
#include "client/masterdata/comeditview.h"
#include "client/masterdata/tablecolumnlayout.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messageservice.h"

#include <QDialog>
#include <QGridLayout>

namespace zq::masterdata
{

using zq::dataset::ClientDataSet;
using zq::widgets::messages;

TfrmTableColumnsEdit::TfrmTableColumnsEdit()
{
    DesignCaption = QStringLiteral("格式");
    ShowNavigation = false;
    // The single declared field is hidden in CreateControls; the layout itself is edited in the
    // grid.
    Fields = {EditField{QStringLiteral("TableName"), QStringLiteral("表名"), EditorKind::Line, 0, true}};
}

void TfrmTableColumnsEdit::CreateControls(ComEditView &view)
{
    if (QWidget *id = control(QStringLiteral("TableName")))
        id->setVisible(false);
    for (QWidget *w : view.page(0)->findChildren<QWidget *>(QStringLiteral("lblTableName")))
        w->setVisible(false);
    // Appending on the last row and title sorting are off, so navigation adds no rows and the list
    // keeps the query's ID order.
    m_gridPX = new zq::widgets::DataGrid(view.page(0));
    m_gridPX->setObjectName(QStringLiteral("GridPX"));
    m_gridPX->setAppendOnLastRow(false);
    m_gridPX->setTitleSort(false);
    zq::widgets::GridColumn name, width, shown;
    name.fieldName = QStringLiteral("ColumnName");
    name.title = QStringLiteral("列名");
    name.width = 180;
    // Column names come from the grid being laid out and are not editable here.
    name.readOnly = true;
    width.fieldName = QStringLiteral("Width");
    width.title = QStringLiteral("宽度");
    width.width = 70;
    shown.fieldName = QStringLiteral("IsShow");
    shown.title = QStringLiteral("显示");
    shown.width = 60;
    m_gridPX->setColumns({name, width, shown});
    m_gridPX->setMinimumSize(360, 320);
    // Placed in a new row below the existing editors, spanning four columns; a page without a grid
    // layout gets no placement.
    if (auto *grid = qobject_cast<QGridLayout *>(view.page(0)->layout()))
        grid->addWidget(m_gridPX, grid->rowCount(), 0, 1, 4);
    view.addSideButton(QStringLiteral("btnRestore"), QStringLiteral("恢复(&A)"),
                       [this] { btnRestoreClick(); });
}

void TfrmTableColumnsEdit::FormShow()
{
    // Without a dataset from the caller the session's shared TableColumns dataset is used, which
    // is why FormClose resets it.
    if (!FDataSet)
        FDataSet = &zq::session::TData::instance()->ds(QStringLiteral("TableColumns"));
    FEditMode = QStringLiteral("M");
    ClientDataSet &ds = *FDataSet;
    ds.close();
    ds.setCommandText(QStringLiteral("select * from TableColumns where TableName = ? order by ID"));
    ds.setParams({FTableName});
    if (m_gridPX)
        m_gridPX->setDataSet(FDataSet);
    TfrmComEdit::FormShow();
    // Seeding happens only when the base FormShow found no stored rows and a grid was given.
    if (ds.isEmpty() && FGrid) {
        // No layout stored yet: start from the grid as it stands.
        for (int i = 0; i < FGrid->columnCount(); ++i) {
            ds.append();
            ds.fieldByName(QStringLiteral("TableName")).setAsString(FTableName);
            ds.fieldByName(QStringLiteral("ColumnName")).setAsString(columnCaption(*FGrid, i));
            // A hidden column takes the width from its column definition rather than the view's
            // column width.
            ds.fieldByName(QStringLiteral("Width"))
                .setAsInteger(FGrid->isColumnHidden(i) ? FGrid->columnAt(i).width : FGrid->columnWidth(i));
            // Every seeded column starts shown, even one hidden in the grid.
            ds.fieldByName(QStringLiteral("IsShow")).setAsBoolean(true);
            ds.post();
        }
        ds.first();
    }
}

void TfrmTableColumnsEdit::btnOk_NewClick()
{
    // The message tells the user the layout takes effect only once the document is reopened.
    SaveChanges();
    FSaved = true;
    messages().information(QStringLiteral("格式设置成功，请关闭单据重新打开！"),
                           QStringLiteral("格式设置成功"), view());
    if (view())
        view()->accept();
}

void TfrmTableColumnsEdit::FormClose()
{
    // The base close runs first; the dataset is reset only while it still carries this form's
    // filter, so one already reset is left alone.
    TfrmComEdit::FormClose();
    // The shared dataset goes back to its whole table for the next user.
    if (FDataSet && FDataSet->commandText().contains(QStringLiteral("where TableName"))) {
        // The layout grid is detached before the dataset closes, so it does not point at a closed
        // dataset.
        if (m_gridPX)
            m_gridPX->setDataSet(nullptr);
        FDataSet->close();
        FDataSet->setCommandText({});
        FDataSet->setParams({});
    }
}

bool TfrmTableColumnsEdit::FormKeyDown(int, Qt::KeyboardModifiers modifiers)
{
    // Reports the key as handled only when the modifier is exactly Ctrl.
    return modifiers == Qt::ControlModifier; // no row walking here
}

void TfrmTableColumnsEdit::btnRestoreClick()
{
    if (messages().question(QStringLiteral("确定要恢复到默认的格式吗？"), QStringLiteral("恢复")) !=
        QMessageBox::Yes)
        return;
    ClientDataSet &ds = *FDataSet;
    // A pending edit and unapplied changes are dropped first, so only the deletions below are
    // applied.
    if (ds.isEditing())
        ds.cancel();
    ds.cancelUpdates();
    // Controls are disabled so the grid does not redraw per row; the loop removes the current row
    // until none are left.
    ds.disableControls();
    ds.first();
    while (!ds.isEmpty())
        ds.remove();
    ds.enableControls();
    // A positive applyUpdates(0) result is treated as failure: the pending deletions are discarded
    // and the action aborts silently, skipping the message.
    if (ds.changeCount() > 0 && ds.applyUpdates(0) > 0) {
        ds.cancelUpdates();
        zq::dataset::abortSilently();
    }
    messages().information(QStringLiteral("已恢复到默认格式，请关闭单据重新打开！"),
                           QStringLiteral("格式恢复成功"), view());
    // Rejecting skips OK's save; with no rows stored, the next FormShow seeds from the grid again.
    if (view())
        view()->reject();
}

} // namespace zq::masterdata
