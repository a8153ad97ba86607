/*
 * A QToolButton preset to auto-raise with text beside its icon; the text and action constructors
 * delegate to the parent-only one, so they get the same settings.
 */
#include "platform/widgets/flatbutton.h"

namespace zq::widgets
{

FlatButton::FlatButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

FlatButton::FlatButton(const QString &text, QWidget *parent) : FlatButton(parent)
{
    setText(text);
}

FlatButton::FlatButton(QAction *action, QWidget *parent) : FlatButton(parent)
{
    setDefaultAction(action);
}

void FlatButton::setTextUnderIcon(bool under)
{
    setToolButtonStyle(under ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
}

} // namespace zq::widgets
