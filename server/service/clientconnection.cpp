#include "server/service/clientconnection.h"

#include "server/service/clienterror.h"
#include "server/service/connectionthread.h"
#include "server/service/session.h"
#include "server/service/sessionregistry.h"

#include <QCborStreamWriter>
#include <QDeadlineTimer>
#include <QtDebug>
#include <algorithm>
#include <limits>
#include <unistd.h>

namespace zq::service
{

namespace proto = wire;
using wire::RemoteError;

namespace
{

int packetRowsArg(const QCborMap &args)
{
    const qint64 n = proto::argInt(args, "packetRows", -1);
    if (n < 0)
        return -1;
    return int(std::min<qint64>(n, std::numeric_limits<int>::max()));
}

} // namespace

// The operations after the handshake, as data: name and handler.
const ClientConnection::Op ClientConnection::kOps[] = {
    {"open", &ClientConnection::opOpen},           {"fetch", &ClientConnection::opFetch},
    {"close", &ClientConnection::opClose},         {"apply", &ClientConnection::opApply},
    {"execute", &ClientConnection::opExecute},     {"providerNames", &ClientConnection::opProviderNames},
    {"fetchBlob", &ClientConnection::opFetchBlob}, {"call", &ClientConnection::opCall},
    {"batch", &ClientConnection::opBatch},
};

ClientConnection::ClientConnection(qintptr descriptor, const ConnectionContext &ctx, ConnectionThread *thread)
    : m_descriptor(descriptor), m_ctx(ctx), m_thread(thread), m_reader(ctx.maxFrameBytes)
{
}

ClientConnection::~ClientConnection()
{
    // Counts and registry first, socket last: a client that sees its connection close finds
    // the server's figures already updated.
    m_closing = true;
    if (m_counted)
        m_ctx.connectionCount->fetch_sub(1);
    m_ctx.registry->leave(m_thread);
    m_session.reset(); // the last reference closes the session's databases here
    m_socket.abort();
}

bool ClientConnection::start()
{
    if (!m_socket.setSocketDescriptor(m_descriptor)) {
        qWarning().noquote() << "ZqServer: cannot take over an accepted connection:"
                             << m_socket.errorString();
        ::close(int(m_descriptor)); // not adopted by the socket: ours to release
        return false;
    }
    m_ctx.connectionCount->fetch_add(1);
    m_counted = true;
    m_peer = QStringLiteral("%1:%2").arg(m_socket.peerAddress().toString()).arg(m_socket.peerPort());
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(&m_socket, &QTcpSocket::readyRead, this, &ClientConnection::onReadyRead);
    connect(&m_socket, &QTcpSocket::disconnected, this, &ClientConnection::onDisconnected);
    // A peer that starts a frame and never finishes it would hold its thread and buffer
    // forever; idling between requests is fine.
    m_frameTimer.setSingleShot(true);
    m_frameTimer.setInterval(m_ctx.frameTimeoutMs);
    connect(&m_frameTimer, &QTimer::timeout, this, [this] {
        closeWith(QStringLiteral("request frame not completed within %1 s (%2 bytes received)")
                      .arg(m_ctx.frameTimeoutMs / 1000.0)
                      .arg(m_reader.buffered()));
    });
    if (m_socket.bytesAvailable() > 0)
        onReadyRead();
    return true;
}

void ClientConnection::onReadyRead()
{
    // While a request runs, only its progress hook reads (a readyRead emitted from there lands
    // here); the frames it set aside are served first afterwards.
    if (m_runningId >= 0)
        return;
    while (!m_closing) {
        if (!m_waiting.empty()) {
            const QByteArray waiting = std::move(m_waiting.front());
            m_waiting.pop_front();
            handleFrame(waiting);
            continue;
        }
        if (m_socket.bytesAvailable() > 0)
            m_reader.append(m_socket.readAll());
        QByteArray body;
        const auto status = m_reader.next(&body);
        if (status == proto::FrameReader::Status::NeedMore) {
            // The clock runs from the first byte of a frame we have seen until it is whole.
            if (m_reader.buffered() == 0)
                m_frameTimer.stop();
            else if (!m_frameTimer.isActive())
                m_frameTimer.start();
            return;
        }
        if (status == proto::FrameReader::Status::Error) {
            closeWith(m_reader.errorString());
            return;
        }
        m_frameTimer.stop();
        handleFrame(body);
    }
}

void ClientConnection::onDisconnected()
{
    if (m_closing)
        return;
    if (m_reader.buffered() > 0)
        qWarning().noquote() << QStringLiteral("ZqServer: connection from %1 closed in the middle of a frame "
                                               "(%2 bytes received)")
                                    .arg(m_peer)
                                    .arg(m_reader.buffered());
    finish();
}

void ClientConnection::finish()
{
    m_closing = true;
    m_thread->quit();
}

void ClientConnection::closeWith(const QString &reason, const QByteArray &lastAnswer)
{
    qWarning().noquote() << "ZqServer: closing connection from" << m_peer << "-" << reason;
    m_closing = true;
    m_frameTimer.stop();
    if (!lastAnswer.isEmpty() && m_socket.state() == QAbstractSocket::ConnectedState) {
        m_socket.write(lastAnswer);
        QDeadlineTimer deadline(2000);
        while (m_socket.bytesToWrite() > 0 && !deadline.hasExpired() &&
               m_socket.state() == QAbstractSocket::ConnectedState)
            m_socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())));
        m_socket.disconnectFromHost();
    }
    m_socket.abort();
    finish();
}

