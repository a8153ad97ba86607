/*
 * The list window of a code table, without its display: the constructor registers the standard
 * commands, FormShow binds the shared dataset named by DataSetName, installs the list's handlers
 * and opens it, and FormClose undoes all of that. SetButton recomputes which commands are enabled
 * from whether the dataset has rows, then tells the view through onStateChanged. Editing goes
 * through LoadEditForm, which runs a dialog made by EditDialog on the same dataset, and deleting
 * sends the removal with its reference guard as one server batch. attachView must come before
 * FormShow so messages and the grid have their parents.
 */
#include "client/masterdata/frmcomjbzl.h"

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/global.h"
#include "client/data/systemfunctionright.h"
#include "client/data/texthelpers.h"
#include "client/masterdata/comeditview.h"
#include "client/masterdata/frmfindpublic.h"
#include "client/masterdata/kingfilterdialog.h"
#include "client/masterdata/pooledquery.h"
#include "platform/dataset/clientdataset.h"
#include "platform/remote/remoteconnection.h"
#include "platform/widgets/cursorguard.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridexport.h"
#include "platform/widgets/gridprinter.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/reconciledialog.h"
#include "platform/widgets/stdbtree.h"
#include "wire/remoteerror.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QStringConverter>
#include <QTextStream>
#include <QTreeWidgetItem>

namespace zq::masterdata
{

using zq::dataset::ClientDataSet;
using zq::dataset::Field;
using zq::widgets::messages;

namespace
{

// Every one of these gets an entry in Actions; isEnabled and isVisible answer false for any name
// not among them or added later.
const char *const kActionNames[] = {"aModify", "aNew", "aDel",   "aTotal", "aRefresh",
                                    "aSearch", "aAll", "aPrint", "aExit"};

// A display format wins; otherwise integer fields drop any fraction through the qint64 cast, and
// floating fields keep 15 significant digits, so a sum of 0.1 + 0.2 shows as "0.3" rather than its
// binary tail.
QString plainSum(const Field &f, double sum)
{
    if (!f.displayFormat().isEmpty())
        return zq::dataset::formatFloat(f.displayFormat(), sum);
    if (!f.isFloating())
        return QString::number(qint64(sum));
    return QString::number(sum, 'g', 15);
}

// One value of the SQL-text export.
QString sqlLiteral(const Field &f)
{
    // A null value becomes Null; a blob is always written as null, even when it holds data.
    if (f.isNull())
        return QStringLiteral("Null");
    if (f.isBlob())
        return QStringLiteral("null");
    // Text and date values are trimmed and quoted; numbers and other kinds go in unquoted as their
    // string form.
    if (f.isTextual() || f.isDateLike())
        return zq::session::QuotedStr(f.asString().trimmed());
    return f.asString();
}

} // namespace

TfrmComJbzl::TfrmComJbzl()
{
    // Default entries are visible, enabled and untagged, so later Actions[...] lookups find an
    // existing entry.
    for (const char *name : kActionNames)
        Actions.insert(QLatin1String(name), ListAction{});
    // Shown only where a list asks for them.
    Actions[QStringLiteral("aDel")].visible = false;
    Actions[QStringLiteral("aTotal")].visible = false;
    Actions[QStringLiteral("aRefresh")].visible = false;
    // The default chooser is a save dialog; an empty return means the user cancelled.
    chooseTextFile = [](QWidget *parent, const QString &suggested) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("导出为SQL文本"), suggested,
                                            QStringLiteral("文本文件(*.txt)"));
    };
}

TfrmComJbzl::~TfrmComJbzl()
{
    // A window destroyed without closing still gives the shared dataset back; m_closed keeps the
    // destructor from repeating a close the view already made.
    if (!m_closed)
        FormClose();
}

void TfrmComJbzl::attachView(QDialog *view, zq::widgets::DataGrid *grid, zq::widgets::TstDBTree *tree)
{
    m_view = view;
    m_grid = grid;
    m_tree = tree;
}

zq::widgets::TstDBTree *TfrmComJbzl::tree() const
{
    // The tree is held as a QWidget pointer, so this is null once the tree widget is gone.
    return static_cast<zq::widgets::TstDBTree *>(m_tree.data());
}

void TfrmComJbzl::stateChanged()
{
    if (onStateChanged)
        onStateChanged();
}

