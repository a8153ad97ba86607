/*
 * Keeps a line edit in step with one dataset field. It shows display text while unfocused and edit
 * text while focused. The first keystroke puts the dataset into edit state, and the typed text is
 * written when editing finishes, focus leaves, or the link asks for a flush. Escape discards
 * unsaved typing, and F4, Alt+Down and double click all emit doubleClicked.
 */
#include "platform/widgets/dblineedit.h"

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

DbLineEdit::DbLineEdit(QWidget *parent) : QLineEdit(parent), DbControl(this)
{
    connect(m_link, &FieldLink::refreshNeeded, this, [this] { refreshFromField(); });
    connect(m_link, &FieldLink::flushRequested, this, [this] { commit(); });
    // Dirty before the edit starts: the state change refreshes bound controls, not this text.
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_dirty = true;
        // If the dataset refuses edit state, the keystroke is undone by reloading the field.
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
    // Focus chooses edit text; otherwise display text is shown.
    setText(linkActive(m_link) ? fieldText(f, hasFocus()) : QString());
    if (f && f->dataType() == FieldType::Text && f->size() > 0)
        setMaxLength(f->size());
    setReadOnly(!canEdit());
    setEnabled(!m_locked);
}

bool DbLineEdit::commit()
{
    return commitText(text());
}

void DbLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Unsaved typing is kept; otherwise focus swaps in the edit text.
    if (!m_dirty && linkActive(m_link))
        setText(fieldText(field(), true));
}

void DbLineEdit::focusOutEvent(QFocusEvent *event)
{
    // The typed text is written before the base handler runs; the reload afterwards restores the
    // field's stored form.
    commit();
    QLineEdit::focusOutEvent(event);
    if (!m_dirty)
        refreshFromField();
}

void DbLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4 ||
        (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        Q_EMIT doubleClicked();
        return;
    }
    // Escape reloads the field only when there is unsaved typing; otherwise the base class
    // receives it.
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

} // namespace zq::widgets
