/*
 * Drives a master-data edit dialog over a shared dataset. FormShow opens the dataset if needed and
 * starts an insert or append when adding. installHandlers then puts this dialog's event handlers
 * on the dataset inside a DataSetScope; FormClose, which the destructor also runs, drops that
 * scope and reopens the dataset if it had been open. Saving runs commitControls, CheckBeforeSave,
 * the duplicate check for new rows and post, then either one batch with SaveSteps or applyUpdates,
 * and finally MyAfterApplyUpdates. Failures leave through abortSilently.
 */
#include "client/masterdata/frmcomedit.h"

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/texthelpers.h"
#include "platform/dataset/clientdataset.h"
#include "platform/remote/remoteconnection.h"
#include "platform/widgets/cursorguard.h"
#include "platform/widgets/dbcontrol.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/reconciledialog.h"

#include <QDialog>
#include <QKeyEvent>
#include <QTabWidget>
#include <QWidget>
#include <cmath>

namespace zq::masterdata
{

using zq::dataset::ClientDataSet;
using zq::dataset::Field;
using zq::widgets::messages;

namespace
{

// A caption design equal to this name, or an empty one, gives only the mode suffix; any other
// design text is put in front of the suffix.
const QString kDesignName = QStringLiteral("frmBaseEdit");

QString modeCaption(const QString &design, const QString &suffix)
{
    return design.isEmpty() || design == kDesignName ? suffix : design + suffix;
}

} // namespace

TfrmComEdit::TfrmComEdit() = default;

TfrmComEdit::~TfrmComEdit()
{
    // Runs FormClose so the list's handlers come back even if the view never called it; the
    // m_closed guard turns a second call into a no-op.
    FormClose();
}

void TfrmComEdit::attachView(QDialog *view, QList<QWidget *> controls)
{
    // Controls are held as QPointer, so a widget destroyed with the view later reads as null. The
    // dynamic_cast loops skip such widgets.
    m_view = view;
    m_controls.clear();
    for (QWidget *w : controls)
        m_controls << w;
}

QWidget *TfrmComEdit::control(const QString &fieldName) const
{
    // Returns the first data-aware control bound to the field, matched without regard to letter
    // case, or null when there is none.
    for (const QPointer<QWidget> &w : m_controls) {
        auto *c = dynamic_cast<zq::widgets::DbControl *>(w.data());
        if (c && c->dataField().compare(fieldName, Qt::CaseInsensitive) == 0)
            return w;
    }
    return nullptr;
}

void TfrmComEdit::FormShow()
{
    zq::widgets::CursorGuard hourglass;
    if (!FDataSet)
        throw zq::dataset::DataSetError(QStringLiteral("没有设置数据集！"));
    ClientDataSet &ds = *FDataSet;
    // Remembered so that FormClose reopens only a dataset that was open before.
    FWasActive = ds.isActive();
    if (!FWasActive)
        ds.open();
    // Sized to the field count, so OldValue can index by field position before any edit captures
    // values.
    FOldValues = QVariantList(ds.fieldCount());
    // Normalised to upper case with a trailing ';' so checkRequired can match "NAME;" whatever the
    // case. For example, "mc;x" becomes "MC;X;".
    FRequiredFields = FRequiredFields.toUpper();
    if (!FRequiredFields.isEmpty() && !FRequiredFields.endsWith(QLatin1Char(';')))
        FRequiredFields += QLatin1Char(';');

    if (isAppending()) {
        m_caption = FCaptionText.isEmpty() ? modeCaption(DesignCaption, QStringLiteral("基础资料增加"))
                                           : FCaptionText;
        // Any pending edit is settled first. Then an FEditMode of "I" inserts at the current row,
        // and any other mode appends.
        ds.checkBrowseMode();
        if (FEditMode == QLatin1String("I"))
            ds.insert();
        else
            ds.append();
    } else {
        m_caption = FCaptionText.isEmpty() ? modeCaption(DesignCaption, QStringLiteral("基础资料修改"))
                                           : FCaptionText;
    }
    // The handlers are installed only after the insert or append, so dsOnNewRecord is called by
    // hand for this first row.
    installHandlers();
    if (isAppending())
        dsOnNewRecord(ds);
    focusFirst();
}

void TfrmComEdit::installHandlers()
{
    ClientDataSet &ds = *FDataSet;
    // FormClose resets the scope to hand back the list's handlers, so every handler set below
    // lasts only while the dialog is open.
    m_scope = std::make_unique<zq::dataset::DataSetScope>(ds);
    auto &e = ds.events();
    e.onNewRecord = [this](ClientDataSet &d) { dsOnNewRecord(d); };
    e.afterInsert = [this](ClientDataSet &d) { dsAfterInsert(d); };
    e.beforeEdit = [this](ClientDataSet &d) { dsBeforeEdit(d); };
    e.beforePost = [this](ClientDataSet &d) { dsBeforePost(d); };
    e.afterPost = [this](ClientDataSet &d) { dsAfterPost(d); };
    e.beforeScroll = [this](ClientDataSet &d) { dsBeforeScroll(d); };
    e.afterScroll = [this](ClientDataSet &d) { dsAfterScroll(d); };
    e.afterApplyUpdates = [this](ClientDataSet &d) { dsAfterApplyUpdates(d); };
    // An existing reconcile handler is kept; otherwise a dialog parented on the view reports
    // failed updates.
    if (!e.onReconcileError)
        e.onReconcileError = zq::widgets::reconcileDialogHandler(m_view);
    // Each field change first refreshes any lookup text copied from that field and then reaches
    // sDataChange.
    m_dataChange = QObject::connect(&ds, &ClientDataSet::dataChanged, &ds, [this](Field *f) {
        copyLookupText(f);
        sDataChange(f);
    });
    m_closed = false;
}

void TfrmComEdit::FormClose()
{
    // Does nothing before installHandlers has run, or on a second call.
    if (m_closed || !m_scope)
        return;
    m_closed = true;
    QObject::disconnect(m_dataChange);
    m_scope.reset(); // the list's handlers come back
    // Reopens a dataset that was open when the dialog came up but has since been closed.
    if (FDataSet && FWasActive && !FDataSet->isActive())
        FDataSet->open();
}

void TfrmComEdit::dsOnNewRecord(ClientDataSet &ds)
{
    // Does nothing unless the dataset is inserting a row.
    if (ds.state() != ClientDataSet::State::Insert)
        return;
    // The server hands out IDs atomically, so two users adding at once never share one.
    if (!FIdTable.isEmpty() && ds.findField(QStringLiteral("ID")))
        zq::session::NextId(FIdTable, ds);
    // The query fills SequenceField with one more than the table's largest value, or 1 for an
    // empty table. With 3 and 7 stored, a new row gets 8.
    if (!SequenceField.isEmpty() && ds.findField(SequenceField))
        zq::session::QueryIntoFields(QStringLiteral("select iif(isnull(max(%1)), 1, max(%1)+1) as %1 from %2")
                                         .arg(SequenceField, SequenceTable),
                                     ds, SequenceField, false);
}

void TfrmComEdit::SetDuplicateValue()
{
    if (DuplicateTable.isEmpty() || !FDataSet)
        return;
    // The text before '|' is the label for the message and the rest is the query; IsDuplicate
    // splits them at the first '|'. The parameter is the current row's value of DuplicateField.
    FDuplicateCheck = DuplicateLabel +
                      QStringLiteral("|select %1 from %2 where %1 = ?").arg(DuplicateField, DuplicateTable);
    FDuplicateParams = {FDataSet->fieldByName(DuplicateField).asString()};
}

void TfrmComEdit::copyLookupText(Field *field)
{
    if (!field || !FDataSet)
        return;
    // Only Lookup editors that are bound to the changed field and name a copy target are handled.
    for (const EditField &e : Fields) {
        if (e.kind != EditorKind::Lookup || e.lookupCopyTo.isEmpty() ||
            e.fieldName.compare(field->fieldName(), Qt::CaseInsensitive) != 0)
            continue;
        Field *target = FDataSet->findField(e.lookupCopyTo);
        // The target is left alone unless it exists and the dataset is editing.
        if (!target || !FDataSet->isEditing())
            continue;
        // The shown text follows the key; no key, no text.
        QVariant text;
        if (!field->isNull()) {
            zq::session::TData *data = zq::session::TData::instance();
            zq::dataset::ClientDataSet *lookup = data ? data->dataSet(e.lookupDataSet) : nullptr;
            // If the lookup dataset is missing or closed, the target keeps its old text.
            if (!lookup || !lookup->isActive())
                continue;
            text = lookup->lookup(e.lookupKey, {field->value()}, e.lookupDisplay);
        }
        // The target is written only when its value differs.
        if (target->value() != text)
            target->setValue(text);
    }
}

void TfrmComEdit::dsAfterInsert(ClientDataSet &ds)
{
    captureOldValues(ds);
}

void TfrmComEdit::dsBeforeEdit(ClientDataSet &ds)
{
    captureOldValues(ds);
}

void TfrmComEdit::captureOldValues(ClientDataSet &ds)
{
    // Takes a snapshot of every field value, by field position, at the start of the insert or
    // edit; OldValue reads it back.
    FOldValues = QVariantList(ds.fieldCount());
    for (int i = 0; i < ds.fieldCount(); ++i)
        FOldValues[i] = ds.field(i)->value();
}

QVariant TfrmComEdit::OldValue(const QString &fieldName) const
{
    if (!FDataSet)
        return {};
    const Field *f = FDataSet->findField(fieldName);
    // A missing field, or a position beyond the snapshot, gives an invalid QVariant.
    return f && f->index() < FOldValues.size() ? FOldValues.at(f->index()) : QVariant();
}

void TfrmComEdit::dsBeforePost(ClientDataSet &ds)
{
    // Rounding comes before the required check, so a null number set to 0 here counts as missing
    // there.
    roundNumbers(ds);
    checkRequired(ds);
    // The ID comes from AllocateId on the provider name without its first character, so a provider
    // "pDq" would draw from "Dq". This happens only for inserted rows that have an ID field and a
    // provider.
    if (FAssignIdOnPost && ds.state() == ClientDataSet::State::Insert && ds.findField(QStringLiteral("ID")) &&
        !ds.providerName().isEmpty()) {
        const QString table = ds.providerName().mid(1);
        ds.fieldByName(QStringLiteral("ID")).setValue(zq::session::AllocateId(table));
    }
}

void TfrmComEdit::roundNumbers(ClientDataSet &ds)
{
    for (Field *f : ds.fields()) {
        // Only editable stored numbers are touched. Fields of other kinds, AutoInc fields, fields
        // in a display, identity or key role, and fields that cannot be modified are skipped.
        if (f->kind() != zq::dataset::FieldKind::Data || !f->isNumeric() ||
            f->dataType() == FieldType::AutoInc || f->updateRole() == UpdateRole::Display ||
            f->updateRole() == UpdateRole::Identity || f->updateRole() == UpdateRole::Key || !f->canModify())
            continue;
        if (f->isNull()) {
            f->setValue(0);
            continue;
        }
        // The decimal count comes from the display format. A negative count leaves the value as it
        // is, and so does a non-floating field. With two decimals, 3.14159 becomes 3.14.
        const int decimals = zq::dataset::formatDecimals(f->displayFormat());
        if (decimals >= 0 && f->isFloating()) {
            const double rounded = zq::session::RoundTo(f->asFloat(), decimals);
            if (rounded != f->asFloat())
                f->setAsFloat(rounded);
        }
    }
}

void TfrmComEdit::checkRequired(ClientDataSet &ds)
{
    if (FRequiredFields.isEmpty())
        return;
    // Only controls on this dataset are checked, in control order, and the first missing field
    // stops the post.
    for (const QPointer<QWidget> &w : m_controls) {
        auto *c = dynamic_cast<zq::widgets::DbControl *>(w.data());
        if (!c || c->dataSet() != &ds)
            continue;
        const Field *f = c->field();
        if (!f || !FRequiredFields.contains(f->fieldName().toUpper() + QLatin1Char(';')))
            continue;
        bool missing = false;
        // Numbers count as missing at 0, dates when null, and anything else when blank after
        // trimming.
        if (f->isNumeric())
            missing = f->asFloat() == 0;
        else if (f->isDateLike())
            missing = f->isNull();
        else
            missing = f->asString().trimmed().isEmpty();
        if (!missing)
            continue;
        QString label = f->displayLabel();
        // A field whose label was never set falls back to an editor's label; the last matching
        // editor wins.
        if (label == f->fieldName()) {
            for (const EditField &e : Fields)
                if (e.fieldName.compare(f->fieldName(), Qt::CaseInsensitive) == 0 && !e.label.isEmpty())
                    label = e.label;
        }
        messages().warning(QStringLiteral("'") + label + QStringLiteral("'未录入, 请继续录入!"),
                           QStringLiteral("录入错误"), m_view);
        if (w->isVisible())
            w->setFocus();
        // Leaves beforePost, so the post does not go on, and focus stays on the missing control.
        zq::dataset::abortSilently();
    }
}

bool TfrmComEdit::isNewRow() const
{
    // True while inserting, and also when the current posted row is still an unsent insert in the
    // change log.
    return FDataSet && (FDataSet->state() == ClientDataSet::State::Insert ||
                        (FDataSet->isActive() && !FDataSet->isEmpty() &&
                         FDataSet->updateStatus() == ClientDataSet::UpdateStatus::Inserted));
}

bool TfrmComEdit::IsDuplicate()
{
    // Cleared first, so a SetDuplicateValue that sets nothing turns the check off.
    FDuplicateCheck.clear();
    FDuplicateParams.clear();
    SetDuplicateValue();
    const qsizetype bar = FDuplicateCheck.indexOf(QLatin1Char('|'));
    if (FDuplicateCheck.isEmpty() || bar < 0)
        return false;
    // The query runs with the parameters; no rows means no duplicate.
    if (!zq::session::HasRows(FDuplicateCheck.mid(bar + 1), FDuplicateParams))
        return false;
    messages().warning(FDuplicateCheck.left(bar) + QStringLiteral("不能重复，请重新输入！"), {}, m_view);
    return true;
}

void TfrmComEdit::commitControls()
{
    // Asks each data control to write its pending editor text into the field before anything reads
    // the row.
    for (const QPointer<QWidget> &w : m_controls)
        if (auto *c = dynamic_cast<zq::widgets::DbControl *>(w.data()))
            Q_EMIT c->link()->flushRequested();
}

void TfrmComEdit::SaveChanges()
{
    ClientDataSet &ds = *FDataSet;
    // Controls are flushed first, so CheckBeforeSave and the duplicate test see what has been
    // typed.
    commitControls();
    if (!CheckBeforeSave())
        zq::dataset::abortSilently();
    // The duplicate check runs only for new rows and happens before the post.
    if (isNewRow() && IsDuplicate())
        zq::dataset::abortSilently();
    zq::widgets::CursorGuard hourglass;
    if (ds.isEditing())
        ds.post();
    // SaveSteps is asked only when there are changes to send.
    const QList<zq::wire::BatchStep> alongside =
        ds.changeCount() > 0 ? SaveSteps(ds) : QList<zq::wire::BatchStep>{};
    // When there are extra steps and a connection, the row's changes go first in one batch with
    // them. The change log is merged only after applyBatch returns.
    if (!alongside.isEmpty() && ds.connection()) {
        // One transaction: a refusal leaves the row unsent in the change log, as a refused
        // apply does, and says why.
        zq::wire::BatchStep row;
        row.provider = ds.providerName();
        row.changes = ds.changeSet();
        const QList<zq::wire::BatchStep> steps = QList<zq::wire::BatchStep>{row} + alongside;
        ds.connection()->applyBatch(steps);
        ds.mergeChangeLog();
    } else if (ds.changeCount() > 0 && ds.applyUpdates(0) > 0) {
        zq::dataset::abortSilently(); // the reconcile handling has told the user why
    }
    // FLastId keeps the saved row's ID as text.
    if (const Field *id = ds.findField(QStringLiteral("ID")))
        FLastId = id->asString();
    MyAfterApplyUpdates();
}

void TfrmComEdit::KeepStoredValues(const QString &table,
                                   const QList<std::pair<QString, QString>> &fieldExpressions)
{
    ClientDataSet &ds = *FDataSet;
    const QVariant id = ds.fieldByName(QStringLiteral("ID")).value();
    QList<std::pair<Field *, double>> stale;
    for (const auto &[name, expression] : fieldExpressions) {
        Field *f = ds.findField(name);
        if (!f)
            continue;
        // Each expression is read from the server row with the same ID and compared with the local
        // value to within 1e-9.
        const double stored =
            zq::session::QueryValue(QStringLiteral("select %1 from %2 where ID = ?").arg(expression, table),
                                    {id})
                .toDouble();
        if (std::abs(f->asFloat() - stored) > 1e-9)
            stale.append({f, stored});
    }
    if (stale.isEmpty())
        return;
    // Stale values are written back in a single edit, and an ITMP field, if there is one, goes up
    // by one.
    ds.edit();
    if (Field *counter = ds.findField(QStringLiteral("ITMP")))
        counter->setAsInteger(counter->asInteger() + 1);
    for (const auto &[f, stored] : stale)
        f->setAsFloat(stored);
    ds.post();
    // The corrected row is sent at once, and a refusal stops the caller.
    if (ds.applyUpdates(0) > 0)
        zq::dataset::abortSilently();
}

void TfrmComEdit::startNewRow()
{
    // Here "A" appends and every other mode inserts.
    if (FEditMode == QLatin1String("A"))
        FDataSet->append();
    else
        FDataSet->insert();
    focusFirst();
}

void TfrmComEdit::focusFirst()
{
    if (m_controls.isEmpty() || !m_controls.first())
        return;
    QWidget *first = m_controls.first();
    // A fresh row starts on the page of the first control.
    for (QWidget *w = first; w && w != m_view; w = w->parentWidget()) {
        QWidget *stack = w->parentWidget();
        auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(w) >= 0) {
            tabs->setCurrentWidget(w);
            break;
        }
    }
    // Focus goes only to a visible control.
    if (first->isVisible())
        first->setFocus();
}

