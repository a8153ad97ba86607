#pragma once

// The server's side of one client connection: reads request frames, calls the session and
// writes answers, on the connection's own thread.

#include "schema/providers.h"
#include "wire/framereader.h"
#include "wire/protocol.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <atomic>
#include <deque>
#include <memory>

namespace zq::service
{

class ConnectionThread;
class Session;
class SessionRegistry;

struct ConnectionContext {
    SessionRegistry *registry = nullptr;
    qint64 maxFrameBytes = wire::kDefaultMaxFrameBytes;
    std::atomic<int> *connectionCount = nullptr;
    int frameTimeoutMs = 30000; // from the first byte of a request frame to its last
};

// Serves one accepted socket; lives and dies on its ConnectionThread.
class ClientConnection : public QObject
{
    Q_OBJECT
public:
    ClientConnection(qintptr descriptor, const ConnectionContext &ctx, ConnectionThread *thread);
    ~ClientConnection() override;
    bool start();

private:
    void onReadyRead();
    void onDisconnected();
    void handleFrame(const QByteArray &body);
    QByteArray dispatch(const wire::Request &req);
    QByteArray hello(const wire::Request &req);
    // Sends a last answer (if any), logs the reason and ends the connection.
    void closeWith(const QString &reason, const QByteArray &lastAnswer = {});
    void finish();
    // Run by a long operation between its steps: sends a progress frame when the request asked
    // for them, reads what the client sent meanwhile (a cancel for this request is taken, other
    // frames wait their turn) and returns false when the call is to stop (cancelled, or the
    // client went away).
    bool reportProgress(const wire::Request &req, qint64 done, qint64 total, const QString &text);
    void readDuringCall();

    QByteArray opOpen(const wire::Request &req);
    QByteArray opFetch(const wire::Request &req);
    QByteArray opClose(const wire::Request &req);
    QByteArray opApply(const wire::Request &req);
    QByteArray opExecute(const wire::Request &req);
    QByteArray opProviderNames(const wire::Request &req);
    QByteArray opFetchBlob(const wire::Request &req);
    QByteArray opCall(const wire::Request &req);
    QByteArray opBatch(const wire::Request &req);

    struct Op {
        const char *name;
        QByteArray (ClientConnection::*handler)(const wire::Request &);
    };
    static const Op kOps[];

    qintptr m_descriptor;
    ConnectionContext m_ctx;
    ConnectionThread *m_thread;
    QTcpSocket m_socket;
    QTimer m_frameTimer; // runs while a request frame is partly received
    wire::FrameReader m_reader;
    wire::RemoteClass m_class = wire::RemoteClass::None;
    schema::Module m_module = schema::Module::Main;
    std::shared_ptr<Session> m_session;
    QString m_peer;
    bool m_closing = false;
    bool m_counted = false;
    // The request being served (-1 between requests), whether the client asked to cancel it,
    // and frames that arrived while it ran, served after it in their order.
    qint64 m_runningId = -1;
    bool m_cancelRequested = false;
    std::deque<QByteArray> m_waiting;
};

} // namespace zq::service
