#pragma once

#include "server/app/appsettings.h"

#include <QObject>
#include <memory>

class TfrmMains;

namespace zq::service
{
class DataServer;
}

namespace zq::serverapp
{

class PromptService;
class SignalWatcher;
class SingleInstance;

// The running server program: takes the data folder over from an older instance, prepares it,
// serves it, and ends on the tray menu, on SIGTERM/SIGINT or when a newer instance asks.
class ServerApp : public QObject
{
    Q_OBJECT
public:
    // withWindow: create the hidden main window and show the tray icon.
    ServerApp(const AppSettings &settings, bool withWindow, QObject *parent = nullptr);
    ~ServerApp() override; // shuts down

    // False with *error when the folder cannot be taken over or prepared, or the port not bound.
    bool start(QString *error);
    // Stops the data service (closing every session and database) and frees the folder. Idempotent.
    void shutdown();

    zq::service::DataServer *dataServer() const { return m_server.get(); }
    TfrmMains *mainWindow() const { return m_window.get(); }

    // How long a new instance waits for an older one to close.
    static constexpr int kTakeOverTimeoutMs = 60000;

private:
    void endProgram(const char *reason);

    AppSettings m_settings;
    bool m_withWindow;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<zq::service::DataServer> m_server;
    std::unique_ptr<PromptService> m_prompt;
    std::unique_ptr<TfrmMains> m_window;
    std::unique_ptr<SignalWatcher> m_signals;
};

} // namespace zq::serverapp
