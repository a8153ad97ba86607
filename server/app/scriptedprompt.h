#pragma once

#include "server/app/promptservice.h"

namespace zq::serverapp
{

// Answers from a script and records every question shown. A question beyond the script is
// answered with its preselected button and counted in unscripted().
class ScriptedPrompt final : public PromptService
{
public:
    struct Shown {
        QString title;
        QString text;
        bool defaultYes = false;
    };

    void addAnswer(bool yes) { m_answers.append(yes); }
    const QList<Shown> &shown() const { return m_shown; }
    int unscripted() const { return m_unscripted; }
    int pendingAnswers() const { return static_cast<int>(m_answers.size()); }

    bool askYesNo(QWidget *parent, const QString &title, const QString &text, bool defaultYes) override;

private:
    QList<bool> m_answers;
    QList<Shown> m_shown;
    int m_unscripted = 0;
};

} // namespace zq::serverapp
