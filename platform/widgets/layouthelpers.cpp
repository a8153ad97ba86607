/*
 * Builds the layouts and buttons that the code-built views use. columnLayout makes a vertical
 * layout set on the owner and passes it to useWindowMargins. buttonRow makes a horizontal row,
 * passes it to useInnerSpacing and closes it with a stretch. actionButton makes a named push
 * button whose click hands its action to runAction.
 */
#include "platform/widgets/layouthelpers.h"

#include "platform/widgets/actionrunner.h"
#include "platform/widgets/visualsystem.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq::widgets
{

QVBoxLayout *columnLayout(QWidget *owner, std::initializer_list<QWidget *> widgets)
{
    auto *layout = new QVBoxLayout(owner);
    useWindowMargins(layout);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    return layout;
}

QHBoxLayout *buttonRow(std::initializer_list<QWidget *> widgets)
{
    auto *row = new QHBoxLayout;
    useInnerSpacing(row);
    for (QWidget *w : widgets)
        row->addWidget(w);
    // The stretch takes all the spare width, so the widgets stay packed at the left end of the
    // row.
    row->addStretch(1);
    return row;
}

QPushButton *actionButton(QWidget *parent, const QString &objectName, const QString &text,
                          const std::function<void()> &action)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    QObject::connect(button, &QPushButton::clicked, button,
                     [button, action, text] { runAction(button->window(), action, text); });
    return button;
}

} // namespace zq::widgets
