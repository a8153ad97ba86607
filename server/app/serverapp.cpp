/*
 * Runs the server program's life. start() installs signal handling first, creates and takes over
 * the data folder, prepares it, starts the data service and, when a window is wanted, builds the
 * hidden window with its tray icon. A signal, the window closing and a newer instance's request
 * all lead to endProgram(), which calls shutdown() and leaves the event loop with exit code 0.
 * shutdown() can run more than once: from endProgram() and again from the destructor.
 */
#include "server/app/serverapp.h"

#include "server/app/frmmains.h"
#include "server/app/messageboxprompt.h"
#include "server/app/signalwatcher.h"
#include "server/app/singleinstance.h"
#include "server/service/datafolder.h"
#include "server/service/dataserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QSystemTrayIcon>
#include <csignal>
#include <cstdio>
#include <exception>

namespace zq::serverapp
{

ServerApp::ServerApp(const AppSettings &settings, bool withWindow, QObject *parent)
    : QObject(parent), m_settings(settings), m_withWindow(withWindow)
{
}

ServerApp::~ServerApp()
{
    shutdown(); // no session thread writes to the log the window shows any more
    m_window.reset();
}

bool ServerApp::start(QString *error)
{
    // Signals first: a SIGTERM during the take-over still ends us cleanly.
    m_signals = std::make_unique<SignalWatcher>(QList<int>{SIGTERM, SIGINT});
    connect(m_signals.get(), &SignalWatcher::signalled, this,
            [this](int signo) { endProgram(signo == SIGINT ? "interrupted" : "terminated"); });

    if (!QDir().mkpath(m_settings.dataFolder)) {
        *error = QStringLiteral("cannot create the data folder %1").arg(m_settings.dataFolder);
        return false;
    }
    m_instance = std::make_unique<SingleInstance>(m_settings.dataFolder);
    if (!m_instance->takeOver(kTakeOverTimeoutMs)) {
        *error = m_instance->errorString();
        return false;
    }
    connect(m_instance.get(), &SingleInstance::quitRequested, this,
            [this] { endProgram("a newer instance takes over the data folder"); });

    // The folder as SingleInstance resolved it is what gets prepared and served, not the
    // configured text.
    const QString root = m_instance->canonicalFolder();
    try {
        service::DataFolder folder(root);
        folder.ensure();
        if (m_settings.demo)
            folder.ensureDemoAccount();
    } catch (const std::exception &e) {
        *error =
            QStringLiteral("cannot prepare the data folder %1: %2").arg(root, QString::fromUtf8(e.what()));
        return false;
    }

    // Copies only the service-relevant values. demo and headless were handled above or by the
    // caller.
    service::ServerSettings s;
    s.dataFolder = root;
    s.bindAddress = m_settings.bindAddress;
    s.port = m_settings.port;
    s.maxConnections = m_settings.maxConnections;
    s.frameTimeoutMs = m_settings.frameTimeoutMs;
    s.maxFrameBytes = m_settings.maxFrameBytes;
    m_server = std::make_unique<service::DataServer>(s);
    if (!m_server->start()) {
        *error = m_server->errorString();
        return false;
    }

    if (m_withWindow) {
        // m_prompt is declared before m_window, so the prompt the window holds a reference to
        // outlives the window when members are destroyed.
        m_prompt = std::make_unique<MessageBoxPrompt>();
        service::DataServer *server = m_server.get();
        m_window = std::make_unique<TfrmMains>(
            server->log(), [server] { return server->sessionCount(); }, *m_prompt);
        // A null reason prints nothing, so closing from the window ends quietly.
        connect(m_window.get(), &TfrmMains::closed, this, [this] { endProgram(nullptr); });
        m_window->showTrayIcon(); // the window itself stays hidden
    }

    std::printf("ZqServer listening on %s:%u\n", qPrintable(m_server->address().toString()),
                static_cast<unsigned>(m_server->port()));
    // stdout is fully buffered when it is not a terminal, so without the flush a parent reading a
    // pipe would not see the line at once.
    std::fflush(stdout);
    return true;
}

void ServerApp::endProgram(const char *reason)
{
    if (reason)
        std::fprintf(stderr, "ZqServer: closing (%s)\n", reason);
    shutdown();
    QCoreApplication::exit(0);
}

void ServerApp::shutdown()
{
    // The service stops before the folder is released, so a waiting newer instance is only
    // answered after every session has ended.
    if (m_server)
        m_server->stop();
    // Answers a newer instance that waits for us and frees the folder. The object itself stays:
    // this may run inside its own quitRequested() signal.
    if (m_instance)
        m_instance->finishQuit();
    if (m_window)
        m_window->trayIcon()->hide();
}

} // namespace zq::serverapp
