/*
 * Connects Qt editing widgets to fields of a client dataset. Each control owns a FieldLink that
 * listens to the dataset. The link emits refreshNeeded so the control reloads, and flushRequested
 * before a post so pending typing gets written. Text-style controls mark themselves dirty on the
 * first keystroke, enter edit state through beginEdit, and write on commit, focus loss or flush;
 * choice controls write at once. All writes go through guarded, which turns dataset and remote
 * errors into messages. EnterNavigator moves focus on Enter within a container.
 */
#include "platform/widgets/dbedits.h"

#include "wire/types.h"
#include "platform/widgets/messageservice.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <cmath>

namespace zq::widgets {

using dataset::ClientDataSet;
using dataset::Field;

// ---------------------------------------------------------------------------------------------
// FieldLink

FieldLink::FieldLink(QWidget *control) : QObject(control), m_control(control) {}

// Old connections are dropped first so the previous dataset no longer triggers refreshes; the
// emitted signal lets the control show the new dataset at once.
void FieldLink::setDataSet(ClientDataSet *dataSet)
{
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    connectDataSet();
    Q_EMIT refreshNeeded();
}

// The dataset connections do not depend on the field name, so only a refresh is needed to show the
// new field.
void FieldLink::setFieldName(const QString &name)
{
    m_fieldName = name;
    Q_EMIT refreshNeeded();
}

void FieldLink::connectDataSet()
{
    if (!m_dataSet)
        return;
    ClientDataSet *ds = m_dataSet;
    // While store() assigns a value, the dataset's own notifications are ignored; store emits a
    // single refresh itself afterwards.
    auto refresh = [this] {
        if (!m_writing)
            Q_EMIT refreshNeeded();
    };
    m_connections << connect(ds, &ClientDataSet::layoutChanged, this, refresh);
    m_connections << connect(ds, &ClientDataSet::scrolled, this, refresh);
    m_connections << connect(ds, &ClientDataSet::stateChanged, this, refresh);
    m_connections << connect(ds, &ClientDataSet::dataChanged, this, [this](Field *f) {
        if (m_writing)
            return;
        // Refreshes when the changed field is unspecified, matches the bound name
        // case-insensitively, or is not a Data field. It also refreshes when the bound field
        // itself is not a Data field, so such a field reloads on any field change.
        if (!f || f->fieldName().compare(m_fieldName, Qt::CaseInsensitive) == 0 || f->kind() != dataset::FieldKind::Data
            || (field() && field()->kind() != dataset::FieldKind::Data))
            Q_EMIT refreshNeeded();
    });
    // Gives dirty text controls a chance to write pending text before the record posts.
    m_connections << connect(ds, &ClientDataSet::aboutToPost, this, [this] { Q_EMIT flushRequested(); });
    // The control reloads its display when the dataset object goes away.
    m_connections << connect(ds, &QObject::destroyed, this, [this] { Q_EMIT refreshNeeded(); });
}

// The field is looked up by name on every call rather than cached; there is no field without both
// a dataset and a name.
Field *FieldLink::field() const
{
    if (!m_dataSet || m_fieldName.isEmpty())
        return nullptr;
    return m_dataSet->findField(m_fieldName);
}

// Requires a link that is not read-only, a field that resolves, and a field that itself allows
// changes.
bool FieldLink::canModify() const
{
    const Field *f = field();
    return !m_readOnly && f && f->canModify();
}

namespace {
// Runs a change of the bound dataset; a refusal shows its message (a silent abort shows none).
bool guarded(QWidget *control, const std::function<void()> &change)
{
    // Returns true only when the change ran without throwing; exception types other than the three
    // caught here propagate to the caller.
    try {
        change();
        return true;
    } catch (const dataset::Abort &) {
    } catch (const dataset::DataSetError &e) {
        MessageService::instance().error(e.message(), {}, control);
    } catch (const wire::RemoteError &e) {
        MessageService::instance().error(e.message(), {}, control);
    }
    return false;
}
} // namespace

// An active edit state counts as success without calling edit() again. The caller then stores the
// value into the current edit buffer.
bool FieldLink::beginEdit()
{
    if (!canModify())
        return false;
    if (m_dataSet->isEditing())
        return true;
    // The state is checked again after edit(), because edit() can return normally without entering
    // edit state.
    return guarded(m_control, [this] { m_dataSet->edit(); }) && m_dataSet->isEditing();
}

// write assigns the value as given; writeText passes text for the field to parse as edit text.
bool FieldLink::write(const QVariant &value)
{
    return store([&] { field()->setValue(value); });
}

bool FieldLink::writeText(const QString &text)
{
    return store([&] { field()->setEditText(text); });
}

// Edit state is entered before assigning. m_writing suppresses the dataset-driven refreshes during
// the assignment, and one refresh is emitted whether or not it succeeded, so a refused value is
// replaced on screen by the stored one.
bool FieldLink::store(const std::function<void()> &assign)
{
    if (!beginEdit())
        return false;
    m_writing = true;
    const bool ok = guarded(m_control, assign);
    m_writing = false;
    Q_EMIT refreshNeeded();
    return ok;
}

// The link is created as a QObject child of the control, so it is deleted together with the
// control.
DbControl::DbControl(QWidget *control) : m_link(new FieldLink(control)) {}

// Nothing is written unless the user typed since the last load. Dirty is cleared before the write
// so the refreshes that follow reload the field instead of keeping the typed text.
bool DbControl::commitText(const QString &text)
{
    if (!m_dirty)
        return true;
    m_dirty = false;
    const bool ok = m_link->writeText(text);
    refreshFromField();
    return ok;
}

namespace {
// Text of the field for a control: edit text while the control has focus, display text otherwise.
QString fieldText(const Field *f, bool editing)
{
    if (!f)
        return {};
    // A conversion error yields empty text instead of propagating out of a refresh.
    try {
        return editing ? f->editText() : f->displayText();
    } catch (const std::exception &) {
        return {};
    }
}

bool linkActive(const FieldLink *link)
{
    // A control shows field data only with a dataset that is active and a field name that
    // resolves.
    return link->dataSet() && link->dataSet()->isActive() && link->field();
}
} // namespace

// ---------------------------------------------------------------------------------------------
// DbLineEdit

DbLineEdit::DbLineEdit(QWidget *parent) : QLineEdit(parent), DbControl(this)
{
    connect(m_link, &FieldLink::refreshNeeded, this, [this] { refreshFromField(); });
    connect(m_link, &FieldLink::flushRequested, this, [this] { commit(); });
    // Dirty before the edit starts: the state change refreshes bound controls, not this text.
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_dirty = true;
        // If the dataset cannot enter edit state, the keystroke is undone by reloading the field.
        if (!m_link->beginEdit()) {
            m_dirty = false;
            refreshFromField();
        }
    });
    connect(this, &QLineEdit::editingFinished, this, [this] { commit(); });
}

