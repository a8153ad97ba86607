/*
 * Combines a line edit and a tool button in one widget bound to a field through the DbControl
 * link. Field changes arrive as refreshNeeded and are shown by refreshFromField, unless the user
 * holds unsaved text during an edit. Typing marks the control dirty and opens an edit on the
 * dataset. The text is written on editingFinished, on focus-out, or when the link asks for a
 * flush.
 */
#include "platform/widgets/dbbuttonedit.h"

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
    // A button without focus leaves focus in the line edit when clicked, so clicking it does not
    // trigger a focus-out commit.
    m_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    // Focusing the composite widget focuses the line edit.
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);
    // The filter catches double-clicks, keys and focus-out on the line edit.
    m_edit->installEventFilter(this);
    connect(m_button, &QToolButton::clicked, this, &DbButtonEdit::buttonClicked);
    connect(m_link, &FieldLink::refreshNeeded, this, [this] { refreshFromField(); });
    connect(m_link, &FieldLink::flushRequested, this, [this] { commit(); });
    // textEdited fires only for user input, not for setText, so refreshes never mark the control
    // dirty. If the edit cannot begin, the field's text is shown again.
    connect(m_edit, &QLineEdit::textEdited, this, [this] {
        if (m_link->fieldName().isEmpty() || !dataSet())
            return; // unbound: plain text
        m_dirty = true;
        if (!m_link->beginEdit()) {
            m_dirty = false;
            refreshFromField();
        }
    });
    // The text is written before the signal, so listeners see the field already updated.
    connect(m_edit, &QLineEdit::editingFinished, this, [this] {
        commit();
        Q_EMIT editingFinished();
    });
}

DbButtonEdit::~DbButtonEdit()
{
    // The line edit outlives this object's own part: a focused one loses the focus while the
    // widget is taken down and would then report its editing finished to an object that is no
    // longer a DbButtonEdit.
    m_edit->disconnect(this);
    m_edit->removeEventFilter(this);
}

QString DbButtonEdit::text() const
{
    return m_edit->text();
}
void DbButtonEdit::setText(const QString &text)
{
    m_edit->setText(text);
}
void DbButtonEdit::setButtonVisible(bool visible)
{
    m_button->setVisible(visible);
}

void DbButtonEdit::refreshFromField()
{
    // Unbound controls keep their text and only update the enabled state.
    if (m_link->fieldName().isEmpty() || !dataSet()) {
        setEnabled(!m_locked);
        return;
    }
    ClientDataSet *ds = dataSet();
    // While the dataset is editing, unsaved typed text is not overwritten.
    if (m_dirty && ds && ds->isEditing())
        return;
    m_dirty = false;
    const Field *f = field();
    // An inactive link shows empty text.
    m_edit->setText(linkActive(m_link) ? fieldText(f, m_edit->hasFocus()) : QString());
    // Text fields with a size limit the input to that length.
    if (f && f->dataType() == FieldType::Text && f->size() > 0)
        m_edit->setMaxLength(f->size());
    m_edit->setReadOnly(!canEdit());
    setEnabled(!m_locked);
}

bool DbButtonEdit::commit()
{
    return commitText(m_edit->text());
}

bool DbButtonEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            Q_EMIT buttonClicked();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            if (ke->key() == Qt::Key_F4 ||
                (ke->key() == Qt::Key_Down && (ke->modifiers() & Qt::AltModifier))) {
                Q_EMIT buttonClicked();
                return true;
            }
            // Escape discards typed text and shows the field again; without pending text it passes
            // through.
            if (ke->key() == Qt::Key_Escape && m_dirty) {
                m_dirty = false;
                refreshFromField();
                return true;
            }
        }
        // Focus-out writes the text but is not consumed.
        if (event->type() == QEvent::FocusOut)
            commit();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zq::widgets
