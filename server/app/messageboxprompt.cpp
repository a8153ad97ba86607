/*
 * Asks the operator through a modal Qt warning box with Yes and No. Any result other than Yes,
 * including a dismissed box, counts as No.
 */
#include "server/app/messageboxprompt.h"

#include <QMessageBox>

namespace zq::serverapp
{

bool MessageBoxPrompt::askYesNo(QWidget *parent, const QString &title, const QString &text, bool defaultYes)
{
    const auto answer = QMessageBox::warning(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                             defaultYes ? QMessageBox::Yes : QMessageBox::No);
    return answer == QMessageBox::Yes;
}

} // namespace zq::serverapp
