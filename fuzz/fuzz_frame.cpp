// Feeds arbitrary bytes through the server's frame splitter and request decoder, and through
// the client's answer and packet decoder. Every outcome must be a frame, a clean refusal
// (ProtocolError / RemoteError) or "need more bytes"; anything else is a finding.
#include "platform/remote/protocol.h"

#include <QCborStreamReader>
#include <cstddef>
#include <cstdint>

namespace proto = zq::remote::protocol;
using zq::remote::RemoteError;

namespace {

// What the server does with a request's arguments, minus the session.
void exerciseRequest(const QByteArray &body)
{
    proto::Request req;
    try {
        req = proto::decodeRequest(body);
    } catch (const proto::ProtocolError &) {
        return;
    }
    const auto guarded = [](auto &&f) {
        try {
            f();
        } catch (const RemoteError &) {
        }
    };
    guarded([&] { (void)proto::argText(req.args, "provider"); });
    guarded([&] { (void)proto::argText(req.args, "text", false); });
    guarded([&] { (void)proto::argInt(req.args, "packetRows", -1); });
    guarded([&] { (void)proto::argList(req.args, "params"); });
    guarded([&] { (void)proto::argMap(req.args, "key"); });
    guarded([&] { (void)proto::changeSetFromCbor(req.args.value(QLatin1StringView("changes"))); });
    guarded([&] { (void)proto::batchFromCbor(req.args.value(QLatin1StringView("steps"))); });
    guarded([&] { (void)proto::remoteClassFromName(proto::argText(req.args, "class")); });
}

// What the client does with an answer.
void exerciseAnswer(const QByteArray &body)
{
    qint64 id = -1;
    QString error;
    try {
        proto::decodeAnswer(body, &id, &error, [](QCborStreamReader &r) { (void)proto::readPacket(r, {}); });
    } catch (const proto::ProtocolError &) {
    } catch (const RemoteError &) {
    }
    try {
        QVariant v;
        proto::decodeAnswer(body, &id, &error, [&](QCborStreamReader &r) { v = proto::readValue(r); });
        (void)proto::applyResultFromVariant(v);
    } catch (const proto::ProtocolError &) {
    } catch (const RemoteError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // The input as a byte stream of frames, delivered in two pieces at a point it chooses.
    proto::FrameReader reader(1 << 20);
    const qsizetype cut = size ? qsizetype(data[0]) % (qsizetype(size) + 1) : 0;
    for (const QByteArray &piece : {bytes.left(cut), bytes.mid(cut)}) {
        reader.append(piece);
        QByteArray body;
        proto::FrameReader::Status status;
        while ((status = reader.next(&body)) == proto::FrameReader::Status::Frame) {
            exerciseRequest(body);
            exerciseAnswer(body);
        }
        if (status == proto::FrameReader::Status::Error)
            break;
    }

    // The input as one body, so the decoders are reached without a matching header.
    exerciseRequest(bytes);
    exerciseAnswer(bytes);
    return 0;
}
