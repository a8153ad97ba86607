#include "platform/remote/remoteconnection.h"

#include "platform/remote/connectionlost.h"
#include "wire/framereader.h"
#include "wire/protocol.h"
#include "wire/rowmemory.h"

#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QTcpSocket>
#include <deque>
#include <optional>

namespace zq::remote
{

using namespace zq::wire;

namespace
{
// Answers may be large (a whole table at once); the server limits what it accepts, the client
// only guards against a nonsensical length.
constexpr qint64 kMaxAnswerBytes = qint64(1) << 31;
constexpr int kDefaultTimeoutMs = 30000;
} // namespace

struct RemoteConnection::Impl {
    RemoteConnection *q = nullptr;
    QTcpSocket socket;
    wire::FrameReader reader{kMaxAnswerBytes};
    QString token;
    QString host;
    quint16 port = 0;
    int timeoutMs = kDefaultTimeoutMs;
    qint64 nextId = 1;
    bool connected = false;     // handshake done and not dropped
    bool closingByUs = false;   // disconnectFromServer in progress: no disconnected() signal
    bool serverCancels = false; // the server said in its hello answer that it takes cancels
    qint64 longCallId = 0;      // the long call waiting for its answer, 0 when none
    bool cancelSent = false;    // a cancel frame for longCallId went out
    // Field descriptions of every open provider, to type the rows of later fetches.
    QHash<QString, QList<FieldDesc>> fields;

    // Drops the connection after a transport failure and throws the message.
    [[noreturn]] void fail(const QString &message)
    {
        drop();
        throw RemoteError(message, wire::ErrorCode::Disconnected);
    }

    // Drops the connection after it broke or stopped answering: the user hears one sentence
    // for every cause, and the session is resumed over a new connection.
    [[noreturn]] void lost(bool timedOut = false)
    {
        drop();
        if (timedOut)
            throw ConnectionLost(QStringLiteral("服务器 %1 秒内没有应答").arg(timeoutMs / 1000.0));
        throw ConnectionLost();
    }

    void drop()
    {
        const bool wasConnected = connected;
        connected = false;
        closingByUs = true;
        socket.abort();
        closingByUs = false;
        reader = wire::FrameReader(kMaxAnswerBytes);
        fields.clear();
        if (wasConnected)
            Q_EMIT q->disconnected();
    }

    QString where() const { return QStringLiteral("%1:%2").arg(host).arg(port); }