void TfrmComEdit::btnInsert_NewClick()
{
    // If SaveChanges aborts, no new row is started.
    SaveChanges();
    startNewRow();
}

void TfrmComEdit::btnOk_NewClick()
{
    SaveChanges();
    ClientDataSet &ds = *FDataSet;
    auto text = [&ds](const char *name) {
        const Field *f = ds.findField(QLatin1String(name));
        return f ? f->asString() : QString();
    };
    // The saved row's ID, BH and MC are kept as text; a missing field gives an empty string.
    FSavedId = text("ID");
    FSavedCode = text("BH");
    FSavedName = text("MC");
    FSaved = true;
    if (m_view)
        m_view->accept();
}

void TfrmComEdit::btnCancel_NewClick()
{
    if (m_view)
        m_view->reject(); // the view drops the unsent changes as it closes
    else
        dropChanges();
}

void TfrmComEdit::dropChanges()
{
    if (!FDataSet || !FDataSet->isActive())
        return;
    // An open edit is cancelled first, and then every unsent change in the log.
    if (FDataSet->isEditing())
        FDataSet->cancel();
    FDataSet->cancelUpdates();
}

bool TfrmComEdit::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Only Ctrl with no other modifier qualifies. Then every key counts as handled, though only
    // PageUp and PageDown do anything.
    if (modifiers != Qt::ControlModifier)
        return false;
    if (key == Qt::Key_PageUp)
        btnPrior_NewClick();
    else if (key == Qt::Key_PageDown)
        btnNext_NewClick();
    return true;
}

