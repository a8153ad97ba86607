/*
 * Records each question, then answers from the front of the scripted queue, or with defaultYes
 * once the queue is empty.
 */
#include "server/app/scriptedprompt.h"

namespace zq::serverapp
{

bool ScriptedPrompt::askYesNo(QWidget *, const QString &title, const QString &text, bool defaultYes)
{
    m_shown.append({title, text, defaultYes});
    if (m_answers.isEmpty()) {
        ++m_unscripted;
        return defaultYes;
    }
    return m_answers.takeFirst();
}

} // namespace zq::serverapp
