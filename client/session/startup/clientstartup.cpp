#include "client/session/startup/clientstartup.h"

#include "client/session/data/clientsettings.h"
#include "client/session/data/data.h"
#include "client/session/data/databb.h"
#include "client/session/startup/frmlogin.h"
#include "client/session/mainwindow/frmmain.h"
#include "client/session/mainwindow/frmmdiclient.h"
#include "client/session/startup/frmseveradress.h"
#include "client/session/startup/frmstart.h"
#include "client/session/startup/frmztlogin.h"
#include "client/session/data/sessioninfo.h"
#include "client/session/mainwindow/windowfactory.h"

#include "wire/protocol.h"
#include "platform/widgets/messageservice.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

namespace zq::session {

ClientStartup::ClientStartup(const Options &options, QObject *parent) : QObject(parent), m_options(options) {}

ClientStartup::~ClientStartup()
{
    // The main window goes first: it still refers to the data module.
    m_main.reset();
    m_start.reset();
    m_dataBb.reset();
    m_data.reset();
}

bool ClientStartup::fail(const char *step)
{
    m_failedStep = QString::fromLatin1(step);
    m_main.reset();
    m_start.reset();
    m_dataBb.reset();
    m_data.reset();
    return false;
}

bool ClientStartup::run()
{
    m_failedStep.clear();
    registerSessionWindows();

    // The start picture, shown while the program gets ready.
    m_start = std::make_unique<TfrmStart>();
    m_start->show();
    m_start->repaint();
    if (m_options.startPictureMs > 0) {
        QEventLoop wait;
        QTimer::singleShot(m_options.startPictureMs, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }

    try {
        m_data = std::make_unique<TData>();
        m_dataBb = std::make_unique<TDataBb>(*m_data);

        // The server address: from the command line, or asked for (SysConfig.ini rule).
        SessionInfo &s = sessionInfo();
        if (!m_options.server.isEmpty()) {
            QString host;
            quint16 port = zq::wire::kDefaultPort;
            if (!ClientSettings::splitHostPort(m_options.server, &host, &port, zq::wire::kDefaultPort)) {
                zq::widgets::messages().error(QStringLiteral("服务器地址无效：%1").arg(m_options.server));
                return fail("address");
            }
            s.serverHost = host;
            s.serverPort = port;
            s.hostFromCommandLine = true;
        } else {
            TFrmSeverAdress address;
            if (address.exec() != QDialog::Accepted)
                return fail("address");
        }

        {
            TfrmZTLogin accounts(*m_data);
            if (!accounts.connected())
                return fail("connect");
            if (accounts.exec() != QDialog::Accepted)
                return fail("account");
        }
        {
            TfrmLogin login(*m_data);
            if (!login.usable() || login.exec() != QDialog::Accepted)
                return fail("login");
        }

        m_start->repaint();
        m_main = std::make_unique<TfrmMain>(*m_data);
        m_main->createNavigator();
    } catch (const std::exception &e) {
        // A failure while building the session ends the program; say why on the way out.
        zq::widgets::messages().error(QString::fromUtf8(e.what()));
        return fail("main");
    }

    m_start.reset();
    m_main->showMaximized();
    return true;
}

} // namespace zq::session
