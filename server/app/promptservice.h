#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace zq::serverapp
{

// The server's questions to the operator go through this, so that tests can answer them.
class PromptService
{
public:
    virtual ~PromptService() = default;
    // A warning with Yes and No; true when the operator chose Yes. defaultYes picks the
    // preselected button.
    virtual bool askYesNo(QWidget *parent, const QString &title, const QString &text, bool defaultYes) = 0;
};

// Asks with a QMessageBox.
class MessageBoxPrompt final : public PromptService
{
public:
    bool askYesNo(QWidget *parent, const QString &title, const QString &text, bool defaultYes) override;
};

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
