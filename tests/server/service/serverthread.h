#pragma once

// A DataServer on a thread of its own (as on the main thread of ZqServer), serving real TCP on
// loopback over a real data folder with the demo account set, for tests that need the server
// object itself (its counts, signals and settings) rather than a ZqServer process.
#include "server/service/datafolder.h"
#include "server/service/dataserver.h"

#include <QSemaphore>
#include <QThread>
#include <atomic>

namespace zq::test
{

class ServerThread : public QThread
{
public:
    // settings.dataFolder, bindAddress and port are set here; the rest (limits) come from the caller.
    explicit ServerThread(const QString &dir, service::ServerSettings settings = {})
        : m_dir(dir), m_settings(std::move(settings))
    {
    }
    ~ServerThread() override { shutdown(); }

    // Starts the thread and waits until the server listens; nullptr if it could not.
    service::DataServer *launch()
    {
        start();
        m_ready.acquire();
        return m_server.load();
    }
    // Stops the server on its own thread and ends the thread.
    void shutdown()
    {
        quit();
        wait();
    }

protected:
    void run() override
    {
        service::DataFolder folder(m_dir);
        folder.ensure();
        folder.ensureDemoAccount();
        service::ServerSettings settings = m_settings;
        settings.dataFolder = m_dir;
        settings.bindAddress = QHostAddress::LocalHost;
        settings.port = 0;
        service::DataServer server(settings);
        if (!server.start()) {
            m_ready.release();
            return;
        }
        m_server = &server;
        m_ready.release();
        exec();
        server.stop();
        m_server = nullptr;
    }

private:
    QString m_dir;
    service::ServerSettings m_settings;
    QSemaphore m_ready;
    std::atomic<service::DataServer *> m_server{nullptr};
};

// Settings with the two limits the hardening tests vary.
inline service::ServerSettings limitedSettings(int maxConnections, int frameTimeoutMs)
{
    service::ServerSettings s;
    s.maxConnections = maxConnections;
    s.frameTimeoutMs = frameTimeoutMs;
    return s;
}

} // namespace zq::test
