/*
 * Builds the OK/Cancel row of a dialog and, through layoutFormDialog, the dialog's whole layout:
 * the form above, then the button row. Only Cancel is connected, to reject; the caller has to
 * connect OK's clicked signal.
 */
#include "platform/widgets/dialogbuttons.h"

#include "platform/widgets/enternavigator.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq::widgets
{

DialogButtons makeDialogButtons(QDialog *dialog, const QString &okText, const QString &okName,
                                const QString &cancelText)
{
    DialogButtons b;
    b.ok = new QPushButton(okText, dialog);
    b.ok->setObjectName(okName);
    b.cancel = new QPushButton(cancelText, dialog);
    b.cancel->setObjectName(QStringLiteral("btnCancel"));
    // OK is the default button, so Enter presses it. Both buttons are autoDefault, so the focused
    // one takes Enter instead.
    b.ok->setAutoDefault(true);
    b.cancel->setAutoDefault(true);
    b.ok->setDefault(true);
    for (QPushButton *button : {b.ok, b.cancel})
        button->setMinimumSize(look::kButtonMinWidth, look::kButtonHeight);
    b.row = new QHBoxLayout;
    // Explicit: a dialog laid out edge to edge (spacing 0) would otherwise pass its 0 down.
    b.row->setSpacing(kDialogButtonGap);
    // The stretch pushes both buttons to the right edge.
    b.row->addStretch();
    b.row->addWidget(b.ok);
    b.row->addWidget(b.cancel);
    QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}

DialogButtons layoutFormDialog(QDialog *dialog, QLayout *form, int minWidth, const QString &okText,
                               const QString &okName, const QString &cancelText)
{
    const DialogButtons buttons = makeDialogButtons(dialog, okText, okName, cancelText);
    // Constructing with the dialog sets it as the dialog's layout, so the dialog must not already
    // have one.
    auto *main = new QVBoxLayout(dialog);
    main->addLayout(form);
    main->addLayout(buttons.row);
    dialog->setMinimumWidth(minWidth);
    EnterNavigator::install(dialog);
    return buttons;
}

} // namespace zq::widgets