    // Sends one request (without waiting for its answer); returns its id.
    qint64 send(const QString &op, const std::function<void(QCborStreamWriter &)> &writeArgs,
                bool wantProgress = false)
    {
        // A long call lets the event loop run while it waits; whatever asks for this
        // connection from there would read the long call's answer as its own.
        if (longCallId != 0)
            throw RemoteError(QStringLiteral("连接正忙：上一个操作尚未结束"), wire::ErrorCode::Busy);
        if (socket.state() != QAbstractSocket::ConnectedState) {
            // Also after a drop noticed earlier: every call until the next connect says so.
            Q_EMIT q->callWhileDisconnected();
            throw ConnectionLost();
        }
        const qint64 id = nextId++;
        // A request too large to encode throws here, before anything is sent: the connection stays.
        const QByteArray frame = wire::encodeRequest(id, op, writeArgs, wantProgress);
        QDeadlineTimer deadline(timeoutMs);
        socket.write(frame);
        while (socket.bytesToWrite() > 0) {
            if (socket.state() != QAbstractSocket::ConnectedState)
                lost();
            if (deadline.hasExpired())
                lost(true);
            socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())));
        }
        return id;
    }

    // Waits for the next answer frame and returns its body. whileWaiting, when given, is run
    // about every 50 ms while nothing has arrived.
    QByteArray receive(const std::function<void()> &whileWaiting = {})
    {
        QDeadlineTimer deadline(timeoutMs);
        QByteArray body;
        for (;;) {
            const auto status = reader.next(&body);
            if (status == wire::FrameReader::Status::Frame)
                return body;
            if (status == wire::FrameReader::Status::Error)
                fail(QStringLiteral("bad answer from ZqServer at %1: %2").arg(where(), reader.errorString()));
            if (socket.bytesAvailable() > 0) {
                reader.append(socket.readAll());
                continue;
            }
            if (socket.state() != QAbstractSocket::ConnectedState)
                lost();
            if (deadline.hasExpired())
                lost(true);
            qint64 waitMs = std::max<qint64>(1, deadline.remainingTime());
            if (whileWaiting) {
                whileWaiting();
                if (socket.bytesAvailable() > 0 || socket.state() != QAbstractSocket::ConnectedState)
                    continue;
                waitMs = std::min<qint64>(waitMs, 50);
            }
            if (!socket.waitForReadyRead(int(waitMs))) {
                if (socket.bytesAvailable() > 0)
                    continue;
                if (socket.state() != QAbstractSocket::ConnectedState ||
                    socket.error() == QAbstractSocket::RemoteHostClosedError)
                    lost();
            }
        }
    }

    // Decodes an answer body. Returns false with *error set for an error answer; closes the
    // connection and throws for a malformed body or an answer to another request. An error
    // answer with id 0 is the server refusing the connection itself (e.g. too many
    // connections); it closes the connection after it.
    bool decode(const QByteArray &body, qint64 id, QString *error,
                const std::function<void(QCborStreamReader &)> &readResult, wire::ErrorCode *code = nullptr)
    {
        qint64 answerId = -1;
        bool ok = false;
        try {
            ok = wire::decodeAnswer(body, &answerId, error, readResult, code);
        } catch (const wire::ProtocolError &e) {
            fail(QStringLiteral("bad answer from ZqServer at %1: %2").arg(where(), e.message()));
        }
        if (answerId != id) {
            if (answerId == 0 && !ok)
                fail(QStringLiteral("ZqServer at %1 refused the connection: %2").arg(where(), *error));
            fail(QStringLiteral("answer out of order from ZqServer at %1").arg(where()));
        }
        return ok;
    }

    // Sends one request and waits for its answer; readResult parses the result item.
    void roundTrip(const QString &op, const std::function<void(QCborStreamWriter &)> &writeArgs,
                   const std::function<void(QCborStreamReader &)> &readResult)
    {
        const qint64 id = send(op, writeArgs);
        const QByteArray body = receive();
        QString error;
        wire::ErrorCode code = wire::ErrorCode::Failed;
        if (!decode(body, id, &error, readResult, &code))
            throw RemoteError(error, code);
    }

    qint64 sendFetch(const QString &provider, int packetRows)
    {
        return send(QStringLiteral("fetch"), [&](QCborStreamWriter &w) {
            w.append(QLatin1StringView("provider"));
            w.append(QStringView(provider));
            w.append(QLatin1StringView("packetRows"));
            w.append(qint64(packetRows));
        });
    }

    void fetchRest(const QString &provider, DataPacket *packet);
    DataPacket decodePacket(const QByteArray &body, qint64 id, const QList<FieldDesc> &known);
    bool isConnectedState() const { return socket.state() == QAbstractSocket::ConnectedState; }

    QVariant callValue(const QString &op, const std::function<void(QCborStreamWriter &)> &writeArgs)
    {
        QVariant result;
        roundTrip(op, writeArgs, [&](QCborStreamReader &r) { result = wire::readValue(r); });
        return result;
    }

    static QString providerKey(const QString &provider) { return provider.toLower(); }
};

RemoteConnection::RemoteConnection(QObject *parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->q = this;
    // A drop noticed by the event loop between calls (e.g. the server closed this session).
    connect(&d->socket, &QTcpSocket::disconnected, this, [this] {
        if (d->closingByUs || !d->connected)
            return;
        d->connected = false;
        d->fields.clear();
        Q_EMIT disconnected();
    });
}

RemoteConnection::~RemoteConnection()
{
    d->closingByUs = true;
    d->socket.abort();
}

