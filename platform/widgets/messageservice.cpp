/*
 * Sends every message of the client through one shared service. In a normal run it shows a real
 * MessageBox; in scripted mode it answers with no box at all. show fills in the request's
 * defaults, takes the answer from the script queue or from the modal box, and appends a
 * ShownMessage record either way. The helpers from information to confirm only build requests for
 * show. The answer queue, reconcile queue, unexpected count and record persist between calls until
 * reset clears them. The reconcile dialog reads its own queue through takeReconcileAnswer.
 */
#include "platform/widgets/messageservice.h"

#include "platform/widgets/messagebox.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTranslator>

namespace zq::widgets
{

MessageService &MessageService::instance()
{
    // A function-local static, created on the first call and shared by every caller after that.
    static MessageService service;
    return service;
}

QString defaultTitle(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information:
        return QStringLiteral("提示");
    case MessageKind::Warning:
        return QStringLiteral("警告");
    case MessageKind::Error:
        return QStringLiteral("错误");
    case MessageKind::Question:
        return QStringLiteral("询问");
    case MessageKind::Reconcile:
        return QStringLiteral("更新错误");
    }
    // A value outside the enum falls through to an empty title.
    return {};
}

namespace
{
// Walks a fixed priority order rather than the flags' bit order. Yes|No gives Yes, No|Cancel gives
// No, and an empty set falls back to Ok.
Button firstButton(Buttons buttons)
{
    for (Button b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel,
                     QMessageBox::Retry, QMessageBox::Ignore, QMessageBox::Abort, QMessageBox::Close})
        if (buttons.testFlag(b))
            return b;
    return QMessageBox::Ok;
}

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
    // Reconcile shares the Critical icon with Error.
    case MessageKind::Reconcile:
        return QMessageBox::Critical;
    case MessageKind::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}
} // namespace

