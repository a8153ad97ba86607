#include "client/session/startup/clientstartup.h"

#include "client/data/clientsettings.h"
#include "client/data/data.h"
#include "client/data/databb.h"
#include "client/data/sessioninfo.h"
#include "client/session/mainwindow/frmmain.h"
#include "client/session/mainwindow/frmmdiclient.h"
#include "client/session/mainwindow/windowfactory.h"
#include "client/session/startup/frmlogin.h"
#include "client/session/startup/frmseveradress.h"
#include "client/session/startup/frmstart.h"
#include "client/session/startup/frmztlogin.h"
#include "client/session/startup/modulerules.h"
#include "client/session/startup/sessionresume.h"
#include "platform/widgets/messageservice.h"
#include "wire/protocol.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

namespace zq::session
{

ClientStartup::ClientStartup(const Options &options, QObject *parent) : QObject(parent), m_options(options) {}

ClientStartup::~ClientStartup()
{
    // The main window goes first: it still refers to the data module.
    m_resume.reset();
    m_main.reset();
    m_start.reset();
    m_dataBb.reset();
    m_data.reset();
}

bool ClientStartup::fail(const char *step)
{
    m_failedStep = QString::fromLatin1(step);
    m_resume.reset();
    m_main.reset();
    m_start.reset();
    m_dataBb.reset();
    m_data.reset();
    return false;
}

bool ClientStartup::run()
{
    m_failedStep.clear();
    registerAllWindows();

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
        TData::setRules(&moduleRules());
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
            // The dialogs open over the start picture, centred on it. Each is gone before a
            // failure ends the sequence, which deletes the start picture with its children.
            bool accepted = false;
            {
                TFrmSeverAdress address(m_start.get());
                accepted = address.exec() == QDialog::Accepted;
            }
            if (!accepted)
                return fail("address");
        }

        const char *failed = nullptr;
        {
            TfrmZTLogin accounts(*m_data, m_start.get());
            if (!accounts.load())
                failed = "connect";
            else if (accounts.exec() != QDialog::Accepted)
                failed = "account";
        }
        if (failed)
            return fail(failed);
        {
            TfrmLogin login(*m_data, m_start.get());
            if (!login.load() || login.exec() != QDialog::Accepted)
                failed = "login";
        }
        if (failed)
            return fail(failed);

        m_start->repaint();
        m_main = std::make_unique<TfrmMain>(*m_data);
        m_main->createNavigator();
        m_resume = std::make_unique<SessionResume>(*m_data, m_main.get());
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