void TfrmComEdit::btnPrior_NewClick()
{
    moveTo(false);
}

void TfrmComEdit::btnNext_NewClick()
{
    moveTo(true);
}

void TfrmComEdit::moveTo(bool next)
{
    ClientDataSet &ds = *FDataSet;
    // Before moving, pending edits are posted and unsent changes are put to the user. Yes saves,
    // with the duplicate check for a new row; No drops them; Cancel stops the move.
    commitControls();
    // Taken before the post, since after it the row is no longer in Insert state and only its
    // update status would show it.
    const bool wasNew = isNewRow();
    if (ds.isEditing())
        ds.post();
    if (ds.changeCount() > 0) {
        const auto answer = messages().question(
            QStringLiteral("是否保存对当前资料的修改?"), QStringLiteral("资料保存"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, m_view);
        if (answer == QMessageBox::Yes) {
            if (wasNew && IsDuplicate())
                zq::dataset::abortSilently();
            if (ds.applyUpdates(0) > 0)
                zq::dataset::abortSilently();
            MyAfterApplyUpdates();
        } else if (answer == QMessageBox::No) {
            ds.cancelUpdates();
        } else {
            zq::dataset::abortSilently();
        }
    }
    if (next)
        ds.next();
    else
        ds.prior();
}

bool TfrmComEdit::canPrior() const
{
    // recNo counts from 1.
    return FDataSet && FDataSet->isActive() && FDataSet->recNo() > 1;
}

bool TfrmComEdit::canNext() const
{
    // Next stays possible past the last fetched record while more rows remain to fetch.
    return FDataSet && FDataSet->isActive() &&
           (FDataSet->recNo() < FDataSet->recordCount() || !FDataSet->allFetched());
}

} // namespace zq::masterdata
