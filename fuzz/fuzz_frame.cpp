// Feeds arbitrary bytes through the server's frame splitter and request decoder, and through
// the client's answer and packet decoder. Every outcome must be a frame, a clean refusal
// (ProtocolError / RemoteError) or "need more bytes"; anything else is a finding.
#include "wire/framereader.h"
#include "wire/protocol.h"

#include <QCborStreamReader>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace proto = zq::wire;
using zq::wire::RemoteError;

namespace
{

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
    try {
        proto::Progress p;
        (void)proto::decodeProgress(body, &id, &p);
    } catch (const proto::ProtocolError &) {
    }
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId())
        return false;
    if (a.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        return (std::isnan(x) && std::isnan(y)) || std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

// The client's fast fetch decoder must give exactly what the general decoder gives whenever it
// takes a body on; a difference is a finding (abort), a decline is fine.
void exerciseFastPacket(const QByteArray &body)
{
    static const QList<zq::wire::FieldDesc> allTypes = [] {
        QList<zq::wire::FieldDesc> f;
        for (zq::FieldType t :
             {zq::FieldType::Text, zq::FieldType::Integer, zq::FieldType::SmallInt, zq::FieldType::Float,
              zq::FieldType::Currency, zq::FieldType::Date, zq::FieldType::DateTime, zq::FieldType::Boolean,
              zq::FieldType::Memo, zq::FieldType::Binary, zq::FieldType::AutoInc})
            f.append({QStringLiteral("F%1").arg(f.size()), t, 0, zq::UpdateRole::Data, false});
        return f;
    }();
    for (const QList<zq::wire::FieldDesc> &types : {QList<zq::wire::FieldDesc>{}, allTypes}) {
        zq::wire::DataPacket fast;
        qint64 id = -1;
        if (!proto::decodePacketAnswerFast(body, 7, types, &fast))
            continue;
        zq::wire::DataPacket general;
        QString error;
        try {
            proto::decodeAnswer(body, &id, &error,
                                [&](QCborStreamReader &r) { general = proto::readPacket(r, types); });
        } catch (...) {
            std::abort(); // the fast decoder took a body the general one refuses
        }
        if (fast.eof != general.eof || fast.rows.size() != general.rows.size())
            std::abort();
        for (qsizetype i = 0; i < fast.rows.size(); ++i) {
            if (fast.rows[i].size() != general.rows[i].size())
                std::abort();
            for (qsizetype j = 0; j < fast.rows[i].size(); ++j)
                if (!sameValue(fast.rows[i][j], general.rows[i][j]))
                    std::abort();
        }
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
            exerciseFastPacket(body);
        }
        if (status == proto::FrameReader::Status::Error)
            break;
    }

    // The input as one body, so the decoders are reached without a matching header.
    exerciseRequest(bytes);
    exerciseAnswer(bytes);
    exerciseFastPacket(bytes);
    return 0;
}