void ClientConnection::handleFrame(const QByteArray &body)
{
    proto::Request req;
    try {
        req = proto::decodeRequest(body);
    } catch (const proto::ProtocolError &e) {
        closeWith(e.message());
        return;
    }
    if (m_class == proto::RemoteClass::None) {
        hello(req);
        return;
    }
    // A cancel that finds nothing running came after its request ended: nothing to do, and it
    // has no answer of its own.
    if (req.op == proto::kCancelOp)
        return;
    m_runningId = req.id;
    m_cancelRequested = false;
    const QByteArray answer = dispatch(req);
    m_runningId = -1;
    if (!m_closing && !answer.isEmpty()) {
        m_socket.write(answer);
        // Hand the whole answer to the system before serving the next request: a pipelining
        // client decodes it while the next one is being encoded. Left in our buffer, its tail
        // would only go out on the next event-loop pass, after the next request. A client
        // that does not read holds its own connection's thread for a second at most; then the
        // rest goes out from the event loop as usual (and a stop is not held up).
        QDeadlineTimer deadline(std::min(m_ctx.frameTimeoutMs, 1000));
        while (m_socket.bytesToWrite() > 0 && m_socket.state() == QAbstractSocket::ConnectedState &&
               !deadline.hasExpired())
            m_socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())));
    }
}