void RemoteConnection::connectTo(const QString &host, quint16 port, const QString &remoteClass,
                                 const QString &sessionToken)
{
    if (d->socket.state() != QAbstractSocket::UnconnectedState)
        disconnectFromServer();
    d->host = host;
    d->port = port;
    d->token.clear();
    d->reader = wire::FrameReader(kMaxAnswerBytes);
    d->fields.clear();
    d->socket.connectToHost(host, port);
    if (!d->socket.waitForConnected(d->timeoutMs)) {
        const QString why = d->socket.errorString();
        d->closingByUs = true;
        d->socket.abort();
        d->closingByUs = false;
        throw RemoteError(QStringLiteral("cannot connect to ZqServer at %1: %2").arg(d->where(), why),
                          wire::ErrorCode::Disconnected);
    }
    d->socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QVariantMap answer;
    try {
        answer = d->callValue(QStringLiteral("hello"), [&](QCborStreamWriter &w) {
                      w.append(QLatin1StringView("class"));
                      w.append(QStringView(remoteClass));
                      if (!sessionToken.isEmpty()) {
                          w.append(QLatin1StringView("token"));
                          w.append(QStringView(sessionToken));
                      }
                  }).toMap();
    } catch (const RemoteError &) {
        d->closingByUs = true;
        d->socket.abort();
        d->closingByUs = false;
        throw;
    }
    d->token = answer.value(QStringLiteral("token")).toString();
    d->serverCancels = answer.value(QStringLiteral("cancel")).toBool();
    d->connected = true;
}

void RemoteConnection::disconnectFromServer()
{
    d->closingByUs = true;
    if (d->socket.state() == QAbstractSocket::ConnectedState) {
        d->socket.disconnectFromHost();
        if (d->socket.state() != QAbstractSocket::UnconnectedState)
            d->socket.waitForDisconnected(1000);
    }
    d->socket.abort();
    d->closingByUs = false;
    d->connected = false;
    d->fields.clear();
    d->reader = wire::FrameReader(kMaxAnswerBytes);
}

bool RemoteConnection::isConnected() const
{
    return d->connected && d->socket.state() == QAbstractSocket::ConnectedState;
}

QString RemoteConnection::sessionToken() const
{
    return d->token;
}

QString RemoteConnection::host() const
{
    return d->host;
}

quint16 RemoteConnection::port() const
{
    return d->port;
}

void RemoteConnection::setTimeout(int ms)
{
    d->timeoutMs = ms > 0 ? ms : kDefaultTimeoutMs;
}

int RemoteConnection::timeout() const
{
    return d->timeoutMs;
}

namespace
{
// An "all rows" open is pipelined: a small first packet, then fetches of kPipelinePacketRows
// with kPipelineDepth of them outstanding, so the server encodes the next packets while this
// side decodes the last one.
constexpr int kFirstPacketRows = 1000;
constexpr int kPipelinePacketRows = 5000;
constexpr int kPipelineDepth = 2;
// What one "all rows" read may bring in all, as the server allows for a single answer: a query
// without end is refused rather than filling this side's memory.
constexpr qint64 kMaxAllRowsBytes = qint64(1) << 30;

// Whether an answer body says eof without decoding it: our server ends a packet answer with
// its "eof" entry. 1 = eof, 0 = more rows, -1 = cannot tell (decode it first to know).
int eofHint(const QByteArray &body)
{
    static const QByteArray yes("\x63"
                                "eof"
                                "\xf5",
                                5),
        no("\x63"
           "eof"
           "\xf4",
           5);
    if (body.endsWith(yes))
        return 1;
    if (body.endsWith(no))
        return 0;
    return -1;
}
} // namespace

DataPacket RemoteConnection::Impl::decodePacket(const QByteArray &body, qint64 id,
                                                const QList<FieldDesc> &known)
{
    // Decoded rows take about four times their encoded size (a QVariant per value, texts in
    // UTF-16): room for them is made at once rather than row by row.
    wire::reserveRowMemory(body.size() * 4);
    DataPacket p;
    if (wire::decodePacketAnswerFast(body, id, known, &p))
        return p;
    QString error;
    wire::ErrorCode code = wire::ErrorCode::Failed;
    if (!decode(
            body, id, &error, [&](QCborStreamReader &r) { p = wire::readPacket(r, known); }, &code))
        throw RemoteError(error, code);
    return p;
}

