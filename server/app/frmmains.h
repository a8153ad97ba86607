#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QMenu;
class QPlainTextEdit;
class QSystemTrayIcon;
class QToolButton;

namespace zq::service
{
class StatementLog;
}
namespace zq::serverapp
{
class PromptService;
}

// The server's main window: the statement log and a few operator controls, with the tray icon
// and its menu. Kept hidden; the operator sees the tray icon, whose menu closes the server.
class TfrmMains : public QWidget
{
    Q_OBJECT
public:
    using SessionCounter = std::function<int()>;

    // sessions tells how many client sessions are live; closing asks first while there are some.
    TfrmMains(zq::service::StatementLog &log, SessionCounter sessions, zq::serverapp::PromptService &prompt,
              QWidget *parent = nullptr);

    static QString applicationTitle();  // "智启进销存服务器"
    static QString trayHint();          // the tray tool tip, at most 63 characters
    static QString closeWarningTitle(); // "COM Server Warning"
    static QString closeWarningText();
    static QIcon serverIcon();

    QSystemTrayIcon *trayIcon() const { return m_tray; }
    QMenu *popupMenu() const { return m_popup; }
    // Shows the tray icon (where the desktop has a notification area).
    void showTrayIcon();

Q_SIGNALS:
    // The window closed for good (operator confirmed, or nothing to confirm): the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void scheduleRefresh();
    void refreshLog();
    void clearLog();
    void setStayOnTop(bool onTop);
    void toggleOtherMessages();

    zq::service::StatementLog &m_log;
    SessionCounter m_sessions;
    zq::serverapp::PromptService &m_prompt;
    QPlainTextEdit *m_memo1 = nullptr;
    QPlainTextEdit *m_memo2 = nullptr;
    QCheckBox *m_stayOnTop = nullptr;
    QToolButton *m_clear = nullptr;
    QToolButton *m_other = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_popup = nullptr;
    bool m_refreshPending = false;
};