bool TfrmComJbzl::isMasterList() const
{
    return Caption.contains(QStringLiteral("资料")) || Caption.contains(QStringLiteral("选择"));
}

bool TfrmComJbzl::isEnabled(const QString &name) const
{
    const auto it = Actions.constFind(name);
    // A tag of 1 keeps a command disabled whatever SetButton decided.
    return it != Actions.cend() && it->enabled && it->tag != 1;
}

bool TfrmComJbzl::isVisible(const QString &name) const
{
    const auto it = Actions.constFind(name);
    return it != Actions.cend() && it->visible;
}

void TfrmComJbzl::FormClose()
{
    // Set first so the destructor does not close again.
    m_closed = true;
    QObject::disconnect(m_dataChange);
    m_scope.reset();
    // The grid and tree are detached before the datasets close under them.
    if (m_grid)
        m_grid->setDataSet(nullptr);
    if (tree())
        tree()->setDataSet(nullptr);
    if (UseTree && FTreeDataSet && FTreeDataSet->isActive())
        FTreeDataSet->close();
    if (m_dataSet && m_dataSet->isActive()) {
        // A pending edit is cancelled, not posted.
        if (m_dataSet->isEditing())
            m_dataSet->cancel();
        m_dataSet->close();
    }
    // The dataset is shared, and OpenDataSet may have replaced its query with CommandText; the
    // text and parameters saved by FormShow are put back once, and not at all when FormShow
    // stopped before saving them.
    if (m_dataSet && m_textSaved) {
        m_dataSet->setCommandText(m_savedCommandText);
        m_dataSet->setParams(m_savedParams);
        m_textSaved = false;
    }
}

void TfrmComJbzl::SetTreeParam()
{
    zq::session::TData *data = zq::session::TData::instance();
    // Without a tree provider or a session the tree is left alone and UseTree keeps its value.
    if (TreeProvider.isEmpty() || !data)
        return;
    UseTree = true;
    // The tree dataset is created once and reused; each call closes and reopens it so the tree's
    // rows are read again.
    if (!m_treeData) {
        m_treeData = std::make_unique<ClientDataSet>(QStringLiteral("cdsTree"));
        m_treeData->setConnection(&data->cn());
        m_treeData->setProviderName(TreeProvider);
        m_treeData->setPacketRecords(-1);
        m_treeData->setReadOnly(true);
    }
    m_treeData->close();
    // An empty TreeCommandText keeps the text the dataset already has: the provider's query the
    // first time.
    if (!TreeCommandText.isEmpty())
        m_treeData->setCommandText(TreeCommandText);
    m_treeData->open();
    FTreeDataSet = m_treeData.get();
    if (zq::widgets::TstDBTree *t = tree()) {
        if (TreeFields)
            t->setDataInfo(*TreeFields);
        if (TreeOptions)
            t->setOptions(*TreeOptions);
    }
}

QString TfrmComJbzl::selectedTreeKeys(int levels) const
{
    const zq::widgets::TstDBTree *t = tree();
    const QTreeWidgetItem *node = t ? t->nodeOfKey(t->selectedKey()) : nullptr;
    if (!node)
        return {};
    QStringList keys;
    // std::function lets the lambda call itself. Depth 0 is the selected node: with levels 1, node
    // 5 with children 7 and "X" (grandchild 9 under 7) gives "5,7".
    std::function<void(const QTreeWidgetItem *, int)> walk = [&](const QTreeWidgetItem *n, int depth) {
        bool ok = false;
        const qint64 key = zq::widgets::TstDBTree::keyOf(n).toLongLong(&ok);
        // A node whose key is not an integer adds nothing but its children are still walked.
        if (ok)
            keys << QString::number(key);
        // A negative levels never stops the descent.
        if (levels >= 0 && depth >= levels)
            return;
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i), depth + 1);
    };
    walk(node, 0);
    return keys.join(QLatin1Char(','));
}

void TfrmComJbzl::SetButton()
{
    const bool hasRows = m_dataSet && m_dataSet->isActive() && !m_dataSet->isEmpty();
    auto set = [this](const char *name, bool enabled) {
        ListAction &a = Actions[QLatin1String(name)];
        // Tagged commands stay disabled; print, new and total are enabled even on an empty list.
        a.enabled = a.tag != 1 && enabled;
    };
    set("aPrint", true);
    set("aNew", true);
    set("aModify", hasRows);
    set("aDel", hasRows);
    set("aTotal", true);
    stateChanged();
}