QByteArray ClientConnection::hello(const proto::Request &req)
{
    if (req.op != QLatin1StringView("hello")) {
        closeWith(QStringLiteral("first request was '%1', not hello").arg(req.op.left(64)),
                  proto::encodeError(req.id, QStringLiteral("连接的第一个请求必须指明远程对象类"),
                                     wire::ErrorCode::BadRequest));
        return {};
    }
    try {
        const QString className = proto::argText(req.args, "class");
        const proto::RemoteClass cls = proto::remoteClassFromName(className);
        if (cls == proto::RemoteClass::None)
            throw RemoteError(QStringLiteral("服务器没有远程对象类“%1”").arg(className.left(100)),
                              wire::ErrorCode::BadRequest);
        QString token;
        if (cls == proto::RemoteClass::Datas) {
            m_session = m_ctx.registry->create(m_thread, &token);
            m_module = schema::Module::Main;
        } else {
            token = proto::argText(req.args, "token", false);
            if (token.isEmpty())
                throw RemoteError(QStringLiteral("报表连接需要其主连接的会话令牌"),
                                  wire::ErrorCode::BadRequest);
            m_session = m_ctx.registry->join(token, m_thread);
            if (!m_session)
                throw RemoteError(QStringLiteral("会话令牌无效或会话已结束"), wire::ErrorCode::BadRequest);
            m_module = schema::Module::Report;
        }
        m_class = cls;
        m_socket.write(proto::encodeResult(req.id, [&](QCborStreamWriter &w) {
            w.startMap(3);
            w.append(QLatin1StringView("class"));
            w.append(QStringView(proto::remoteClassName(cls)));
            w.append(QLatin1StringView("token"));
            w.append(QStringView(token));
            // Tells the client that cancel frames are understood here.
            w.append(QLatin1StringView("cancel"));
            w.append(true);
            w.endMap();
        }));
    } catch (...) {
        const RemoteError e = clientError(std::current_exception());
        closeWith(QStringLiteral("refused: %1").arg(e.message()),
                  proto::encodeError(req.id, e.message(), e.code()));
    }
    return {};
}

QByteArray ClientConnection::dispatch(const proto::Request &req)
{
    try {
        if (req.op == QLatin1StringView("hello"))
            throw RemoteError(QStringLiteral("该连接已经指定了远程对象类"), wire::ErrorCode::BadRequest);
        for (const Op &op : kOps) {
            if (req.op == QLatin1StringView(op.name))
                return (this->*op.handler)(req);
        }
        throw RemoteError(QStringLiteral("服务器没有操作“%1”").arg(req.op.left(64)),
                          wire::ErrorCode::BadRequest);
    } catch (...) {
        const RemoteError e = clientError(std::current_exception());
        return proto::encodeError(req.id, e.message(), e.code());
    }
}

QByteArray ClientConnection::opOpen(const proto::Request &req)
{
    const QString provider = proto::argText(req.args, "provider");
    const QString text = proto::argText(req.args, "text", false);
    const QVariantList params = proto::argList(req.args, "params");
    const int packetRows = packetRowsArg(req.args);
    const bool typesFromAllRows = proto::argBool(req.args, "typesFromAllRows", false);
    EncodedPacket packet =
        m_session->openEncoded(m_module, provider, text, params, packetRows, typesFromAllRows);
    return proto::encodePacketAnswer(req.id, &packet.fields, std::move(packet.rows), packet.headroom,
                                     packet.rowCount, packet.eof);
}

QByteArray ClientConnection::opFetch(const proto::Request &req)
{
    const QString provider = proto::argText(req.args, "provider");
    const int packetRows = packetRowsArg(req.args);
    EncodedPacket packet = m_session->fetchEncoded(m_module, provider, packetRows);
    return proto::encodePacketAnswer(req.id, nullptr, std::move(packet.rows), packet.headroom,
                                     packet.rowCount, packet.eof);
}

QByteArray ClientConnection::opClose(const proto::Request &req)
{
    const QString provider = proto::argText(req.args, "provider");
    m_session->close(m_module, provider);
    return proto::encodeResult(req.id, {});
}

QByteArray ClientConnection::opApply(const proto::Request &req)
{
    const QString provider = proto::argText(req.args, "provider");
    const wire::ChangeSet changes = proto::changeSetFromCbor(req.args.value(QLatin1StringView("changes")));
    const qint64 maxErrors = proto::argInt(req.args, "maxErrors", -1);
    const wire::ApplyResult result = m_session->apply(
        m_module, provider, changes, int(std::clamp<qint64>(maxErrors, -1, std::numeric_limits<int>::max())));
    return proto::encodeResult(req.id, [&](QCborStreamWriter &w) { proto::writeApplyResult(w, result); });
}

