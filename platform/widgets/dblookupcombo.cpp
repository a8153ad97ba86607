/*
 * Binds an editable combo box to one field of a dataset, listing the rows of a second, lookup
 * dataset in a drop-down table. setLookup stores the lookup dataset and its key, display and
 * column fields and calls reloadList, which rebuilds the item model and then shows the bound
 * field's value through refreshFromField and selectKey. A pick from the list writes the row's key
 * at once; typed text only marks the control dirty, and commit, on focus loss or when the link
 * asks for a flush, turns that text back into a key. m_loading is raised while the code itself
 * changes items or text, so the signal handlers ignore those changes.
 */
#include "platform/widgets/dblookupcombo.h"

#include "platform/widgets/messageservice.h"
#include "wire/types.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <cmath>

namespace zq::widgets
{

using dataset::ClientDataSet;
using dataset::Field;

DbLookupCombo::DbLookupCombo(QWidget *parent) : QComboBox(parent), DbControl(this)
{
    setEditable(true);
    // NoInsert keeps typed text from ever becoming a new item, so the list holds only lookup rows.
    setInsertPolicy(QComboBox::NoInsert);
    m_view = new QTableView(this);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->verticalHeader()->hide();
    m_view->setShowGrid(false);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setModel(new QStandardItemModel(this));
    setView(m_view);
    connect(m_link, &FieldLink::refreshNeeded, this, [this] { refreshFromField(); });
    connect(m_link, &FieldLink::flushRequested, this, [this] { commit(); });
    // Runs when the user picks a row. m_dirty is cleared before writing, so the refreshFromField
    // that follows a refused write is not skipped. keyChosen is emitted even when the combo is
    // unbound.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_loading)
            return;
        const QVariant key = itemData(index, Qt::UserRole);
        m_dirty = false;
        if (!m_link->fieldName().isEmpty() && dataSet()) {
            if (!m_link->write(key))
                refreshFromField();
        }
        Q_EMIT keyChosen(key);
    });
    // Only typing into a focused, bound combo counts as an edit. If the dataset cannot enter edit
    // state, the text goes back to the field's value.
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (m_loading || !hasFocus() || m_link->fieldName().isEmpty() || !dataSet())
            return;
        m_dirty = true;
        if (!m_link->beginEdit()) {
            m_dirty = false;
            refreshFromField();
        }
    });
}

DbLookupCombo::~DbLookupCombo() = default;

void DbLookupCombo::setLookup(ClientDataSet *lookupDataSet, const QString &lookupKeyField,
                              const QString &displayField, const QList<Column> &columns)
{
    // Drops every connection from the old lookup dataset to this combo, so its row changes no
    // longer reload this list.
    if (m_lookup)
        disconnect(m_lookup, nullptr, this, nullptr);
    m_lookup = lookupDataSet;
    m_keyField = lookupKeyField;
    m_displayField = displayField;
    m_columns = columns;
    if (m_lookup) {
        connect(m_lookup, &ClientDataSet::layoutChanged, this, &DbLookupCombo::reloadList);
        connect(m_lookup, &ClientDataSet::rowsInserted, this, &DbLookupCombo::reloadList);
        connect(m_lookup, &ClientDataSet::rowsRemoved, this, &DbLookupCombo::reloadList);
    }
    reloadList();
}