void DbLineEdit::refreshFromField()
{
    ClientDataSet *ds = dataSet();
    if (m_dirty && ds && ds->isEditing())
        return; // keep what the user is typing
    m_dirty = false;
    const Field *f = field();
    // Focus selects the text form: a formatted value shows its display text until the control gets
    // focus, then its edit text.
    setText(linkActive(m_link) ? fieldText(f, hasFocus()) : QString());
    // A length limit is applied only to text fields with a positive size.
    if (f && f->dataType() == FieldType::Text && f->size() > 0)
        setMaxLength(f->size());
    setReadOnly(!canEdit());
    setEnabled(!m_locked);
}

bool DbLineEdit::commit() { return commitText(text()); }

// On focus the display text is swapped for edit text, unless unsaved typing would be lost.
void DbLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (!m_dirty && linkActive(m_link))
        setText(fieldText(field(), true));
}

void DbLineEdit::focusOutEvent(QFocusEvent *event)
{
    // The typed text is written before the base class handles focus loss; the reload afterwards
    // brings back the field's stored form.
    commit();
    QLineEdit::focusOutEvent(event);
    if (!m_dirty)
        refreshFromField();
}

void DbLineEdit::keyPressEvent(QKeyEvent *event)
{
    // F4 or Alt+Down raise the same signal as a double click and are swallowed, so one handler
    // serves keyboard and mouse.
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        Q_EMIT doubleClicked();
        return;
    }
    // Escape discards unsaved typing by reloading the field; without typing, Escape reaches the
    // base class.
    if (event->key() == Qt::Key_Escape && m_dirty) {
        m_dirty = false;
        refreshFromField();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DbLineEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    Q_EMIT doubleClicked();
}