void RemoteConnection::Impl::fetchRest(const QString &provider, DataPacket *packet)
{
    const QList<FieldDesc> known = packet->fields;
    std::deque<qint64> outstanding;
    bool sending = true, eofSeen = false;
    std::optional<RemoteError> firstError;
    for (int i = 0; i < kPipelineDepth; ++i)
        outstanding.push_back(sendFetch(provider, kPipelinePacketRows));
    qint64 received = 0;
    while (!outstanding.empty()) {
        const QByteArray body = receive();
        const qint64 id = outstanding.front();
        outstanding.pop_front();
        received += body.size();
        if (received > kMaxAllRowsBytes && !firstError) {
            firstError = RemoteError(
                QStringLiteral("结果集太大：记录超过 %1 兆字节，请分批读取").arg(kMaxAllRowsBytes >> 20),
                wire::ErrorCode::TooLarge);
            sending = false;
        }
        const int hint = eofHint(body);
        // Ask for the next packet before decoding this one, so the server never idles.
        if (hint == 0 && sending && !eofSeen)
            outstanding.push_back(sendFetch(provider, kPipelinePacketRows));
        DataPacket p;
        try {
            p = decodePacket(body, id, known);
        } catch (const RemoteError &e) {
            // An error answer: the answers still on their way are read before it is thrown.
            if (!isConnectedState())
                throw;
            if (!firstError)
                firstError = e;
            sending = false;
            continue;
        }
        if (eofSeen || firstError)
            continue; // answers to fetches sent before eof was known: empty
        packet->rows.append(std::move(p.rows));
        if (p.eof)
            eofSeen = true;
        else if (hint != 0 && sending)
            outstanding.push_back(sendFetch(provider, kPipelinePacketRows));
    }
    if (firstError)
        throw *firstError;
    // Every packet that did not say eof was followed by another fetch (sent early when its
    // bytes said "more", else after decoding), so the loop ends only at eof or on an error.
    packet->eof = true;
}

DataPacket RemoteConnection::open(const QString &provider, const QString &commandText,
                                  const QVariantList &params, int packetRows)
{
    const bool allRows = packetRows < 0;
    DataPacket packet;
    d->roundTrip(
        QStringLiteral("open"),
        [&](QCborStreamWriter &w) {
            w.append(QLatin1StringView("provider"));
            w.append(QStringView(provider));
            if (!commandText.isEmpty()) {
                w.append(QLatin1StringView("text"));
                w.append(QStringView(commandText));
            }
            w.append(QLatin1StringView("params"));
            wire::writeValue(w, params);
            w.append(QLatin1StringView("packetRows"));
            w.append(qint64(allRows ? kFirstPacketRows : packetRows));
            if (allRows) {
                // Field types settle as they would over all rows at once.
                w.append(QLatin1StringView("typesFromAllRows"));
                w.append(true);
            }
        },
        [&](QCborStreamReader &r) { packet = wire::readPacket(r, {}); });
    d->fields.insert(Impl::providerKey(provider), packet.fields);
    if (allRows && !packet.eof)
        d->fetchRest(provider, &packet);
    return packet;
}

DataPacket RemoteConnection::fetch(const QString &provider, int packetRows)
{
    const QList<FieldDesc> known = d->fields.value(Impl::providerKey(provider));
    if (packetRows < 0) {
        // The rest of a partly read result (a sort or a search needs every row): pipelined
        // like an "all rows" open, so the server reads on while this side decodes.
        DataPacket packet;
        packet.fields = known;
        d->fetchRest(provider, &packet);
        packet.fields.clear(); // as any fetch answer: the fields came with the open
        return packet;
    }
    const qint64 id = d->sendFetch(provider, packetRows);
    return d->decodePacket(d->receive(), id, known);
}

void RemoteConnection::close(const QString &provider)
{
    d->callValue(QStringLiteral("close"), [&](QCborStreamWriter &w) {
        w.append(QLatin1StringView("provider"));
        w.append(QStringView(provider));
    });
    d->fields.remove(Impl::providerKey(provider));
}

ApplyResult RemoteConnection::apply(const QString &provider, const ChangeSet &changes, int maxErrors)
{
    const QVariant v = d->callValue(QStringLiteral("apply"), [&](QCborStreamWriter &w) {
        w.append(QLatin1StringView("provider"));
        w.append(QStringView(provider));
        w.append(QLatin1StringView("changes"));
        wire::writeChangeSet(w, changes);
        w.append(QLatin1StringView("maxErrors"));
        w.append(qint64(maxErrors));
    });
    try {
        return wire::applyResultFromVariant(v);
    } catch (const wire::ProtocolError &e) {
        d->fail(QStringLiteral("bad answer from ZqServer at %1: %2").arg(d->where(), e.message()));
    }
}

