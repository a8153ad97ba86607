#include "server/service/dataserver.h"

#include "server/service/connectionthread.h"
#include "server/service/datafolder.h"
#include "server/service/sessionregistry.h"
#include "wire/protocol.h"

#include <QPointer>
#include <QTcpServer>
#include <atomic>
#include <map>
#include <sys/socket.h>
#include <unistd.h>

namespace zq::service
{

namespace
{

// Hands every accepted socket descriptor to the owner, which serves it on a thread of its own.
class Listener : public QTcpServer
{
public:
    std::function<void(qintptr)> onIncoming;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (onIncoming)
            onIncoming(descriptor);
    }
};

// Over the connection cap: one error answer (id 0, as no request was read) straight on the
// descriptor, then closed. A fresh socket's send buffer takes the few bytes at once.
void refuseConnection(qintptr descriptor, int cap)
{
    const QByteArray frame = wire::encodeError(
        0, QStringLiteral("服务器的连接数已满（%1 个），请稍后再试").arg(cap), wire::ErrorCode::Busy);
    const int fd = int(descriptor);
    const ssize_t sent = ::send(fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    Q_UNUSED(sent);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
    qWarning("ZqServer: refused a connection: %d connections already open", cap);
}

} // namespace

struct DataServer::Impl {
    explicit Impl(const ServerSettings &s) : settings(s), folder(s.dataFolder) {}

    ServerSettings settings;
    DataFolder folder;
    StatementLog log;
    std::unique_ptr<SessionRegistry> registry;
    Listener listener;
    // Owned, by a serial number (never reused, unlike addresses); server's thread only.
    std::map<quint64, std::unique_ptr<ConnectionThread>> threads;
    quint64 nextThread = 1;
    std::atomic<int> connections{0};
    QString error;
};

DataServer::DataServer(const ServerSettings &settings, QObject *parent)
    : QObject(parent), d(std::make_unique<Impl>(settings))
{
    QPointer<DataServer> self(this);
    d->registry = std::make_unique<SessionRegistry>(d->folder, d->log, [self](int count) {
        // Called from connection threads: hand the news to the server's thread.
        if (self)
            QMetaObject::invokeMethod(
                self,
                [self, count] {
                    if (self)
                        Q_EMIT self->sessionCountChanged(count);
                },
                Qt::QueuedConnection);
    });
    connect(&d->log, &StatementLog::changed, this, &DataServer::logChanged, Qt::QueuedConnection);
    d->listener.onIncoming = [this](qintptr descriptor) {
        const int cap = d->settings.maxConnections > 0 ? d->settings.maxConnections : 512;
        if (d->threads.size() >= size_t(cap)) {
            refuseConnection(descriptor, cap);
            return;
        }
        ConnectionContext ctx;
        ctx.registry = d->registry.get();
        ctx.maxFrameBytes =
            d->settings.maxFrameBytes > 0 ? d->settings.maxFrameBytes : wire::kDefaultMaxFrameBytes;
        ctx.connectionCount = &d->connections;
        ctx.frameTimeoutMs = d->settings.frameTimeoutMs > 0 ? d->settings.frameTimeoutMs : 30000;
        auto owned = std::make_unique<ConnectionThread>(descriptor, ctx);
        ConnectionThread *thread = owned.get();
        const quint64 serial = d->nextThread++;
        d->threads.emplace(serial, std::move(owned));
        connect(thread, &QThread::finished, this, [this, serial] {
            auto it = d->threads.find(serial);
            if (it == d->threads.end())
                return; // stop() already reaped it
            const std::unique_ptr<ConnectionThread> t = std::move(it->second);
            d->threads.erase(it);
            t->wait();
        });
        thread->start();
        if (!thread->isRunning() && !thread->isFinished()) {
            // No thread to be had (resources exhausted): refuse this connection, keep serving.
            qWarning("ZqServer: cannot start a thread for a new connection; refused");
            d->threads.erase(serial); // the thread object goes with its entry
            ::close(int(descriptor));
        }
    };
}

DataServer::~DataServer()
{
    stop();
}

bool DataServer::start()
{
    if (d->listener.isListening())
        return true;
    if (!d->listener.listen(d->settings.bindAddress, d->settings.port)) {
        d->error = QStringLiteral("cannot listen on %1:%2: %3")
                       .arg(d->settings.bindAddress.toString())
                       .arg(d->settings.port)
                       .arg(d->listener.errorString());
        return false;
    }
    d->error.clear();
    return true;
}

void DataServer::stop()
{
    d->listener.close();
    // Quit every connection first so they wind down in parallel, then wait for each.
    std::map<quint64, std::unique_ptr<ConnectionThread>> threads;
    threads.swap(d->threads);
    for (const auto &[serial, t] : threads)
        t->quit();
    for (const auto &[serial, t] : threads)
        t->wait();
    // The thread objects go with the map.
}

bool DataServer::isListening() const
{
    return d->listener.isListening();
}

quint16 DataServer::port() const
{
    return d->listener.serverPort();
}

QHostAddress DataServer::address() const
{
    return d->listener.serverAddress();
}

QString DataServer::errorString() const
{
    return d->error;
}

int DataServer::sessionCount() const
{
    return d->registry->count();
}

int DataServer::connectionCount() const
{
    return d->connections.load();
}

StatementLog &DataServer::log()
{
    return d->log;
}

} // namespace zq::service
