/*
 * Turns Enter and Shift+Enter into focus moves inside a container by filtering key presses for the
 * whole application. The constructor parents the navigator to the container and installs it on
 * qApp, so eventFilter sees every press. It acts only when the watched object is the focused
 * widget below the container. keepsOwnEnter and the open-combo check leave Enter to controls that
 * use it, while defaultButtonAfterLastField decides when Enter in a dialog clicks the default
 * button instead of moving on. Repeated install calls return the navigator already parented to the
 * container.
 */
#include "platform/widgets/enternavigator.h"

#include "platform/widgets/messageservice.h"
#include "wire/types.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <cmath>

namespace zq::widgets
{

// Filtering at the application rather than on the container also catches key presses of children
// created after installation; the QObject parent ties the navigator's lifetime to the container.
EnterNavigator::EnterNavigator(QWidget *container) : QObject(container), m_container(container)
{
    qApp->installEventFilter(this);
}

EnterNavigator *EnterNavigator::install(QWidget *container)
{
    // Only direct children are searched, so a navigator installed on an inner widget does not
    // count for this container.
    if (auto *existing = container->findChild<EnterNavigator *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new EnterNavigator(container);
}

namespace
{
// Walks from the widget up through its parents and stops at the window, so an editor living inside
// an item view, or anything inside a button, also keeps its Enter.
bool keepsOwnEnter(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (qobject_cast<QAbstractButton *>(p) || qobject_cast<QPlainTextEdit *>(p) ||
            qobject_cast<QTextEdit *>(p) || qobject_cast<QAbstractItemView *>(p))
            return true;
        if (p->isWindow())
            break;
    }
    return false;
}

// A widget counts as a stop when it would be visible once its window shows, is enabled and takes
// Tab focus; widgets with a focus proxy are skipped.
bool acceptsFocus(QWidget *w)
{
    return w->isVisibleTo(w->window()) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
           !w->focusProxy();
}

// The enabled default button of the dialog focus is in, when focus is its last input control:
// nothing but buttons follows it in the tab order before the order wraps to the start.
QPushButton *defaultButtonAfterLastField(QWidget *container, QWidget *focus)
{
    auto *dialog = qobject_cast<QDialog *>(focus->window());
    // Only a dialog that is the container or contains it qualifies; a dialog below the container
    // gets no default-button press.
    if (!dialog || !(dialog == container || dialog->isAncestorOf(container)))
        return nullptr;
    QPushButton *defaultButton = nullptr;
    // If several enabled, visible buttons are marked default, the last one found wins.
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->isDefault() && b->isEnabled() && b->isVisibleTo(dialog))
            defaultButton = b;
    if (!defaultButton)
        return nullptr;
    // The tab order of a window is a ring starting at the window itself.
    bool afterFocus = false;
    QWidget *w = dialog;
    for (int guard = 0; guard < 10000; ++guard) {
        w = w->nextInFocusChain();
        if (!w || w == dialog)
            break;
        if (w == focus) {
            afterFocus = true;
            continue;
        }
        const bool isButton = qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w);
        // Controls before the focus are ignored; after it, any focusable non-button child ends the
        // search. Example: fields A and B, then OK and Cancel: Enter in B finds only buttons and
        // returns the default button, while Enter in A meets B and returns null.
        if (afterFocus && dialog->isAncestorOf(w) && acceptsFocus(w) && !isButton)
            return nullptr; // another input control follows
    }
    // Null when the focus never appeared in the chain.
    return afterFocus ? defaultButton : nullptr;
}
} // namespace

bool EnterNavigator::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_container)
        return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
        return false;
    // Ctrl+Enter or Alt+Enter pass through untouched; the keypad flag is allowed so numeric-pad
    // Enter works like Return.
    if (ke->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        return false;
    QWidget *focus = QApplication::focusWidget();
    // Requiring watched == focus handles each press once, at the focused widget, and not again as
    // it propagates to parents.
    if (!focus || watched != focus || !m_container->isAncestorOf(focus) || keepsOwnEnter(focus))
        return false;
    // An open combo list takes Enter for its choice.
    if (auto *combo = qobject_cast<QComboBox *>(focus); combo && combo->view() && combo->view()->isVisible())
        return false;
    // Shift+Enter never confirms; it only walks backwards.
    const bool back = ke->modifiers() & Qt::ShiftModifier;
    if (!back) {
        if (QPushButton *confirm = defaultButtonAfterLastField(m_container, focus)) {
            confirm->click();
            return true;
        }
    }
    QWidget *w = focus;
    // The press is consumed even when the chain holds no other focusable widget in the container,
    // so Enter then does nothing.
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
