#pragma once

// The server's side of one client connection: a thread of its own reading request frames,
// calling the session and writing answers; and the registry that ties a session's "datas"
// connection to its "DatasBb" connections by the session token.

#include "schema/providers.h"
#include "wire/protocol.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace zq::service
{

class DataFolder;
class Session;
class StatementLog;
class ConnectionThread;

// Live sessions by token. Thread-safe: connection threads create, join and leave sessions.
class SessionRegistry
{
public:
    SessionRegistry(const DataFolder &folder, StatementLog &log, std::function<void(int)> countChanged);
    ~SessionRegistry();

    // A new session for a datas connection; *token receives its token.
    std::shared_ptr<Session> create(ConnectionThread *owner, QString *token);
    // The session of a token for a DatasBb connection; nullptr for an unknown token.
    std::shared_ptr<Session> join(const QString &token, ConnectionThread *member);
    // A connection ends. When it is a session's datas connection the session ends too, and
    // the session's DatasBb connections are asked to close.
    void leave(ConnectionThread *conn);
    int count() const;

private:
    struct Entry {
        std::shared_ptr<Session> session;
        ConnectionThread *owner = nullptr;
        QSet<ConnectionThread *> members;
    };
    const DataFolder &m_folder;
    StatementLog &m_log;
    std::function<void(int)> m_countChanged;
    mutable std::mutex m_mutex;
    std::map<QString, Entry> m_sessions; // by token
};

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

// One thread per connection; its run() owns the ClientConnection so that the connection,
// its socket and its share of the session die on the thread that used them.
class ConnectionThread : public QThread
{
    Q_OBJECT
public:
    ConnectionThread(qintptr descriptor, const ConnectionContext &ctx, QObject *parent = nullptr);

protected:
    void run() override;

private:
    qintptr m_descriptor;
    ConnectionContext m_ctx;
};

} // namespace zq::service