// ---------------------------------------------------------------------------------------------
// DbMemo

DbMemo::DbMemo(QWidget *parent) : QPlainTextEdit(parent), DbControl(this)
{
    connect(m_link, &FieldLink::refreshNeeded, this, [this] { refreshFromField(); });
    connect(m_link, &FieldLink::flushRequested, this, [this] { commit(); });
    // setPlainText during a refresh also emits textChanged, so m_loading keeps a reload from
    // marking the memo dirty.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        m_dirty = true;
        if (!m_link->beginEdit()) {
            m_dirty = false;
            refreshFromField();
        }
    });
}

void DbMemo::refreshFromField()
{
    ClientDataSet *ds = dataSet();
    if (m_dirty && ds && ds->isEditing())
        return;
    m_dirty = false;
    m_loading = true;
    // A memo always shows edit text, whether or not it has focus.
    setPlainText(linkActive(m_link) ? fieldText(field(), true) : QString());
    m_loading = false;
    setReadOnly(!canEdit());
    setEnabled(!m_locked);
}

bool DbMemo::commit() { return commitText(toPlainText()); }

// A memo has no editingFinished signal in use, so it writes only on focus loss or when the link
// requests a flush.
void DbMemo::focusOutEvent(QFocusEvent *event)
{
    commit();
    QPlainTextEdit::focusOutEvent(event);
}

// ---------------------------------------------------------------------------------------------
// DbCheckBox

DbCheckBox::DbCheckBox(QWidget *parent) : QCheckBox(parent), DbControl(this)
{
    connect(m_link, &FieldLink::refreshNeeded, this, [this] { refreshFromField(); });
    // Toggling writes immediately; a refused write reloads the field so the box shows the stored
    // state again.
    connect(this, &QCheckBox::toggled, this, [this](bool checked) {
        if (m_loading)
            return;
        if (!m_link->write(checked ? m_checkedValue : m_uncheckedValue))
            refreshFromField();
    });
}

DbCheckBox::DbCheckBox(const QString &text, QWidget *parent) : DbCheckBox(parent) { setText(text); }

// For example, setValues("Y", "N") stores "Y" when checked and "N" when unchecked; the refresh
// re-reads the field under the new mapping.
void DbCheckBox::setValues(const QVariant &checkedValue, const QVariant &uncheckedValue)
{
    m_checkedValue = checkedValue;
    m_uncheckedValue = uncheckedValue;
    refreshFromField();
}

void DbCheckBox::refreshFromField()
{
    m_loading = true;
    bool checked = false;
    if (linkActive(m_link)) {
        const Field *f = field();
        const QVariant v = f->value();
        // Null or invalid values show unchecked. A Boolean field paired with a bool checked value
        // is compared as bool; otherwise the values are compared as strings. Any value other than
        // the checked value, including the unchecked value, shows unchecked.
        if (v.isValid() && !v.isNull()) {
            if (f->dataType() == FieldType::Boolean && m_checkedValue.typeId() == QMetaType::Bool)
                checked = v.toBool() == m_checkedValue.toBool();
            else
                checked = v.toString() == m_checkedValue.toString();
        }
    }
    setChecked(checked);
    m_loading = false;
    // A check box has no read-only mode, so a non-editable field disables it instead.
    setEnabled(!m_locked && canEdit());
}

// ---------------------------------------------------------------------------------------------
// DbDateEdit

namespace {
const QDate kBlankDate(1900, 1, 1); // shown as blank: the field is null
}

DbDateEdit::DbDateEdit(QWidget *parent) : QDateEdit(parent), DbControl(this)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    // With special value text set, QDateEdit shows that text whenever the value equals the
    // minimum, so the minimum date doubles as the blank.
    setMinimumDate(kBlankDate);
    setSpecialValueText(QStringLiteral(" "));
    connect(m_link, &FieldLink::refreshNeeded, this, [this] { refreshFromField(); });
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        if (m_loading)
            return;
        // Choosing the blank date stores a null; a refused write reloads the field.
        if (!m_link->write(date == kBlankDate ? QVariant() : QVariant(date)))
            refreshFromField();
    });
}

