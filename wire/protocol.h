#pragma once

// The wire codec shared by the client connection, the server and the fuzz target.
// A frame is a 4-byte big-endian body length followed by that many bytes of one CBOR map.
// Requests:  {"id": uint, "op": text, "args": map}
// Answers:   {"id": uint, "result": any}  or  {"id": uint, "error": text, "code": text}
// docs/protocol.md describes every operation; this header only encodes and decodes.

#include "wire/constants.h"
#include "wire/protocolerror.h"
#include "wire/types.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCborMap>
#include <QCborValue>
#include <QString>
#include <QVariant>
#include <functional>

class QCborStreamReader;
class QCborStreamWriter;

namespace zq::wire
{

// Class names of the two remote objects, with their class and program identifiers.
enum class RemoteClass { None, Datas, DatasBb };
// Accepts "datas"/"DatasBb", "VtxS.datas"/"VtxS.DatasBb" and the class identifiers (with or
// without braces), all case-insensitively. Returns None for anything else.
RemoteClass remoteClassFromName(const QString &name);
QString remoteClassName(RemoteClass cls); // "datas", "DatasBb"

// --- requests ---------------------------------------------------------------------------

struct Request {
    qint64 id = -1;
    QString op;
    QCborMap args;
    bool wantsProgress = false; // "progress": true beside "id": progress frames may come first
};
// Decodes one request body. Throws ProtocolError when the body is not exactly one CBOR map
// with a non-negative integer "id", a text "op", (optionally) a map "args" and (optionally) a
// boolean "progress".
Request decodeRequest(const QByteArray &body);

// Encodes a request frame; writeArgs writes the args map's entries (keys and values) into
// an open indefinite-length map. wantProgress asks the server for progress frames.
QByteArray encodeRequest(qint64 id, const QString &op,
                         const std::function<void(QCborStreamWriter &)> &writeArgs,
                         bool wantProgress = false);

// --- long calls: progress and cancel -----------------------------------------------------
// A request that asked for progress may be followed by progress frames of the same id,
// {"id": id, "progress": {"done": uint, "total": uint, "text": text}}, before its answer; a
// client that did not ask never sees one. A cancel frame {"id": id, "op": "cancel"} asks the
// server to end the running request id; it gets no answer of its own: the request ends with
// the cancelled refusal (cancelledMessage()), or with its own answer when it was too late.

constexpr QLatin1StringView kCancelOp("cancel");

struct Progress {
    qint64 done = 0;
    qint64 total = 0; // 0: not known
    QString text;     // may be empty
};
QByteArray encodeProgress(qint64 id, const Progress &progress);
// True with *id and *progress set when body is a progress frame; false for an answer (then
// decoded by decodeAnswer). Throws ProtocolError for a malformed progress frame.
bool decodeProgress(const QByteArray &body, qint64 *id, Progress *progress);
QByteArray encodeCancel(qint64 id);
// The message of a call ended by a cancel: "操作已取消".
QString cancelledMessage();

// --- answers ----------------------------------------------------------------------------

// code travels as its text (see errorcode.h).
QByteArray encodeError(qint64 id, const QString &message, ErrorCode code = ErrorCode::Failed);
// writeResult writes exactly one CBOR item: the result.
QByteArray encodeResult(qint64 id, const std::function<void(QCborStreamWriter &)> &writeResult);

// Decodes one answer body. readResult is called with the reader positioned on the result item
// and must consume exactly that item. Returns false with *error (and *code, if given) set for an
// error answer; an answer without a known code reads as ErrorCode::Failed.
// Throws ProtocolError for a malformed body.
bool decodeAnswer(const QByteArray &body, qint64 *id, QString *error,
                  const std::function<void(QCborStreamReader &)> &readResult, ErrorCode *code = nullptr);

// --- values -----------------------------------------------------------------------------

// A value as the wire carries it: null, bool, integer, double, text, bytes, array, map.
// QDate -> 'YYYY-MM-DD', QDateTime -> 'YYYY-MM-DD HH:MM:SS', QTime -> 'HH:MM:SS'.
void writeValue(QCborStreamWriter &w, const QVariant &value);
// The same, shaped by a field's type (currency rounded to 4 places, booleans as CBOR bool,
// dates as text); values that do not fit the type travel as they are.
void writeTypedValue(QCborStreamWriter &w, const QVariant &value, FieldType type);
// Reads any item into QVariant (null -> QVariant(), integer -> qint64, text -> QString,
// bytes -> QByteArray, array -> QVariantList, map -> QVariantMap). Tags are refused.
QVariant readValue(QCborStreamReader &r);
// Reads one item and converts it to the QVariant type documented for the field type.
QVariant readTypedValue(QCborStreamReader &r, FieldType type);
// Converts a value received without its field type into the field type's QVariant type;
// values that cannot be converted come back unchanged.
QVariant toFieldType(const QVariant &value, FieldType type);

// The QVariant of a decoded CBOR value (same mapping as readValue). Throws ProtocolError for
// tags and other items the protocol does not use.
QVariant cborToVariant(const QCborValue &value);

double roundCurrency(double v);
QString formatDate(const QDate &d);          // 'YYYY-MM-DD'
QString formatDateTime(const QDateTime &dt); // 'YYYY-MM-DD HH:MM:SS'
QDate parseDate(QStringView s);              // accepts a longer date-time text too
QDateTime parseDateTime(QStringView s);      // accepts a date alone (midnight) or 'T'

// --- the packet fast path ----------------------------------------------------------------

// True when bytes are valid UTF-8 (what a CBOR text string must hold); checks ASCII fast.
bool isValidText(const char *utf8, qsizetype size);
// The date texts the fast path passes through unchanged: exactly 'YYYY-MM-DD' with a valid
// date, and 'YYYY-MM-DD HH:MM:SS' with a valid date and time. Anything else is converted the
// general way (parsed, reformatted, or null when it is no date).
bool isPlainDate(const char *text, qsizetype size);
bool isPlainDateTime(const char *text, qsizetype size);

// The whole answer frame of an open or fetch, header included:
// {"id": id, "result": {"fields": [...] (when fields is given), "rows": [...], "eof": eof}}.
// rowItems holds rowCount complete CBOR row arrays, encoded by the caller.
QByteArray encodePacketAnswer(qint64 id, const QList<FieldDesc> *fields, QByteArrayView rowItems,
                              qsizetype rowCount, bool eof);
// The same, built in the memory that holds the row items, so that a large answer is never
// copied: buffer holds headroom bytes of room (see rowBuffer) and then the row items. When the
// rest of the answer does not fit into the room, the answer is built as above.
QByteArray encodePacketAnswer(qint64 id, const QList<FieldDesc> *fields, QByteArray &&buffer,
                              qsizetype headroom, qsizetype rowCount, bool eof);
// The room a packet answer with these fields (nullptr: none) needs before its row items.
qsizetype packetAnswerHeadroom(const QList<FieldDesc> *fields);
// A buffer of headroom bytes of room, with capacity bytes more reserved for row items.
QByteArray rowBuffer(qsizetype headroom, qsizetype capacity);

// --- composite shapes ---------------------------------------------------------------------

// {"fields": [...], "rows": [[...]], "eof": bool}; fields only when withFields.
void writePacket(QCborStreamWriter &w, const DataPacket &packet, bool withFields,
                 const QList<FieldDesc> &typesForRows);
// Reads a packet; rows are typed by the packet's own fields, else by knownFields, else generic.
DataPacket readPacket(QCborStreamReader &r, const QList<FieldDesc> &knownFields);
// The fast decoder of a packet answer without fields (the answer to fetch): reads the body
// bytes directly, without a stream reader call or an intermediate QVariant per value. It
// gives exactly what decodeAnswer with readPacket(types) gives, and returns false without
// touching *packet for anything it does not take on (an error answer, fields, another id,
// tags, nested or indefinite-length strings, half floats, malformed bytes): the caller then
// decodes the body the general way, which also reports what is wrong.
bool decodePacketAnswerFast(const QByteArray &body, qint64 expectedId, const QList<FieldDesc> &types,
                            DataPacket *packet);

void writeFieldDesc(QCborStreamWriter &w, const FieldDesc &f);

// [{"kind": "insert"|"modify"|"delete", "old": {...}, "new": {...}}]
void writeChangeSet(QCborStreamWriter &w, const ChangeSet &changes);
ChangeSet changeSetFromCbor(const QCborValue &value); // throws RemoteError on a bad shape

// {"errorCount": n, "errors": [{"index": i, "message": text, "current": {...}}]}
void writeApplyResult(QCborStreamWriter &w, const ApplyResult &result);
ApplyResult applyResultFromVariant(const QVariant &value);

// [{"provider": text, "changes": [...]} or {"provider": text, "text": text, "params": [...]}]
void writeBatch(QCborStreamWriter &w, const QList<BatchStep> &steps);
QList<BatchStep> batchFromCbor(const QCborValue &value); // throws RemoteError on a bad shape

// Checked access to request arguments; a missing or mistyped argument throws RemoteError
// naming it (an error answer, the session goes on).
QString argText(const QCborMap &args, const char *name, bool required = true);
qint64 argInt(const QCborMap &args, const char *name, qint64 defaultValue);
bool argBool(const QCborMap &args, const char *name, bool defaultValue);
QVariantList argList(const QCborMap &args, const char *name);
QVariantMap argMap(const QCborMap &args, const char *name);

} // namespace zq::wire