Button MessageService::show(const MessageRequest &request)
{
    ShownMessage shown;
    shown.kind = request.kind;
    shown.title = request.title.isEmpty() ? defaultTitle(request.kind) : request.title;
    shown.text = request.text;
    // An empty set of buttons becomes Ok, so every box has something to press and the default
    // below always finds a button.
    shown.buttons = request.buttons ? request.buttons : Buttons(QMessageBox::Ok);
    shown.defaultButton =
        request.defaultButton != QMessageBox::NoButton ? request.defaultButton : firstButton(shown.buttons);

    if (m_scripted) {
        // A box with one button asks nothing: it takes no scripted answer.
        if (QList<Button>{QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel,
                          QMessageBox::Close}
                .contains(static_cast<Button>(int(shown.buttons)))) {
            // Reached only when the whole set is exactly one of Ok, Yes, No, Cancel or Close. A
            // combined value such as Yes|No is not in that list, and neither is a lone Retry,
            // Ignore or Abort; those still draw from the queue.
            shown.answer = static_cast<Button>(int(shown.buttons));
        } else if (!m_answers.isEmpty()) {
            // Answers are consumed in request order, and an answer is not checked against the
            // buttons offered.
            shown.answer = m_answers.takeFirst();
        } else {
            shown.answer = shown.defaultButton;
            // With the script used up, the default button answers and the request is counted in
            // m_unexpected, which unexpectedCount reports.
            ++m_unexpected;
        }
        // The scripted record is never trimmed; the 200-entry cap below applies only to a normal
        // run.
        m_shown.append(shown);
        return shown.answer;
    }

    // The box sits over the window that asked; without one, over the active window.
    QWidget *parent = request.parent ? request.parent : QApplication::activeWindow();
    // The box lives on the stack and runs through exec, so show blocks in a nested event loop
    // until it closes.
    MessageBox box(iconOf(request.kind), shown.title, shown.text, shown.buttons, parent);
    box.setDefaultButton(shown.defaultButton);
    // Escape answers Cancel when offered, else No (or the only button).
    if (shown.buttons.testFlag(QMessageBox::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    else if (shown.buttons.testFlag(QMessageBox::No))
        box.setEscapeButton(QMessageBox::No);
    const int result = box.exec();
    shown.answer = static_cast<Button>(result);
    // exec returns the standard button pressed. Example: an Ok|Retry box closed from its frame has
    // neither Cancel nor No, so it answers its default, Ok.
    if (!shown.buttons.testFlag(shown.answer)) // closed by the window manager
        shown.answer = shown.buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
                       : shown.buttons.testFlag(QMessageBox::No)   ? QMessageBox::No
                                                                   : shown.defaultButton;
    // Trimming drops the oldest entries so that at most 200 remain; at 201 entries, only the first
    // is removed.
    m_shown.append(shown);
    // A normal run keeps only a short history.
    if (m_shown.size() > 200)
        m_shown.remove(0, m_shown.size() - 200);
    return shown.answer;
}

void MessageService::information(const QString &text, const QString &title, QWidget *parent)
{
    // With Ok as the only button, these three helpers take the one-button path when scripted and
    // never consume a queued answer.
    show({MessageKind::Information, text, title, QMessageBox::Ok, QMessageBox::Ok, parent});
}

void MessageService::warning(const QString &text, const QString &title, QWidget *parent)
{
    show({MessageKind::Warning, text, title, QMessageBox::Ok, QMessageBox::Ok, parent});
}

void MessageService::error(const QString &text, const QString &title, QWidget *parent)
{
    show({MessageKind::Error, text, title, QMessageBox::Ok, QMessageBox::Ok, parent});
}

Button MessageService::question(const QString &text, const QString &title, Buttons buttons,
                                Button defaultButton, QWidget *parent)
{
    return show({MessageKind::Question, text, title, buttons, defaultButton, parent});
}

bool MessageService::confirm(const QString &text, const QString &title, bool defaultYes, QWidget *parent)
{
    // Any answer other than Yes reads as false, including a scripted answer such as Cancel that
    // was not even offered.
    return question(text, title, QMessageBox::Yes | QMessageBox::No,
                    defaultYes ? QMessageBox::Yes : QMessageBox::No, parent) == QMessageBox::Yes;
}

void MessageService::script(const QList<Button> &answers)
{
    // The new answers are added after any still queued rather than replacing them.
    m_scripted = true;
    m_answers.append(answers);
}

void MessageService::setScripted(bool scripted)
{
    // Turning scripting off keeps both queues and the record; only reset empties them.
    m_scripted = scripted;
}

void MessageService::scriptReconcile(const QList<int> &actions)
{
    m_scripted = true;
    // show never reads this queue; only takeReconcileAnswer does.
    m_reconcileAnswers.append(actions);
}

bool MessageService::takeReconcileAnswer(int *action)
{
    // When the queue is empty, *action is left untouched and ReconcileDialog::ask keeps its Skip.
    if (m_reconcileAnswers.isEmpty())
        return false;
    *action = m_reconcileAnswers.takeFirst();
    return true;
}

QStringList MessageService::shownTexts() const
{
    QStringList out;
    for (const ShownMessage &m : m_shown)
        out << m.text;
    return out;
}

void MessageService::reset()
{
    m_scripted = false;
    m_answers.clear();
    m_reconcileAnswers.clear();
    m_shown.clear();
    m_unexpected = 0;
}

// Each catalogue gets its own QTranslator parented to app, and one that fails to load is deleted
// at once, so only loaded catalogues are installed. Only qtbase_zh_CN decides the result, so a
// missing qt_zh_CN on its own still returns true.
bool installChineseTranslations(QApplication &app)
{
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool base = false;
    for (const char *name : {"qtbase_zh_CN", "qt_zh_CN"}) {
        auto *tr = new QTranslator(&app);
        if (tr->load(QLatin1String(name), dir)) {
            QApplication::installTranslator(tr);
            if (QLatin1String(name) == QLatin1String("qtbase_zh_CN"))
                base = true;
        } else {
            delete tr;
        }
    }
    return base;
}

} // namespace zq::widgets