void DbDateEdit::refreshFromField()
{
    m_loading = true;
    QDate d;
    if (linkActive(m_link)) {
        try {
            d = field()->asDate();
        } catch (const std::exception &) {
        }
    }
    // A null field or failed conversion leaves d invalid, which displays as the blank date.
    setDate(d.isValid() ? d : kBlankDate);
    m_loading = false;
    setReadOnly(!canEdit());
    setEnabled(!m_locked);
}

// ---------------------------------------------------------------------------------------------
// DbSpinBox

DbSpinBox::DbSpinBox(QWidget *parent) : QDoubleSpinBox(parent), DbControl(this)
{
    // With keyboard tracking off, valueChanged fires only when typing finishes, not per keystroke,
    // and each emission writes to the field.
    setRange(-1e12, 1e12);
    setKeyboardTracking(false);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight);
    connect(m_link, &FieldLink::refreshNeeded, this, [this] { refreshFromField(); });
    connect(this, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (m_loading)
            return;
        const Field *f = field();
        // Non-floating fields receive a rounded integer (2.5 becomes 3, since llround rounds half
        // away from zero). Floating fields, or no field at all, receive the double.
        const QVariant value = f && !f->isFloating() ? QVariant(qint64(std::llround(v))) : QVariant(v);
        if (!m_link->write(value))
            refreshFromField();
    });
}

void DbSpinBox::refreshFromField()
{
    m_loading = true;
    const Field *f = field();
    int decimals = 0;
    if (f && f->isFloating()) {
        // Decimals come from the edit format, falling back to the display format; a negative
        // result is replaced by 4. Non-floating fields show 0 decimals.
        decimals = dataset::formatDecimals(f->editFormat().isEmpty() ? f->displayFormat() : f->editFormat());
        if (decimals < 0)
            decimals = 4;
    }
    setDecimals(decimals);
    double v = 0;
    if (linkActive(m_link)) {
        try {
            // A null field or failed conversion leaves the value at 0.
            v = f->asFloat();
        } catch (const std::exception &) {
        }
    }
    setValue(v);
    m_loading = false;
    setReadOnly(!canEdit());
    setEnabled(!m_locked);
}

// ---------------------------------------------------------------------------------------------
// DbComboBox

DbComboBox::DbComboBox(QWidget *parent) : QComboBox(parent), DbControl(this)
{
    setEditable(true);
    // NoInsert keeps typed text from being added to the item list.
    setInsertPolicy(QComboBox::NoInsert);
    connect(m_link, &FieldLink::refreshNeeded, this, [this] { refreshFromField(); });
    connect(m_link, &FieldLink::flushRequested, this, [this] { commit(); });
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_loading)
            return;
        // When stored values are set they run parallel to the items. For example, with items
        // {"Male","Female"} and values {"M","F"}, choosing index 1 writes "F"; without a stored
        // value, the item text is written.
        const QVariant v = index >= 0 && index < m_values.size() ? m_values.at(index) : QVariant(itemText(index));
        m_dirty = false;
        if (!m_link->write(v))
            refreshFromField();
    });
    connect(this, &QComboBox::editTextChanged, this, [this] {
        // Only typing while focused counts; programmatic text changes are ignored.
        if (m_loading || !hasFocus())
            return;
        m_dirty = true;
        if (!m_link->beginEdit()) {
            m_dirty = false;
            refreshFromField();
        }
    });
}

void DbComboBox::setItems(const QStringList &items)
{
    // m_loading keeps the signals from clear() and addItems() from writing to the field.
    m_loading = true;
    clear();
    addItems(items);
    m_loading = false;
    refreshFromField();
}

void DbComboBox::setStoredValues(const QVariantList &values)
{
    m_values = values;
    refreshFromField();
}

