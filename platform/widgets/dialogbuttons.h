#pragma once

#include "platform/widgets/visualsystem.h"

#include <QString>

class QDialog;
class QHBoxLayout;
class QLayout;
class QPushButton;

namespace zq::widgets
{

// Space between neighbouring dialog buttons, in pixels (the look's button gap).
constexpr int kDialogButtonGap = look::kButtonGap;

// The confirm/cancel row every dialog of the system ends with: right-aligned, the standard gap
// between the buttons, each button at least the look's button size, the confirm button is the dialog's
// default button (Enter confirms where no control takes Enter for itself; from the last field, see
// EnterNavigator), Enter on a focused button presses that button, and cancel rejects the dialog (as Escape
// does).
struct DialogButtons {
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QHBoxLayout *row = nullptr; // not yet in any layout: the caller places it
};

DialogButtons makeDialogButtons(QDialog *dialog, const QString &okText = QStringLiteral("确定(&O)"),
                                const QString &okName = QStringLiteral("btnOK"),
                                const QString &cancelText = QStringLiteral("取消(&C)"));

// Lays out a small form dialog: the form above, the confirm/cancel row below, at least minWidth
// wide, Enter moving from field to field (EnterNavigator). Answers the buttons.
DialogButtons layoutFormDialog(QDialog *dialog, QLayout *form, int minWidth, const QString &okText,
                               const QString &okName, const QString &cancelText = QStringLiteral("取消"));

} // namespace zq::widgets