void TfrmComJbzl::LoadEditForm(const QString &mode)
{
    // The dialog is made from the factory only when an override has not made one already; with
    // neither, nothing opens.
    if (!FEditForm && EditDialog)
        FEditForm = EditDialog();
    if (!FEditForm)
        return;
    FEditForm->FEditMode = mode;
    // A dialog not given a dataset edits the list's own.
    if (!FEditForm->FDataSet)
        FEditForm->FDataSet = m_dataSet;
    // The dialog owns the dataset's handlers while it is open; the list's come back after.
    execEditDialog(*FEditForm, m_view);
    // The dialog is destroyed after each run, so every new or modify starts from a fresh one;
    // SetButton follows because rows may have been added.
    FEditForm.reset();
    SetButton();
}

void TfrmComJbzl::FormCreate()
{
    // Master-data lists get no footer totals.
    if (Caption.contains(QStringLiteral("资料")))
        return;
    // Registers total their amounts in the footer.
    bool any = false;
    for (zq::widgets::GridColumn &c : Columns) {
        // Any field name containing JE in any case, such as "YSJE" or "je1", is summed; the first
        // column gets the "合计" label only when it has no footer of its own.
        if (c.fieldName.contains(QStringLiteral("JE"), Qt::CaseInsensitive)) {
            c.footer = zq::widgets::FooterKind::Sum;
            any = true;
        }
    }
    if (any && !Columns.isEmpty() && Columns.first().footer == zq::widgets::FooterKind::None) {
        Columns.first().footer = zq::widgets::FooterKind::Text;
        Columns.first().footerText = QStringLiteral("合计");
    }
}

void TfrmComJbzl::OpenDataSet()
{
    if (!m_dataSet)
        return;
    zq::widgets::CursorGuard hourglass;
    // The dataset is closed before its query changes; the list's own query takes no parameters, so
    // the old ones are cleared with it.
    m_dataSet->close();
    if (!CommandText.isEmpty()) {
        m_dataSet->setCommandText(CommandText);
        m_dataSet->setParams({});
    }
    m_dataSet->open();
    // Records the query actually used, whether the list's or the dataset's own.
    FCommandText = m_dataSet->commandText();
    SetButton();
}

void TfrmComJbzl::FormShow()
{
    zq::widgets::CursorGuard hourglass;
    // The delete command is shown for master-data layouts; a missing table name is only reported,
    // the window still opens.
    if (hasMasterListLayout()) {
        Actions[QStringLiteral("aDel")].visible = true;
        if (FTableName.isEmpty())
            messages().error(QStringLiteral("没有指定数据表的名称,数据不能导出为文本文件！"), {}, m_view);
    }
    SetTreeParam();
    if (UseTree && tree() && FTreeDataSet) {
        tree()->setDataSet(FTreeDataSet);
        tree()->rebuild();
    }
    // A concrete list that set m_dataSet itself keeps it.
    if (!m_dataSet && !DataSetName.isEmpty() && zq::session::TData::instance())
        m_dataSet = zq::session::TData::instance()->dataSet(DataSetName);
    // With no dataset the window stays empty: no scope, no saved text, so FormClose restores
    // nothing, and SetButton leaves modify and delete disabled.
    if (!m_dataSet) {
        messages().error(QStringLiteral("没有设置数据集！"), QStringLiteral("出错提示"), m_view);
        SetButton();
        return;
    }
    ClientDataSet &ds = *m_dataSet;
    m_scope = std::make_unique<zq::dataset::DataSetScope>(ds);
    // Saved before OpenDataSet can replace them, for FormClose to restore.
    m_savedCommandText = ds.commandText();
    m_savedParams = ds.params();
    m_textSaved = true;
    // A reconcile handler already set on the shared dataset is kept.
    if (!ds.events().onReconcileError)
        ds.events().onReconcileError = zq::widgets::reconcileDialogHandler(m_view);
    ds.events().onNewRecord = [this](ClientDataSet &d) { dsOnNewRecord(d); };
    // Every scroll re-runs SetButton so modify and delete follow whether a row exists.
    ds.events().afterScroll = [this](ClientDataSet &d) {
        dsAfterScroll(d);
        SetButton();
    };
    m_dataChange =
        QObject::connect(&ds, &ClientDataSet::dataChanged, &ds, [this](Field *f) { sDataChange(f); });
    if (m_grid) {
        m_grid->setDataSet(&ds);
        m_grid->setColumns(Columns);
    }
    OpenDataSet();
    // Hint replaces the caption only after the data is open.
    if (!Hint.isEmpty())
        Caption = Hint;
    stateChanged();
}