void DbComboBox::refreshFromField()
{
    ClientDataSet *ds = dataSet();
    if (m_dirty && ds && ds->isEditing())
        return;
    m_dirty = false;
    m_loading = true;
    if (!linkActive(m_link)) {
        setCurrentIndex(-1);
        setEditText({});
    } else if (!m_values.isEmpty()) {
        const QVariant v = field()->value();
        int found = -1;
        // Values are compared as strings and the last match wins; a null field matches nothing.
        for (int i = 0; i < m_values.size(); ++i)
            if (v.isValid() && !v.isNull() && m_values.at(i).toString() == v.toString())
                found = i;
        setCurrentIndex(found);
        // A value absent from the list still shows, as the field's display text.
        if (found < 0)
            setEditText(fieldText(field(), false));
    } else {
        const QString t = fieldText(field(), false);
        // Without stored values the items are texts; the field's display text selects a matching
        // item and is shown even when no item matches.
        const int i = findText(t);
        setCurrentIndex(i);
        setEditText(t);
    }
    m_loading = false;
    // Only the text part becomes read-only. A list choice still goes through write, which checks
    // canModify.
    if (lineEdit())
        lineEdit()->setReadOnly(!canEdit());
    setEnabled(!m_locked);
}

bool DbComboBox::commit()
{
    if (!m_dirty)
        return true;
    m_dirty = false;
    const QString t = currentText();
    QVariant v = t;
    // Typed text that matches an item with a stored value writes that value; otherwise the text
    // itself is written.
    if (!m_values.isEmpty()) {
        const int i = findText(t);
        if (i >= 0 && i < m_values.size())
            v = m_values.at(i);
    }
    const bool ok = m_link->write(v);
    refreshFromField();
    return ok;
}

void DbComboBox::focusOutEvent(QFocusEvent *event)
{
    commit();
    QComboBox::focusOutEvent(event);
}

// ---------------------------------------------------------------------------------------------
// DbLookupCombo

DbLookupCombo::DbLookupCombo(QWidget *parent) : QComboBox(parent), DbControl(this)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // A table view as the popup lets the list show several lookup columns per row.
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
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_loading)
            return;
        // The chosen row's key is read from Qt::UserRole, which reloadList sets on every cell.
        const QVariant key = itemData(index, Qt::UserRole);
        m_dirty = false;
        // Without a bound field, the combo only reports the key through keyChosen. keyChosen is
        // emitted after any write attempt, even a refused one.
        if (!m_link->fieldName().isEmpty() && dataSet()) {
            if (!m_link->write(key))
                refreshFromField();
        }
        Q_EMIT keyChosen(key);
    });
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

void DbLookupCombo::setLookup(ClientDataSet *lookupDataSet, const QString &lookupKeyField, const QString &displayField,
                              const QList<Column> &columns)
{
    // Signals from the previous lookup dataset are dropped so they no longer reload this list.
    if (m_lookup)
        disconnect(m_lookup, nullptr, this, nullptr);
    m_lookup = lookupDataSet;
    m_keyField = lookupKeyField;
    m_displayField = displayField;
    m_columns = columns;
    if (m_lookup) {
        // Changes to the lookup rows or their layout rebuild the list.
        connect(m_lookup, &ClientDataSet::layoutChanged, this, &DbLookupCombo::reloadList);
        connect(m_lookup, &ClientDataSet::rowsInserted, this, &DbLookupCombo::reloadList);
        connect(m_lookup, &ClientDataSet::rowsRemoved, this, &DbLookupCombo::reloadList);
    }
    reloadList();
}