int RemoteConnection::execute(const QString &provider, const QString &commandText, const QVariantList &params)
{
    const QVariant v = d->callValue(QStringLiteral("execute"), [&](QCborStreamWriter &w) {
        w.append(QLatin1StringView("provider"));
        w.append(QStringView(provider));
        w.append(QLatin1StringView("text"));
        w.append(QStringView(commandText));
        w.append(QLatin1StringView("params"));
        wire::writeValue(w, params);
    });
    return v.toInt();
}

QStringList RemoteConnection::providerNames()
{
    return d->callValue(QStringLiteral("providerNames"), {}).toStringList();
}

QVariant RemoteConnection::fetchBlob(const QString &provider, const QString &field,
                                     const QVariantMap &keyValues)
{
    const QVariant v = d->callValue(QStringLiteral("fetchBlob"), [&](QCborStreamWriter &w) {
        w.append(QLatin1StringView("provider"));
        w.append(QStringView(provider));
        w.append(QLatin1StringView("field"));
        w.append(QStringView(field));
        w.append(QLatin1StringView("key"));
        wire::writeValue(w, keyValues);
    });
    // Type the value by the field's description when the provider was opened here.
    const QList<FieldDesc> known = d->fields.value(Impl::providerKey(provider));
    for (const FieldDesc &f : known)
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            return wire::toFieldType(v, f.type);
    return v;
}

QVariant RemoteConnection::call(const QString &method, const QVariantList &args)
{
    return d->callValue(QStringLiteral("call"), [&](QCborStreamWriter &w) {
        w.append(QLatin1StringView("method"));
        w.append(QStringView(method));
        w.append(QLatin1StringView("args"));
        wire::writeValue(w, args);
    });
}

QVariant RemoteConnection::call(const QString &method, const QVariantList &args,
                                const ProgressHandler &progress)
{
    const qint64 id = d->send(
        QStringLiteral("call"),
        [&](QCborStreamWriter &w) {
            w.append(QLatin1StringView("method"));
            w.append(QStringView(method));
            w.append(QLatin1StringView("args"));
            wire::writeValue(w, args);
        },
        true);
    d->longCallId = id;
    d->cancelSent = false;
    struct Ended {
        Impl &d;
        ~Ended()
        {
            d.longCallId = 0;
            d.cancelSent = false;
        }
    } ended{*d};
    const auto keepWindowsAlive = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); };
    std::exception_ptr handlerFailure;
    for (;;) {
        const QByteArray body = d->receive(keepWindowsAlive);
        qint64 progressId = -1;
        wire::Progress report;
        bool isProgress = false;
        try {
            isProgress = wire::decodeProgress(body, &progressId, &report);
        } catch (const wire::ProtocolError &e) {
            d->fail(QStringLiteral("bad answer from ZqServer at %1: %2").arg(d->where(), e.message()));
        }
        if (isProgress) {
            if (progressId != id)
                d->fail(QStringLiteral("answer out of order from ZqServer at %1").arg(d->where()));
            if (progress && !handlerFailure) {
                try {
                    progress(report);
                } catch (...) {
                    // The answer still comes; it is read before the failure goes on.
                    handlerFailure = std::current_exception();
                    cancel();
                }
            }
            continue;
        }
        QVariant result;
        QString error;
        wire::ErrorCode code = wire::ErrorCode::Failed;
        const bool ok = d->decode(
            body, id, &error, [&](QCborStreamReader &r) { result = wire::readValue(r); }, &code);
        if (handlerFailure)
            std::rethrow_exception(handlerFailure);
        if (!ok)
            throw RemoteError(error, code);
        return result;
    }
}

void RemoteConnection::cancel()
{
    if (d->longCallId == 0 || d->cancelSent || !d->serverCancels || !d->isConnectedState())
        return;
    d->cancelSent = true;
    // Small enough to leave at once; what the system does not take goes out while the call
    // goes on waiting.
    d->socket.write(wire::encodeCancel(d->longCallId));
    d->socket.flush();
}

bool RemoteConnection::isLongCallRunning() const
{
    return d->longCallId != 0;
}

QList<QVariant> RemoteConnection::applyBatch(const QList<BatchStep> &steps)
{
    return d
        ->callValue(QStringLiteral("batch"),
                    [&](QCborStreamWriter &w) {
                        w.append(QLatin1StringView("steps"));
                        wire::writeBatch(w, steps);
                    })
        .toList();
}

} // namespace zq::remote
