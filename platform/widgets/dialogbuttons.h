#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace zq::widgets
{

// The confirm/cancel row every dialog of the system ends with: right-aligned, the look's button
// size and gap (see visualsystem.h), neither button is
// an auto-default (Enter moves between controls, see EnterNavigator), cancel rejects the dialog.
struct DialogButtons {
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    QHBoxLayout *row = nullptr; // not yet in any layout: the caller places it
};

DialogButtons makeDialogButtons(QDialog *dialog, const QString &okText = QStringLiteral("确定(&O)"),
                                const QString &okName = QStringLiteral("btnOK"),
                                const QString &cancelText = QStringLiteral("取消(&C)"));

} // namespace zq::widgets