void DbLookupCombo::reloadList()
{
    // The current text is saved so an unbound combo keeps it across the rebuild.
    const QString keepText = currentText();
    m_loading = true;
    auto *model = static_cast<QStandardItemModel *>(this->model());
    model->clear();
    QList<Column> cols = m_columns;
    // Without configured columns, the list is one 20-character column of the display field.
    if (cols.isEmpty())
        cols << Column{m_displayField, {}, 20};
    int displayColumn = -1;
    for (int i = 0; i < cols.size(); ++i)
        if (cols.at(i).field.compare(m_displayField, Qt::CaseInsensitive) == 0)
            displayColumn = i;
    // A display field missing from the columns is appended with width 0, hidden, so the combo can
    // still take its text from that column.
    if (displayColumn < 0) {
        cols << Column{m_displayField, {}, 0};
        displayColumn = int(cols.size()) - 1;
    }
    QStringList titles;
    for (const Column &c : cols) {
        const Field *f = m_lookup ? m_lookup->findField(c.field) : nullptr;
        // The title falls back from the column's own title to the field's display label, then to
        // the raw field name.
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
    // The combo's text and findText use the display column.
    setModelColumn(displayColumn);
    m_view->horizontalHeader()->setVisible(cols.size() > 1);
    // Widths are given in digit widths. With a 7-pixel digit, width 10 becomes 10*7+12 = 82
    // pixels; columns of width 0 or less are hidden and not counted.
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    int total = 0;
    for (int i = 0; i < cols.size(); ++i) {
        const int w = cols.at(i).width * digit + 12;
        m_view->setColumnHidden(i, cols.at(i).width <= 0);
        if (cols.at(i).width > 0) {
            m_view->setColumnWidth(i, w);
            total += w;
        }
    }
    // The popup is never narrower than the combo itself.
    m_view->setMinimumWidth(std::max(total + 20, width()));
    m_loading = false;
    // An unbound combo restores its previous text, selecting the matching row if one exists.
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
    // An unbound combo has no field to show; only the lock state applies.
    if (m_link->fieldName().isEmpty() || !dataSet()) {
        setEnabled(!m_locked);
        return;
    }
    ClientDataSet *ds = dataSet();
    if (m_dirty && ds && ds->isEditing())
        return;
    m_dirty = false;
    m_loading = true;
    // An inactive link gives an invalid key, which clears the selection and text.
    QVariant key = linkActive(m_link) ? field()->value() : QVariant();
    if (!selectKey(key)) {
        setCurrentIndex(-1);
        setEditText({});
    }
    m_loading = false;
    if (lineEdit())
        lineEdit()->setReadOnly(!canEdit());
    setEnabled(!m_locked);
}

// Keys are compared as strings, so an integer 5 matches a stored "5", and the first match wins.
// m_loading is restored to its prior value because this may run inside a load.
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
    // MatchFixedString matches the whole text case-insensitively; text matching no row yields an
    // invalid key.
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
    // Blank text clears the field. Text matching a row writes that row's key. Unknown text is
    // reported and nothing is written; the refresh then restores the field's value.
    if (t.isEmpty()) {
        ok = m_link->write(QVariant());
    } else {
        const QVariant key = currentKey();
        if (key.isValid()) {
            ok = m_link->write(key);
        } else {
            MessageService::instance().error(QStringLiteral("'%1' 不在列表中").arg(t), {}, this);
            ok = false;
        }
    }
    refreshFromField();
    return ok;
}

void DbLookupCombo::focusOutEvent(QFocusEvent *event)
{
    commit();
    QComboBox::focusOutEvent(event);
}

// ---------------------------------------------------------------------------------------------
// DbButtonEdit

DbButtonEdit::DbButtonEdit(QWidget *parent) : QWidget(parent), DbControl(this)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edit"));
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("button"));
    m_button->setText(QStringLiteral("…"));
    // The button takes no focus, so clicking it keeps focus in the edit.
    m_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    // Focus given to the composite goes to the inner edit.
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);
    // The filter handles double click, F4, Alt+Down, Escape and focus-out on the inner edit.
    m_edit->installEventFilter(this);
    connect(m_button, &QToolButton::clicked, this, &DbButtonEdit::buttonClicked);
    connect(m_link, &FieldLink::refreshNeeded, this, [this] { refreshFromField(); });
    connect(m_link, &FieldLink::flushRequested, this, [this] { commit(); });
    connect(m_edit, &QLineEdit::textEdited, this, [this] {
        // Without a bound field the edit behaves as a plain text box.
        if (m_link->fieldName().isEmpty() || !dataSet())
            return; // unbound: plain text
        m_dirty = true;
        if (!m_link->beginEdit()) {
            m_dirty = false;
            refreshFromField();
        }
    });
    connect(m_edit, &QLineEdit::editingFinished, this, [this] {
        // The field is written before editingFinished is re-emitted, so listeners see the stored
        // value.
        commit();
        Q_EMIT editingFinished();
    });
}

