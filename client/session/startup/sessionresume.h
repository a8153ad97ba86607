#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace zq::session
{
class TData;

// Keeps a running session through a lost server. When a connection of the data module breaks
// (or a call finds it broken), it tells the user "与服务器的连接已中断" and offers to reconnect;
// reconnecting connects again to the session's server, binds the same account set and logs the
// same user in again, asking for the password (the client never keeps one). The data module's
// datasets stay open through all of it, so what the windows hold unsaved can be saved once the
// connection is back.
class SessionResume : public QObject
{
    Q_OBJECT
public:
    SessionResume(TData &data, QWidget *window);

    // The question the user is asked when the connection is gone.
    static QString question();

    // Asks once and, on yes, tries once; true when the session is back.
    bool offer();
    // One attempt without asking first; shows why when it fails.
    bool resume();
    // Both connections are up.
    bool connected() const;

private:
    void noticeDrop();

    TData &m_data;
    QPointer<QWidget> m_window;
    bool m_busy = false;
    bool m_scheduled = false;
};

} // namespace zq::session
