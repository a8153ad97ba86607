/*
 * Binds an editable combo box to a field, optionally mapping items to parallel stored values in
 * m_values. Choosing an item writes at once; typing marks the control dirty and begins an edit,
 * and commit writes it on focus-out or when the link flushes. m_loading suppresses the writes that
 * programmatic changes would otherwise cause.
 */
#include "platform/widgets/dbcombobox.h"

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

DbComboBox::DbComboBox(QWidget *parent) : QComboBox(parent), DbControl(this)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(m_link, &FieldLink::refreshNeeded, this, [this] { refreshFromField(); });
    connect(m_link, &FieldLink::flushRequested, this, [this] { commit(); });
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_loading)
            return;
        // An index without a stored value writes the item's text.
        const QVariant v =
            index >= 0 && index < m_values.size() ? m_values.at(index) : QVariant(itemText(index));
        m_dirty = false;
        if (!m_link->write(v))
            refreshFromField();
    });
    connect(this, &QComboBox::editTextChanged, this, [this] {
        // editTextChanged also fires for programmatic changes; only a focused control counts as
        // user typing.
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
        // Values compare as text, and the last match wins.
        for (int i = 0; i < m_values.size(); ++i)
            if (v.isValid() && !v.isNull() && m_values.at(i).toString() == v.toString())
                found = i;
        setCurrentIndex(found);
        // A value with no listed item is still shown as free text.
        if (found < 0)
            setEditText(fieldText(field(), false));
    } else {
        const QString t = fieldText(field(), false);
        // findText returns -1 for text not in the list, which clears the selection while keeping
        // the text.
        const int i = findText(t);
        setCurrentIndex(i);
        setEditText(t);
    }
    m_loading = false;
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
    // Typed text equal to an item writes that item's stored value: with items "Yes","No" and
    // values 1,0, typing "No" writes 0.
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
    // Pending text is written before Qt handles the focus loss.
    commit();
    QComboBox::focusOutEvent(event);
}

} // namespace zq::widgets
