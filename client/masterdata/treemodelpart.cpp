/*
 * Holds the data and rules of the tree code-table window: one ClientDataSet fed by the settings'
 * provider with every row fetched, plus the key, text and depth of the selected tree node.
 * Data-set event handlers do the checking. beforeEdit remembers the old key, and beforePost
 * refuses empty required fields, duplicate codes and renamed codes that are still referenced.
 * afterPost sends the change to the server at once and reopens the row when the server refuses it.
 * Deletion is sent separately, as one batch led by reference guards. Each refusal shows a message,
 * may move focus through focusField, and ends in a silent abort.
 */
#include "client/masterdata/treemodelpart.h"

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/reconciledialog.h"

namespace zq::masterdata
{

using zq::dataset::ClientDataSet;
using zq::widgets::messages;

TreeModelPart::TreeModelPart(TreeModelSettings settings)
    : m_settings(std::move(settings)), m_dataSet(std::make_unique<ClientDataSet>())
{
    ClientDataSet &ds = *m_dataSet;
    // The object name is the provider name without its first character.
    const QString name = m_settings.provider.mid(1);
    ds.setObjectName(name);
    if (zq::session::TData *data = zq::session::TData::instance()) {
        ds.setConnection(&data->cn());
        data->attachRules(ds);
    }
    ds.setProviderName(m_settings.provider);
    ds.setPacketRecords(-1); // the tree needs every row
    installHandlers();
}

TreeModelPart::~TreeModelPart() = default;

// beforeInsert clears m_oldKey, so a new row never counts as a renamed one. beforeEdit records the
// key before any change, for checkRecord and saveFailed.
void TreeModelPart::installHandlers()
{
    auto &e = m_dataSet->events();
    e.beforeInsert = [this](ClientDataSet &) { m_oldKey.clear(); };
    e.afterInsert = [this](ClientDataSet &ds) { afterInsert(ds); };
    e.beforeEdit = [this](ClientDataSet &ds) {
        m_oldKey = ds.fieldByName(m_settings.tree.keyField).asString();
    };
    e.beforePost = [this](ClientDataSet &ds) { beforePost(ds); };
    e.afterPost = [this](ClientDataSet &ds) { afterPost(ds); };
    e.onReconcileError = zq::widgets::reconcileDialogHandler();
}

// Looks first for a detail label (with its spaces removed), then a grid column title, then the
// field's display label, and falls back to the field name itself.
QString TreeModelPart::labelOf(const QString &field) const
{
    for (const TreeDetailField &d : m_settings.details)
        if (d.field.compare(field, Qt::CaseInsensitive) == 0)
            return QString(d.label).remove(QLatin1Char(' '));
    for (const auto &c : m_settings.columns)
        if (c.fieldName.compare(field, Qt::CaseInsensitive) == 0)
            return c.title;
    if (const auto *f = m_dataSet->findField(field))
        return f->displayLabel();
    return field;
}

// Focus moves before the abort, because the abort ends the running operation.
void TreeModelPart::refuse(const QString &message, const QString &field)
{
    messages().warning(message);
    if (!field.isEmpty() && focusField)
        focusField(field);
    zq::dataset::abortSilently();
}

// ---- tree --------------------------------------------------------------------------------------

void TreeModelPart::setSelectedNode(const QString &key, const QString &text, int level)
{
    m_selectedKey = key;
    m_selectedText = text;
    m_selectedLevel = level;
}

// Scans every row for a parent value equal to key, ignoring case and skipping nulls. An empty key,
// a closed data set or a missing parent field gives false.
bool TreeModelPart::hasChildren(const QString &key) const
{
    if (key.isEmpty() || !m_dataSet->isActive())
        return false;
    const auto *parent = m_dataSet->findField(m_settings.tree.upKeyField);
    if (!parent)
        return false;
    const int index = parent->index();
    for (int row = 0; row < m_dataSet->recordCount(); ++row) {
        const QVariant v = m_dataSet->valueAt(row, index);
        if (!v.isNull() && v.toString().compare(key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void TreeModelPart::nodeClicked(const QString &key)
{
    if (m_treeSource == 0)
        LocateTreeNode(key);
    else
        TreeNodeChanged(key);
}

// Does nothing while a row is edited, so the edited row is never left. The key is converted to the
// field's type before locating.
void TreeModelPart::LocateTreeNode(const QString &key)
{
    ClientDataSet &ds = dataSet();
    if (key.isEmpty() || !ds.isActive() || ds.isEditing())
        return;
    const auto &f = ds.fieldByName(m_settings.tree.keyField);
    if (f.asString().compare(key, Qt::CaseInsensitive) == 0)
        return; // already there (the tree follows the row, or keys repeat until a save is refused)
    QVariant value = key;
    try {
        value = f.convert(key);
    } catch (const zq::dataset::DataSetError &) {
        return; // no row can have a key of another type
    }
    ds.locate(f.fieldName(), value);
}

// ---- operations --------------------------------------------------------------------------------

void TreeModelPart::open()
{
    // A data set that is already open is closed first, so the command text is applied again.
    // Booleans without a format show "是;否".
    ClientDataSet &ds = dataSet();
    if (ds.isActive())
        ds.close();
    ds.setCommandText(commandText());
    ds.open();
    ds.fetchAll();
    for (auto *f : ds.fields())
        if (f->dataType() == zq::FieldType::Boolean && f->displayFormat().isEmpty())
            f->setDisplayFormat(QStringLiteral("是;否"));
}

void TreeModelPart::close()
{
    if (m_dataSet->isActive())
        m_dataSet->close();
}

void TreeModelPart::insert()
{
    ClientDataSet &ds = dataSet();
    if (!ds.isActive())
        return;
    // canInsert runs before append, so if it throws, nothing is appended.
    canInsert();
    ds.append();
}

// When the settings ask for it and a node is selected, the new row starts as that node's child.
void TreeModelPart::afterInsert(ClientDataSet &ds)
{
    if (auto *zt = ds.findField(QStringLiteral("ZT")))
        zt->setAsBoolean(false);
    if (m_settings.parentFromSelection && !m_selectedKey.isEmpty()) {
        ds.fieldByName(m_settings.tree.upKeyField).setAsString(m_selectedKey);
        if (auto *name = ds.findField(m_settings.parentNameField))
            name->setAsString(m_selectedText);
    }
}

void TreeModelPart::setParent(const QString &key, const QString &text)
{
    ClientDataSet &ds = dataSet();
    if (!ds.isActive())
        return;
    // Puts the row into edit if it is not already, so that picking a parent starts an edit.
    if (!ds.isEditing())
        ds.edit();
    ds.fieldByName(m_settings.tree.upKeyField).setAsString(key);
    if (auto *name = ds.findField(m_settings.parentNameField))
        name->setAsString(text);
}

void TreeModelPart::beforePost(ClientDataSet &ds)
{
    // refuse ends in a silent abort, so the first empty required field stops the post and later
    // fields go unchecked.
    for (const QString &name : m_settings.requiredFields) {
        const auto &f = ds.fieldByName(name);
        if (f.isNull() || f.asString().trimmed().isEmpty())
            refuse(QStringLiteral("字段 [%1] 不能为空！").arg(labelOf(name)), name);
    }
    checkRecord(ds);
}

// Example: editing code A01 to A02 leaves m_oldKey as A01. A02 is refused if the table already has
// it, and the rename is refused if A01 has children or references. An unchanged code skips every
// check.
void TreeModelPart::checkRecord(ClientDataSet &ds)
{
    if (m_settings.codeTable.isEmpty())
        return;
    const auto &key = ds.fieldByName(m_settings.tree.keyField);
    const QString code = key.asString();
    if (code.isEmpty() || code == m_oldKey)
        return;
    const QString sql =
        QStringLiteral("select %1 from %2 where %1 = ?").arg(key.fieldName(), m_settings.codeTable);
    if (zq::session::HasRows(sql, {key.value()}))
        refuse(m_settings.duplicateCodeMessage, key.fieldName());
    // Rows that name the old code (child nodes, referencing tables) would lose their link.
    if (!m_oldKey.isEmpty() && ds.state() == ClientDataSet::State::Edit) {
        bool referenced = hasChildren(m_oldKey);
        if (!referenced && !m_settings.referenceKind.isEmpty()) {
            // Reuses the delete guard, whose query finds a row when anything still refers to the
            // old key.
            const QList<zq::wire::BatchStep> guards = deleteGuards(key.convert(m_oldKey));
            referenced = !guards.isEmpty() && zq::session::HasRows(guards.first().guardText);
        }
        if (referenced)
            refuse(QStringLiteral("该代码已被引用，不能修改！"), key.fieldName());
    }
}

void TreeModelPart::afterPost(ClientDataSet &ds)
{
    // m_applying keeps the apply from running again if a post happens inside it. The bookmark lets
    // saveFailed return to the posted row.
    if (m_applying || ds.changeCount() == 0)
        return;
    int refused = 0;
    m_postedRow = ds.bookmark();
    m_applying = true;
    try {
        refused = ds.applyUpdates(-1);
    } catch (...) {
        m_applying = false;
        // The request itself failed (connection, server): nothing was written.
        saveFailed(ds);
        throw;
    }
    m_applying = false;
    if (refused > 0)
        saveFailed(ds);
}

// Chooses the last Code detail field as the code field. Focus goes to the first detail field that
// is not a check box, or to the code field when the row is reopened.
void TreeModelPart::saveFailed(ClientDataSet &ds)
{
    // The row stays in the change log; it is edited again with the code it had before, so the
    // user can correct it and save again, or cancel.
    QString codeField;
    QString focus;
    for (const TreeDetailField &d : m_settings.details) {
        if (d.kind == TreeDetailField::Kind::Code)
            codeField = d.field;
        if (focus.isEmpty() && d.kind != TreeDetailField::Kind::Check)
            focus = d.field;
    }
    // Copied because ds.edit fires beforeEdit, which would overwrite m_oldKey with the refused new
    // code. Example: a refused A01→A02 rename is reopened with A01 in the code field and A01 as
    // m_oldKey.
    const QString oldKey = m_oldKey;
    if (m_postedRow)
        ds.gotoBookmark(m_postedRow); // the apply may have moved the cursor
    if (ds.currentRow() >= 0) {
        ds.edit();
        m_oldKey = oldKey;
        if (!codeField.isEmpty()) {
            ds.fieldByName(codeField).setAsString(oldKey);
            focus = codeField;
        }
    }
    if (focusField && !focus.isEmpty())
        focusField(focus);
    zq::dataset::abortSilently();
}

void TreeModelPart::save()
{
    ClientDataSet &ds = dataSet();
    if (!ds.isActive())
        return;
    if (ds.isEditing()) {
        ds.post(); // the after-post handler applies
        return;
    }
    // With no edit open, changes left by a refused apply are sent again directly.
    if (ds.changeCount() > 0)
        afterPost(ds);
}

void TreeModelPart::cancel()
{
    ClientDataSet &ds = dataSet();
    if (!ds.isActive())
        return;
    // Drops both the open edit and the pending change log.
    ds.cancel();
    ds.cancelUpdates();
}

bool TreeModelPart::isEditing() const
{
    return m_dataSet->isActive() && m_dataSet->isEditing();
}

bool TreeModelPart::hasChanges() const
{
    return m_dataSet->isActive() && (m_dataSet->isEditing() || m_dataSet->changeCount() > 0);
}

void TreeModelPart::checkDelete(const QVariant &key)
{
    if (!m_settings.referenceKind.isEmpty() && zq::session::CheckReferenced(m_settings.referenceKind, key))
        zq::dataset::abortSilently();
}

// Returns an empty list when the settings name no reference kind or the counting SQL is empty.
// Example: "select count(*) from T where ..." becomes "select 1 from T where ...". Only that exact
// lower-case text is replaced.
QList<zq::wire::BatchStep> TreeModelPart::deleteGuards(const QVariant &key)
{
    if (m_settings.referenceKind.isEmpty())
        return {};
    // The reference check's counting statements, turned into one query that finds a row when
    // anything still refers to the key.
    QString sql = zq::session::ReferenceCountSql(m_settings.referenceKind, key);
    if (sql.isEmpty())
        return {};
    sql.replace(QStringLiteral("select count(*) from"), QStringLiteral("select 1 from"));
    zq::wire::BatchStep guard;
    guard.guardText = sql;
    guard.guardMessage = m_settings.referenceMessage;
    guard.guardCode = zq::wire::ErrorCode::ReferenceInUse;
    return {guard};
}

// Acts on the selected node's key, not on the grid's current row; the row is located only after
// the checks and the confirmation pass. A key that cannot be converted to the field's type, or a
// row that cannot be found, ends the delete quietly.
void TreeModelPart::remove()
{
    ClientDataSet &ds = dataSet();
    const QString key = m_selectedKey;
    if (!ds.isActive() || key.isEmpty())
        return;
    if (ds.isEditing())
        return; // the command is disabled while a row is edited
    if (hasChildren(key)) {
        messages().error(QStringLiteral("存在子节点，不能删除！"), QStringLiteral("删除出错"));
        zq::dataset::abortSilently();
    }
    const auto &keyField = ds.fieldByName(m_settings.tree.keyField);
    QVariant value;
    try {
        value = keyField.convert(key);
    } catch (const zq::dataset::DataSetError &) {
        return;
    }
    checkDelete(value);
    if (ds.isEmpty())
        return;
    if (messages().question(QStringLiteral("确定要删除吗?"), QStringLiteral("资料删除"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    if (!ds.locate(keyField.fieldName(), value))
        return;
    applyDelete(value);
}

void TreeModelPart::applyDelete(const QVariant &key)
{
    ClientDataSet &ds = dataSet();
    ds.remove();
    // The guards come before the change in the batch, so the server refuses the delete while
    // anything still refers to the key.
    QList<zq::wire::BatchStep> steps = deleteGuards(key);
    zq::wire::BatchStep change;
    change.provider = ds.providerName();
    change.changes = ds.changeSet();
    steps << change;
    try {
        ds.connection()->applyBatch(steps);
    } catch (...) {
        // Nothing of the batch stands: the row comes back.
        ds.cancelUpdates();
        throw;
    }
    // Only after the batch succeeds is the deletion merged, so it is no longer a pending change.
    ds.mergeChangeLog();
}

void TreeModelPart::settleEditBeforeMove()
{
    ClientDataSet &ds = dataSet();
    if (!ds.isEditing())
        return;
    // Any choice other than Yes discards the edit before the move.
    if (messages().question(QStringLiteral("确定要保存吗?"), QStringLiteral("资料保存")) == QMessageBox::Yes)
        save();
    else
        cancel();
}

void TreeModelPart::prior()
{
    ClientDataSet &ds = dataSet();
    if (!ds.isActive())
        return;
    settleEditBeforeMove();
    ds.prior();
}

void TreeModelPart::next()
{
    ClientDataSet &ds = dataSet();
    if (!ds.isActive())
        return;
    settleEditBeforeMove();
    ds.next();
}

// Answering Yes to "exit?" saves the pending changes rather than dropping them. A save that fails
// aborts, so the window stays open.
bool TreeModelPart::confirmClose()
{
    if (!hasChanges())
        return true;
    if (messages().question(QStringLiteral("确定要退出吗?"), QStringLiteral("退出"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return false;
    save();
    return true;
}

void TreeModelPart::choose()
{
    m_chosen = true;
    GetSearchModalValue();
}

void TreeModelPart::GetSearchModalValue()
{
    const ClientDataSet &ds = dataSet();
    if (!ds.isActive() || ds.currentRow() < 0)
        return;
    m_selectedId = ds.fieldByName(m_settings.tree.keyField).asString();
    // The name comes from the first display field, or from the key field when no display fields
    // are given.
    const QString textField = m_settings.tree.displayFields.section(QLatin1Char(','), 0, 0);
    if (const auto *f = ds.findField(textField.isEmpty() ? m_settings.tree.keyField : textField))
        m_selectedName = f->asString();
}

} // namespace zq::masterdata
