#include "client/session/startup/sessionresume.h"

#include "client/data/data.h"
#include "client/data/sessioninfo.h"
#include "client/session/startup/frmlogin.h"
#include "platform/remote/connectionlost.h"
#include "platform/widgets/messageservice.h"

#include <QTimer>
#include <QWidget>

using zq::remote::RemoteConnection;
using zq::widgets::messages;

namespace zq::session
{

SessionResume::SessionResume(TData &data, QWidget *window) : m_data(data), m_window(window)
{
    // Queued: the call that found the connection broken ends (and shows its error) first.
    for (RemoteConnection *c : {&m_data.cn(), &m_data.CnBb()}) {
        connect(c, &RemoteConnection::disconnected, this, &SessionResume::noticeDrop, Qt::QueuedConnection);
        connect(c, &RemoteConnection::callWhileDisconnected, this, &SessionResume::noticeDrop,
                Qt::QueuedConnection);
    }
}

QString SessionResume::question()
{
    return zq::remote::ConnectionLost::text() + QStringLiteral("。\n是否重新连接服务器？");
}

bool SessionResume::connected() const
{
    return m_data.cn().isConnected() && m_data.CnBb().isConnected();
}

void SessionResume::noticeDrop()
{
    // Both connections usually break together: one offer for the lot.
    if (m_scheduled || m_busy)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        if (!m_busy && !connected())
            offer();
    });
}

bool SessionResume::offer()
{
    if (m_busy)
        return false;
    m_busy = true;
    // Asked once per drop or refused call: a user who declines, or whose attempt fails, is
    // asked again by the next action that needs the server.
    const bool back =
        messages().question(question(), QStringLiteral("连接中断"), QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::Yes, m_window) == QMessageBox::Yes &&
        resume();
    m_busy = false;
    return back;
}

bool SessionResume::resume()
{
    const SessionInfo before = sessionInfo();
    const bool wasBusy = m_busy;
    m_busy = true; // the drops of the old connections, noticed now, ask nothing more
    // Only the connections are replaced: disconnecting the data module would close its
    // datasets and lose what the windows hold.
    const auto dropConnections = [this] {
        m_data.CnBb().disconnectFromServer();
        m_data.cn().disconnectFromServer();
    };
    bool back = false;
    try {
        m_data.connectServer(before.serverHost, before.serverPort);
        TfrmLogin login(m_data, m_window);
        login.setResumeUser(before.userCode);
        if (!login.load()) {
            messages().error(QStringLiteral("服务器打不开帐套 %1，暂时无法重新连接").arg(before.accountNo),
                             QStringLiteral("连接中断"), m_window);
        } else if (login.exec() == QDialog::Accepted) {
            back = true;
        }
    } catch (const std::exception &) {
        messages().error(QStringLiteral("连接不上服务器，请确认服务器已经启动后再试"),
                         QStringLiteral("连接中断"), m_window);
    }
    if (!back) {
        dropConnections();
        // What the session knew stays as it was (the login dialog may have changed the user's
        // fields while trying).
        sessionInfo() = before;
    }
    m_busy = wasBusy;
    return back;
}

} // namespace zq::session
