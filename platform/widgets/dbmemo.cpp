/*
 * Binds a plain-text editor to a memo field. Each change the user makes marks the control dirty
 * and asks the dataset to enter edit state; commit hands the whole text to commitText on focus
 * loss or when the link requests a flush.
 */
#include "platform/widgets/dbmemo.h"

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

DbMemo::DbMemo(QWidget *parent) : QPlainTextEdit(parent), DbControl(this)
{
    connect(m_link, &FieldLink::refreshNeeded, this, [this] { refreshFromField(); });
    connect(m_link, &FieldLink::flushRequested, this, [this] { commit(); });
    // m_loading keeps the setPlainText in refreshFromField from counting as a user edit.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        m_dirty = true;
        // If edit state is refused, the typed text is thrown away and the field's value is shown
        // again.
        if (!m_link->beginEdit()) {
            m_dirty = false;
            refreshFromField();
        }
    });
}

void DbMemo::refreshFromField()
{
    ClientDataSet *ds = dataSet();
    // Keeps unsaved typing on screen while the dataset is still editing.
    if (m_dirty && ds && ds->isEditing())
        return;
    m_dirty = false;
    m_loading = true;
    setPlainText(linkActive(m_link) ? fieldText(field(), true) : QString());
    m_loading = false;
    setReadOnly(!canEdit());
    setEnabled(!m_locked);
}

bool DbMemo::commit()
{
    return commitText(toPlainText());
}

void DbMemo::focusOutEvent(QFocusEvent *event)
{
    commit();
    QPlainTextEdit::focusOutEvent(event);
}

} // namespace zq::widgets
