/*
 * Holds both prompt implementations. One asks through a real Qt warning box. The scripted one
 * records each question and answers from a queue of prepared answers.
 */
#include "server/app/promptservice.h"

#include <QMessageBox>

namespace zq::serverapp
{

bool MessageBoxPrompt::askYesNo(QWidget *parent, const QString &title, const QString &text, bool defaultYes)
{
    const auto answer = QMessageBox::warning(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                             defaultYes ? QMessageBox::Yes : QMessageBox::No);
    return answer == QMessageBox::Yes;
}

bool ScriptedPrompt::askYesNo(QWidget *, const QString &title, const QString &text, bool defaultYes)
{
    m_shown.append({title, text, defaultYes});
    // With the queue empty, the preselected button becomes the answer, so an extra question
    // neither blocks nor fails a test.
    if (m_answers.isEmpty()) {
        ++m_unscripted;
        return defaultYes;
    }
    return m_answers.takeFirst();
}

} // namespace zq::serverapp