void DbLookupCombo::reloadList()
{
    // The typed text is kept so an unbound combo can get it back after the model is cleared.
    const QString keepText = currentText();
    m_loading = true;
    auto *model = static_cast<QStandardItemModel *>(this->model());
    model->clear();
    QList<Column> cols = m_columns;
    if (cols.isEmpty())
        cols << Column{m_displayField, {}, 20};
    int displayColumn = -1;
    for (int i = 0; i < cols.size(); ++i)
        if (cols.at(i).field.compare(m_displayField, Qt::CaseInsensitive) == 0)
            displayColumn = i;
    // If no column shows the display field, a hidden one (width 0) is added for it, because
    // setModelColumn needs a model column with that text. A later match in the loop above
    // overrides an earlier one.
    if (displayColumn < 0) {
        cols << Column{m_displayField, {}, 0};
        displayColumn = int(cols.size()) - 1;
    }
    QStringList titles;
    for (const Column &c : cols) {
        const Field *f = m_lookup ? m_lookup->findField(c.field) : nullptr;
        // The header title is the column's own title, else the field's display label, else the raw
        // field name.
        titles << (c.title.isEmpty() ? (f ? f->displayLabel() : c.field) : c.title);
    }
    model->setColumnCount(int(cols.size()));
    model->setHorizontalHeaderLabels(titles);
    if (m_lookup && m_lookup->isActive()) {
        const Field *key = m_lookup->findField(m_keyField);
        for (int r = 0; r < m_lookup->recordCount(); ++r) {
            QList<QStandardItem *> items;
            for (const Column &c : cols) {
                const Field *f = m_lookup->findField(c.field);
                items << new QStandardItem(f ? m_lookup->displayTextAt(r, f->index()) : QString());
            }
            // The combo reads item data from its model column, so every cell carries the key.
            if (key)
                for (QStandardItem *item : items)
                    item->setData(m_lookup->valueAt(r, key->index()), Qt::UserRole);
            model->appendRow(items);
        }
    }
    setModelColumn(displayColumn);
    // The hidden display column added above counts here, so one visible column plus that hidden
    // one still shows the header.
    m_view->horizontalHeader()->setVisible(cols.size() > 1);
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    int total = 0;
    for (int i = 0; i < cols.size(); ++i) {
        // Width is in characters of the digit '0' plus 12 px of padding: a width of 10 with a 7 px
        // digit gives 82 px. The popup gets the sum plus 20, and never less than the combo's own
        // width.
        const int w = cols.at(i).width * digit + 12;
        m_view->setColumnHidden(i, cols.at(i).width <= 0);
        if (cols.at(i).width > 0) {
            m_view->setColumnWidth(i, w);
            total += w;
        }
    }
    m_view->setMinimumWidth(std::max(total + 20, width()));
    m_loading = false;
    // An unbound combo keeps its earlier text and row. A bound one shows the field's value
    // instead.
    if (m_link->fieldName().isEmpty() || !dataSet()) {
        m_loading = true;
        const int i = findText(keepText);
        setCurrentIndex(i);
        setEditText(keepText);
        m_loading = false;
    } else {
        refreshFromField();
    }
}

void DbLookupCombo::refreshFromField()
{
    if (m_link->fieldName().isEmpty() || !dataSet()) {
        setEnabled(!m_locked);
        return;
    }
    ClientDataSet *ds = dataSet();
    // While the user is typing and the dataset is still editing, a refresh would overwrite that
    // text, so it is skipped.
    if (m_dirty && ds && ds->isEditing())
        return;
    m_dirty = false;
    m_loading = true;
    QVariant key = linkActive(m_link) ? field()->value() : QVariant();
    // A key that is not in the list, or a null field, leaves the combo empty.
    if (!selectKey(key)) {
        setCurrentIndex(-1);
        setEditText({});
    }
    m_loading = false;
    if (lineEdit())
        lineEdit()->setReadOnly(!canEdit());
    setEnabled(!m_locked);
}

// Keys are compared as text, so the integer 5 and the string "5" match. The first matching row
// wins, and a null key leaves the selection unchanged. The old m_loading is restored afterwards,
// so this works both inside refreshFromField and when called from outside.
bool DbLookupCombo::selectKey(const QVariant &key)
{
    if (!key.isValid() || key.isNull())
        return false;
    for (int i = 0; i < count(); ++i) {
        const QVariant k = itemData(i, Qt::UserRole);
        if (k.isValid() && k.toString() == key.toString()) {
            const bool loading = m_loading;
            m_loading = true;
            setCurrentIndex(i);
            m_loading = loading;
            return true;
        }
    }
    return false;
}

QVariant DbLookupCombo::currentKey() const
{
    const QString t = currentText();
    // MatchFixedString compares the whole text without regard to case. When two rows show the same
    // text, the key of the first one is returned.
    const int i = findText(t, Qt::MatchFixedString);
    if (i < 0)
        return {};
    return itemData(i, Qt::UserRole);
}

bool DbLookupCombo::commit()
{
    if (!m_dirty)
        return true;
    m_dirty = false;
    const QString t = currentText().trimmed();
    bool ok = true;
    // Clearing the text stores null in the field.
    if (t.isEmpty()) {
        ok = m_link->write(QVariant());
    } else {
        const QVariant key = currentKey();
        if (key.isValid()) {
            ok = m_link->write(key);
        } else {
            // Text that matches no row is refused with a message. The refreshFromField below then
            // puts the field's value back in the edit.
            MessageService::instance().error(QStringLiteral("'%1' 不在列表中").arg(t), {}, this);
            ok = false;
        }
    }
    refreshFromField();
    return ok;
}

void DbLookupCombo::focusOutEvent(QFocusEvent *event)
{
    // Pending text is written before the base class handles the focus loss.
    commit();
    QComboBox::focusOutEvent(event);
}

} // namespace zq::widgets