void TfrmComJbzl::aPreviewExecute()
{
    if (!m_grid)
        return;
    zq::widgets::GridPrintOptions options;
    options.title = Caption;
    zq::widgets::GridPrinter(*m_grid, options).preview(m_view);
}

void TfrmComJbzl::aPrintExecute()
{
    if (isEnabled(QStringLiteral("aPrint")))
        aPreviewExecute();
}

void TfrmComJbzl::aExitExecute()
{
    if (m_view)
        m_view->reject();
}

void TfrmComJbzl::aNewExecute()
{
    if (!isEnabled(QStringLiteral("aNew")))
        return;
    // NewHint "A" appends new rows; any other value inserts.
    LoadEditForm(NewHint == QLatin1String("A") ? QStringLiteral("A") : QStringLiteral("I"));
}

void TfrmComJbzl::aModifyExecute()
{
    if (isEnabled(QStringLiteral("aModify")))
        LoadEditForm(QStringLiteral("M"));
}

QString TfrmComJbzl::deleteGuardSql() const
{
    if (ReferenceKind.isEmpty() || !m_dataSet)
        return {};
    // The guard statement is built from the key of the current row, so it must be read before that
    // row is removed.
    return zq::session::ReferenceGuardSql(ReferenceKind, m_dataSet->fieldByName(ReferenceKeyField).value());
}

