#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

class QApplication;
class QWidget;

namespace zq::widgets
{

enum class MessageKind { Information, Warning, Error, Question, Reconcile };

using Button = QMessageBox::StandardButton;
using Buttons = QMessageBox::StandardButtons;

// One message box request.
struct MessageRequest {
    MessageKind kind = MessageKind::Information;
    QString text;
    QString title; // empty: a default per kind ("提示", "警告", "错误", "询问")
    Buttons buttons = QMessageBox::Ok;
    Button defaultButton = QMessageBox::NoButton; // NoButton: the first of the buttons
    QWidget *parent = nullptr;
};

// What was shown and what was answered (for tests).
struct ShownMessage {
    MessageKind kind = MessageKind::Information;
    QString title;
    QString text;
    Buttons buttons;
    Button defaultButton = QMessageBox::NoButton;
    Button answer = QMessageBox::NoButton;
    int reconcileAction = -1; // Reconcile: the zq::dataset::ReconcileAction chosen
};

// The one place every message box of the client goes through.
//
// Normal run: shows a real message box (modal, centred over the window that asked; see
// MessageBox). Scripted (tests): no box is shown; each request
// with a choice of buttons takes the next answer of the script queue (a box with one button just
// answers it); when the queue is empty the default button is answered and the request counts
// as unexpected. Every request is recorded either way.
class MessageService
{
public:
    static MessageService &instance();

    Button show(const MessageRequest &request);

    void information(const QString &text, const QString &title = {}, QWidget *parent = nullptr);
    void warning(const QString &text, const QString &title = {}, QWidget *parent = nullptr);
    void error(const QString &text, const QString &title = {}, QWidget *parent = nullptr);
    // Yes/No by default; returns the button chosen (Escape/closing gives Cancel if offered,
    // else No).
    Button question(const QString &text, const QString &title = {},
                    Buttons buttons = QMessageBox::Yes | QMessageBox::No,
                    Button defaultButton = QMessageBox::NoButton, QWidget *parent = nullptr);
    bool confirm(const QString &text, const QString &title = {}, bool defaultYes = true,
                 QWidget *parent = nullptr); // Yes/No question -> true for Yes

    // ---- scripting for tests ----
    void script(const QList<Button> &answers); // enables scripted mode and appends answers
    void setScripted(bool scripted);           // scripted with no answers: defaults are answered
    bool isScripted() const { return m_scripted; }
    int pendingAnswers() const { return int(m_answers.size()); }
    int unexpectedCount() const { return m_unexpected; } // requests answered with no script left
    // Scripted answers for the reconcile dialog: values of zq::dataset::ReconcileAction as int.
    void scriptReconcile(const QList<int> &actions);
    bool takeReconcileAnswer(int *action); // false when none is queued

    const QList<ShownMessage> &shown() const { return m_shown; }
    QStringList shownTexts() const;
    ShownMessage last() const { return m_shown.isEmpty() ? ShownMessage{} : m_shown.last(); }
    void record(const ShownMessage &message) { m_shown.append(message); }
    void clearShown() { m_shown.clear(); }
    // Back to the unscripted state with an empty record.
    void reset();

private:
    MessageService() = default;
    bool m_scripted = false;
    QList<Button> m_answers;
    QList<int> m_reconcileAnswers;
    QList<ShownMessage> m_shown;
    int m_unexpected = 0;
};

// Short forms used by the windows.
inline MessageService &messages()
{
    return MessageService::instance();
}

// Default caption of a kind ("提示", "警告", "错误", "询问", "更新错误").
QString defaultTitle(MessageKind kind);

// Loads Qt's Chinese translations (qtbase_zh_CN and qt_zh_CN from the Qt translations folder)
// so that standard buttons read 是/否/确定/取消. Returns true when qtbase's catalogue loaded.
bool installChineseTranslations(QApplication &app);

} // namespace zq::widgets

// Tests and windows that script answers reach the scope helper through this header too.
#include "platform/widgets/scriptedmessages.h"