QString DbButtonEdit::text() const { return m_edit->text(); }
void DbButtonEdit::setText(const QString &text) { m_edit->setText(text); }
void DbButtonEdit::setButtonVisible(bool visible) { m_button->setVisible(visible); }

void DbButtonEdit::refreshFromField()
{
    // An unbound control keeps its text; only the lock state applies.
    if (m_link->fieldName().isEmpty() || !dataSet()) {
        setEnabled(!m_locked);
        return;
    }
    ClientDataSet *ds = dataSet();
    if (m_dirty && ds && ds->isEditing())
        return;
    m_dirty = false;
    const Field *f = field();
    m_edit->setText(linkActive(m_link) ? fieldText(f, m_edit->hasFocus()) : QString());
    if (f && f->dataType() == FieldType::Text && f->size() > 0)
        m_edit->setMaxLength(f->size());
    m_edit->setReadOnly(!canEdit());
    setEnabled(!m_locked);
}

bool DbButtonEdit::commit() { return commitText(m_edit->text()); }

// Double click, F4 and Alt+Down trigger the button's action and are consumed. Escape with unsaved
// typing reloads the field. Focus loss commits and then still passes on.
bool DbButtonEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            Q_EMIT buttonClicked();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            if (ke->key() == Qt::Key_F4 || (ke->key() == Qt::Key_Down && (ke->modifiers() & Qt::AltModifier))) {
                Q_EMIT buttonClicked();
                return true;
            }
            if (ke->key() == Qt::Key_Escape && m_dirty) {
                m_dirty = false;
                refreshFromField();
                return true;
            }
        }
        if (event->type() == QEvent::FocusOut)
            commit();
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// EnterNavigator

EnterNavigator::EnterNavigator(QWidget *container) : QObject(container), m_container(container)
{
    // The filter is application-wide so it sees key presses for any widget; eventFilter then
    // limits it to the container.
    qApp->installEventFilter(this);
}

EnterNavigator *EnterNavigator::install(QWidget *container)
{
    // A container gets at most one navigator; a second install returns the existing one.
    if (auto *existing = container->findChild<EnterNavigator *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new EnterNavigator(container);
}

namespace {
// Buttons, text editors and item views, and widgets inside them, keep Enter for themselves. The
// walk stops at the window boundary.
bool keepsOwnEnter(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (qobject_cast<QAbstractButton *>(p) || qobject_cast<QPlainTextEdit *>(p) || qobject_cast<QTextEdit *>(p)
            || qobject_cast<QAbstractItemView *>(p))
            return true;
        if (p->isWindow())
            break;
    }
    return false;
}

bool acceptsFocus(QWidget *w)
{
    // Widgets with a focus proxy are skipped, since the proxy target appears in the focus chain on
    // its own.
    return w->isVisibleTo(w->window()) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}
} // namespace

bool EnterNavigator::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_container)
        return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
        return false;
    // Only plain Enter or Shift+Enter are handled; the keypad flag is allowed, any other modifier
    // lets the key through.
    if (ke->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        return false;
    QWidget *focus = QApplication::focusWidget();
    // The filter sees the event again for each parent it propagates to. Only the copy delivered to
    // the focused widget inside the container is handled.
    if (!focus || watched != focus || !m_container->isAncestorOf(focus) || keepsOwnEnter(focus))
        return false;
    // An open combo list takes Enter for its choice.
    if (auto *combo = qobject_cast<QComboBox *>(focus); combo && combo->view() && combo->view()->isVisible())
        return false;
    // Shift+Enter moves backward, like Shift+Tab.
    const bool back = ke->modifiers() & Qt::ShiftModifier;
    QWidget *w = focus;
    // The walk is capped at 1000 steps and ends on a null widget or a return to the start. From
    // here on, Enter is consumed even when no target is found.
    for (int guard = 0; guard < 1000; ++guard) {
        w = back ? w->previousInFocusChain() : w->nextInFocusChain();
        if (!w || w == focus)
            return true;
        if (m_container->isAncestorOf(w) && acceptsFocus(w)) {
            w->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return true;
        }
    }
    return true;
}

} // namespace zq::widgets