void TfrmComJbzl::aDelExecute()
{
    if (!m_dataSet || !m_dataSet->isActive() || m_dataSet->isEmpty()) {
        messages().error(QStringLiteral("请选择左边网格内一条记录！"), QStringLiteral("资料删除"), m_view);
        return;
    }
    ClientDataSet &ds = *m_dataSet;
    // A row already found referenced stops the delete here, before the question.
    if (!ReferenceKind.isEmpty() &&
        zq::session::CheckReferenced(ReferenceKind, ds.fieldByName(ReferenceKeyField).value()))
        return;
    if (messages().question(QStringLiteral("确定要删除此项资料吗?"), QStringLiteral("资料删除"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No, m_view) != QMessageBox::Yes)
        return;
    // The guard is built before remove, which takes the row and its key away; DeleteSteps likewise
    // sees the row still present.
    const QString guard = deleteGuardSql();
    ds.checkBrowseMode();
    const QList<zq::wire::BatchStep> alongside = DeleteSteps(ds);
    ds.remove();
    // Without a guard or extra steps, or without a connection to batch on, the removal goes by a
    // plain apply; a failed apply brings the row back and ends the command silently.
    if ((guard.isEmpty() && alongside.isEmpty()) || !ds.connection()) {
        if (ds.applyUpdates(0) > 0) {
            ds.cancelUpdates(); // the row is still there on the server: show it again
            SetButton();
            zq::dataset::abortSilently();
        }
    } else {
        // The reference check runs again inside the delete's transaction, so a document saved
        // meanwhile by another user still stops it.
        QList<zq::wire::BatchStep> steps;
        if (!guard.isEmpty()) {
            zq::wire::BatchStep check;
            check.guardText = guard;
            check.guardMessage = zq::session::ReferenceMessage(ReferenceKind);
            check.guardCode = zq::wire::ErrorCode::ReferenceInUse;
            steps << check;
        }
        zq::wire::BatchStep remove;
        remove.provider = ds.providerName();
        // The change set carries the removal just made locally.
        remove.changes = ds.changeSet();
        steps << remove << alongside;
        try {
            ds.connection()->applyBatch(steps);
        } catch (const zq::wire::RemoteError &e) {
            // Any server error restores the row; only a reference refusal is shown as a warning
            // and ends silently, every other error goes on to the caller.
            ds.cancelUpdates();
            SetButton();
            if (e.code() != zq::wire::ErrorCode::ReferenceInUse)
                throw;
            messages().warning(e.message(), QStringLiteral("资料删除失败"), m_view);
            zq::dataset::abortSilently();
        }
        // The removal is merged only after the batch succeeded, so it is not sent a second time.
        ds.mergeChangeLog();
    }
    SetButton();
}

QString TfrmComJbzl::statisticsText()
{
    if (!m_dataSet || !m_dataSet->isActive())
        return {};
    ClientDataSet &ds = *m_dataSet;
    zq::widgets::CursorGuard hourglass;
    // The position, the calc handler and screen updates are restored on both the normal and the
    // throwing path.
    const ClientDataSet::Bookmark here = ds.bookmark();
    ds.disableControls();
    const auto calc = ds.events().onCalcFields;
    QString text;
    try {
        ds.last();
        // The text starts with the count, then one block per shown numeric data column, such as
        // "总记录数 : 3", a blank line, "金额 : 150.00".
        text = QStringLiteral("总记录数 : ") + QString::number(ds.recordCount());
        const QList<zq::widgets::GridColumn> columns = m_grid ? m_grid->columns() : Columns;
        for (int i = 0; i < columns.size(); ++i) {
            const zq::widgets::GridColumn &c = columns.at(i);
            // On the grid a column counts only when it is neither hidden nor zero-wide; without a
            // grid the settings' visible flag decides.
            const bool shown = m_grid ? !m_grid->isColumnHidden(i) && m_grid->columnWidth(i) > 0 : c.visible;
            const Field *f = ds.findField(c.fieldName);
            if (!shown || !f || f->kind() != zq::dataset::FieldKind::Data || !f->isNumeric())
                continue;
            QString title = c.title.isEmpty() ? f->displayLabel() : c.title;
            // Vertical bars in a column title are dropped from the label.
            title.replace(QLatin1Char('|'), QString());
            text += QStringLiteral("\r\n\r\n") + title + QStringLiteral(" : ") +
                    plainSum(*f, ds.sum(f->fieldName()));
        }
    } catch (...) {
        // The position, calc handler and screen updates are put back before the error is passed
        // on.
        if (here)
            ds.gotoBookmark(here);
        ds.events().onCalcFields = calc;
        ds.enableControls();
        throw;
    }
    if (here)
        ds.gotoBookmark(here);
    ds.events().onCalcFields = calc;
    ds.enableControls();
    return text;
}

void TfrmComJbzl::aTotalExecute()
{
    if (!isEnabled(QStringLiteral("aTotal")) || !m_dataSet || !m_dataSet->isActive())
        return;
    const QString text = statisticsText();
    messages().information(text, QStringLiteral("资料统计"), m_view);
}

void TfrmComJbzl::aRefreshExecute()
{
    if (!m_dataSet || !m_dataSet->isActive())
        return;
    zq::widgets::CursorGuard hourglass;
    m_dataSet->refresh();
    SetButton();
}

void TfrmComJbzl::aSearchExecute()
{
    if (m_grid && m_dataSet && m_dataSet->isActive())
        TfrmFindPublic::findInGrid(*m_grid, m_view);
}

void TfrmComJbzl::aAllExecute()
{
    if (m_grid && m_dataSet && m_dataSet->isActive())
        TKingFilterDialog::filterGrid(*m_grid, m_view);
    SetButton();
}

void TfrmComJbzl::pmnExcelClick()
{
    if (m_grid)
        zq::widgets::exportGrid(*m_grid, m_view, Caption);
}

bool TfrmComJbzl::FormKeyDown(int key, Qt::KeyboardModifiers modifiers, bool gridFocused)
{
    // Ctrl+F is consumed even when search is disabled.
    if (key == Qt::Key_F && modifiers == Qt::ControlModifier) {
        if (isEnabled(QStringLiteral("aSearch")))
            aSearchExecute();
        return true;
    }
    // Other keys count only with the grid focused and no modifiers; Delete is consumed even when
    // the command is hidden or disabled.
    if (!gridFocused || modifiers != Qt::NoModifier)
        return false;
    if (key == Qt::Key_Delete) {
        if (isVisible(QStringLiteral("aDel")) && isEnabled(QStringLiteral("aDel")))
            aDelExecute();
        return true;
    }
    return false;
}

void TfrmComJbzl::GetSearchModalValue()
{
    if (!m_dataSet || !m_dataSet->isActive() || m_dataSet->isEmpty())
        return;
    // Only the ID and MC fields are read; a missing field leaves the previous result in place.
    if (const Field *id = m_dataSet->findField(QStringLiteral("ID")))
        FSelectedId = id->asString();
    if (const Field *mc = m_dataSet->findField(QStringLiteral("MC")))
        FSelectedName = mc->asString();
}

void TfrmComJbzl::gridDoubleClick()
{
    if (FSelectMode)
        btnSelectExitClick();
    else
        aModifyExecute();
}

void TfrmComJbzl::btnSelectExitClick()
{
    if (!m_dataSet || !m_dataSet->isActive() || m_dataSet->isEmpty())
        return;
    GetSearchModalValue();
    // FSelected is set only when a row was there to choose.
    FSelected = true;
    if (m_view)
        m_view->accept();
}

void TfrmComJbzl::setStatusTab(int tab)
{
    m_statusTab = tab;
    // The tabs compare uFlag with the audit level from the system rights: with level 2, tab 1 adds
    // " and uFlag <>2", tab 2 adds " and uFlag=2", tab 0 adds nothing, then the list reopens.
    const QString level = QString::number(zq::session::SystemRights().fAuditNum);
    if (tab == 1)
        FStatusFilter = QStringLiteral(" and uFlag <>") + level;
    else if (tab == 2)
        FStatusFilter = QStringLiteral(" and uFlag=") + level;
    else
        FStatusFilter.clear();
    OpenDataSet();
}

void TfrmComJbzl::pmnTextClick()
{
    // The checks run in this order, each stopping with its own warning.
    if (!Caption.contains(QStringLiteral("资料"))) {
        messages().warning(QStringLiteral("只有基础资料才能导出为文本文件！"), {}, m_view);
        return;
    }
    if (FTableName.isEmpty()) {
        messages().warning(QStringLiteral("没有指定数据表的名称,数据不能导出为文本文件！"), {}, m_view);
        return;
    }
    if (!m_dataSet || !m_dataSet->isActive() || m_dataSet->isEmpty()) {
        messages().warning(QStringLiteral("没有数据,不能导出！"), {}, m_view);
        return;
    }
    // No chooser, or a cancelled dialog, ends the export without a message.
    QString name = chooseTextFile ? chooseTextFile(m_view, Caption) : QString();
    if (name.isEmpty())
        return;
    // The extension test ignores case, so "a.TXT" is kept as it is.
    if (!name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        name += QStringLiteral(".txt");
    exportSqlText(name);
}

void TfrmComJbzl::exportSqlText(const QString &fileName)
{
    zq::widgets::CursorGuard hourglass;
    QString text;
    // The whole table is read, not just the grid's rows: one delete statement, then one insert per
    // row with the columns in field order.
    readPooledQuery(QStringLiteral("select * from ") + FTableName, {}, [this, &text](ClientDataSet &tmp) {
        if (tmp.isEmpty())
            return;
        const QStringList names = tmp.fieldNames();
        text += QStringLiteral("delete from ") + FTableName + QStringLiteral("\r\n");
        const QString head = QStringLiteral("insert into ") + FTableName + QLatin1Char('(') +
                             names.join(QLatin1Char(',')) + QStringLiteral(") ");
        for (tmp.first(); !tmp.eof(); tmp.next()) {
            QStringList values;
            for (const Field *f : tmp.fields())
                values << sqlLiteral(*f);
            text +=
                head + QStringLiteral("Values(") + values.join(QLatin1Char(',')) + QStringLiteral(") \r\n");
        }
    });
    // An empty table writes no file and shows nothing.
    if (text.isEmpty())
        return;
    QFile file(fileName);
    // Open and flush failures throw DataSetError naming the file; the text is written as UTF-8.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw zq::dataset::DataSetError(QStringLiteral("无法写入文件“%1”").arg(fileName));
    file.write(text.toUtf8());
    if (!file.flush())
        throw zq::dataset::DataSetError(QStringLiteral("无法写入文件“%1”").arg(fileName));
}

} // namespace zq::masterdata