QByteArray ClientConnection::opExecute(const proto::Request &req)
{
    const QString provider = proto::argText(req.args, "provider");
    const QString text = proto::argText(req.args, "text");
    const QVariantList params = proto::argList(req.args, "params");
    const int affected = m_session->execute(m_module, provider, text, params);
    return proto::encodeResult(req.id, [&](QCborStreamWriter &w) { w.append(qint64(affected)); });
}

QByteArray ClientConnection::opProviderNames(const proto::Request &req)
{
    const QStringList names = m_session->providerNames(m_module);
    return proto::encodeResult(req.id, [&](QCborStreamWriter &w) { proto::writeValue(w, names); });
}

QByteArray ClientConnection::opFetchBlob(const proto::Request &req)
{
    const QString provider = proto::argText(req.args, "provider");
    const QString field = proto::argText(req.args, "field");
    const QVariantMap key = proto::argMap(req.args, "key");
    const QVariant value = m_session->fetchBlob(m_module, provider, field, key);
    return proto::encodeResult(req.id, [&](QCborStreamWriter &w) { proto::writeValue(w, value); });
}

QByteArray ClientConnection::opCall(const proto::Request &req)
{
    const QString method = proto::argText(req.args, "method");
    const QVariantList args = proto::argList(req.args, "args");
    const QVariant value =
        m_session->call(m_module, method, args, [&](qint64 done, qint64 total, const QString &text) {
            return reportProgress(req, done, total, text);
        });
    return proto::encodeResult(req.id, [&](QCborStreamWriter &w) { proto::writeValue(w, value); });
}

QByteArray ClientConnection::opBatch(const proto::Request &req)
{
    const QList<wire::BatchStep> steps = proto::batchFromCbor(req.args.value(QLatin1StringView("steps")));
    const QList<QVariant> results = m_session->applyBatch(m_module, steps);
    return proto::encodeResult(req.id,
                               [&](QCborStreamWriter &w) { proto::writeValue(w, QVariant(results)); });
}

bool ClientConnection::reportProgress(const proto::Request &req, qint64 done, qint64 total,
                                      const QString &text)
{
    if (req.wantsProgress && !m_closing && m_socket.state() == QAbstractSocket::ConnectedState) {
        m_socket.write(proto::encodeProgress(req.id, {done, total, text}));
        m_socket.flush();
    }
    readDuringCall();
    return !m_cancelRequested && !m_closing;
}

void ClientConnection::readDuringCall()
{
    // A client has no reason to queue much behind a long call; past a few frames the rest stays
    // in the system's buffers until the call is over.
    constexpr size_t kMaxWaitingFrames = 64;
    if (m_waiting.size() >= kMaxWaitingFrames)
        return;
    // Looks at the socket without waiting: data is read, and a peer that went away is noticed
    // (onDisconnected then marks the connection closing, which stops the call too).
    if (m_socket.state() == QAbstractSocket::ConnectedState)
        m_socket.waitForReadyRead(0);
    if (m_socket.bytesAvailable() > 0)
        m_reader.append(m_socket.readAll());
    for (;;) {
        QByteArray body;
        const auto status = m_reader.next(&body);
        if (status == proto::FrameReader::Status::NeedMore)
            return;
        if (status == proto::FrameReader::Status::Error) {
            // The connection will be closed with this error once the call has ended; the
            // call stops now, since its answer could not be read anyway.
            m_cancelRequested = true;
            return;
        }
        try {
            const proto::Request next = proto::decodeRequest(body);
            if (next.op == proto::kCancelOp) {
                if (next.id == m_runningId)
                    m_cancelRequested = true;
                continue; // a cancel for anything else is late: dropped
            }
        } catch (const proto::ProtocolError &) {
            // Served in its turn, where it closes the connection with its reason.
        }
        m_waiting.push_back(body);
        if (m_waiting.size() >= kMaxWaitingFrames)
            return;
    }
}

} // namespace zq::service
