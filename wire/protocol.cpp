/*
 * Encodes and decodes the CBOR messages of the wire protocol: requests, progress, cancel, result
 * and error answers, and the packets of typed rows, change sets and batches carried inside them.
 * Stream decoding goes through small QCborStreamReader helpers that throw ProtocolError on any
 * malformed shape and bound both nesting and reservations; argument helpers throw RemoteError with
 * BadRequest instead. writeValue and writeTypedValue produce values, readValue and readTypedValue
 * read them back, and toFieldType brings a loosely typed value to a field's type. Packet answers
 * have a byte-level path on both sides: a prefix built with CborAppender is placed in front of row
 * bytes the caller already encoded, and decodePacketAnswerFast reads one narrow answer shape,
 * returning false for anything else.
 */
#include "wire/protocol.h"

#include "wire/cborappender.h"
#include "wire/framebuilder.h"

#include <QBuffer>
#include <QCborArray>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTime>
#include <QtEndian>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace zq::wire
{

namespace
{

// Nesting deeper than this is refused: no real request or answer needs more than a few levels,
// and a bound keeps hostile input from exhausting the stack.
constexpr int kMaxDepth = 64;
// Never reserve more than this many elements on the word of a declared length.
constexpr qsizetype kMaxReserve = 4096;

// Every decoding failure ends here. Because it is noreturn, a caller can put it on the last path
// of a function that returns a value, as readValueAt does after its switch.
[[noreturn]] void malformed(const QString &what)
{
    throw ProtocolError(QStringLiteral("malformed message: %1").arg(what));
}

// QCborStreamReader records errors in an internal state instead of throwing, so every step that
// advances the reader is followed by this call to turn such a state into ProtocolError.
void check(QCborStreamReader &r)
{
    if (r.lastError() != QCborError::NoError)
        malformed(r.lastError().toString());
}

// A text item may arrive as several chunks (indefinite length); the loop joins them until
// readString reports EndOfString or Error. Any item that is not text is refused before reading
// starts.
QString readText(QCborStreamReader &r)
{
    if (!r.isString())
        malformed(QStringLiteral("text expected"));
    QString s;
    auto res = r.readString();
    while (res.status == QCborStreamReader::Ok) {
        // The first chunk is moved in, so a text sent as a single chunk is never copied.
        if (s.isEmpty())
            s = std::move(res.data);
        else
            s += res.data;
        res = r.readString();
    }
    // A reader in error state may still claim a string that reads as empty: always check.
    check(r);
    if (res.status == QCborStreamReader::Error)
        malformed(QStringLiteral("bad text"));
    return s;
}

// Joins the chunks of a byte string the same way readText joins text. It does not check the item
// type itself, so both of its callers reach it only from a ByteArray case.
QByteArray readBytes(QCborStreamReader &r)
{
    QByteArray b;
    auto res = r.readByteArray();
    while (res.status == QCborStreamReader::Ok) {
        if (b.isEmpty())
            b = std::move(res.data);
        else
            b += res.data;
        res = r.readByteArray();
    }
    check(r);
    if (res.status == QCborStreamReader::Error)
        malformed(QStringLiteral("bad byte string"));
    return b;
}

// Integer item -> qint64 when it fits, else double. Advances.
QVariant readInteger(QCborStreamReader &r)
{
    // Unsigned items up to qint64 max stay integers; for example 2^63 becomes the double
    // 9.223372036854775808e18.
    QVariant v;
    if (r.isUnsignedInteger()) {
        const quint64 u = r.toUnsignedInteger();
        if (u <= quint64(std::numeric_limits<qint64>::max()))
            v = qint64(u);
        else
            v = double(u);
    } else {
        // toNegativeInteger gives the magnitude, so -5 yields 5 and raw is 4. The most negative
        // qint64, -2^63, has raw 2^63-1 and still fits; -2^63-1 has raw 2^63 and becomes a double.
        const quint64 raw = quint64(r.toNegativeInteger()) - 1; // value is -1 - raw
        if (raw <= quint64(std::numeric_limits<qint64>::max()))
            v = qint64(-1 - qint64(raw));
        else
            v = -1.0 - double(raw);
    }
    // The reader is advanced only after the value has been taken from the current item.
    r.next();
    check(r);
    return v;
}

// Half-precision items are widened through float, so each of the three float sizes comes back as a
// double.
double readFloating(QCborStreamReader &r)
{
    double d = 0;
    if (r.isDouble())
        d = r.toDouble();
    else if (r.isFloat())
        d = double(r.toFloat());
    else
        d = double(float(r.toFloat16()));
    r.next();
    check(r);
    return d;
}

// Used for ids and progress counts. Unlike readInteger it does not fall back to a double: negative
// items and values above qint64 max are refused.
qint64 readUInt(QCborStreamReader &r)
{
    if (!r.isUnsignedInteger())
        malformed(QStringLiteral("unsigned integer expected"));
    const quint64 u = r.toUnsignedInteger();
    if (u > quint64(std::numeric_limits<qint64>::max()))
        malformed(QStringLiteral("integer out of range"));
    r.next();
    check(r);
    return qint64(u);
}

bool readBool(QCborStreamReader &r)
{
    if (!r.isBool())
        malformed(QStringLiteral("boolean expected"));
    const bool b = r.toBool();
    r.next();
    check(r);
    return b;
}

// When entering fails, check(r) runs first, so the reader's own error text wins over the generic
// message.
void enter(QCborStreamReader &r)
{
    check(r);
    if (!r.enterContainer())
        check(r), malformed(QStringLiteral("bad container"));
}

// The last check catches an error the reader found while moving past the closing of the container.
void leave(QCborStreamReader &r)
{
    check(r);
    if (!r.leaveContainer())
        check(r), malformed(QStringLiteral("bad container end"));
    check(r);
}

// A declared length cannot be trusted: an array head that claims four billion elements reserves
// only 4096, and an indefinite-length container reserves nothing and grows as items arrive.
qsizetype reserveHint(const QCborStreamReader &r)
{
    if (!r.isLengthKnown())
        return 0;
    return qsizetype(std::min<quint64>(r.length(), quint64(kMaxReserve)));
}

// Reads any item into a QVariant: integers as qint64 (or double), text as QString, bytes as
// QByteArray, every float size as double, booleans, null or undefined as an invalid QVariant,
// arrays as QVariantList and maps as QVariantMap. depth counts the containers around the item;
// anything below 64 levels is refused.
QVariant readValueAt(QCborStreamReader &r, int depth)
{
    check(r);
    if (depth > kMaxDepth)
        malformed(QStringLiteral("nesting too deep"));
    switch (r.type()) {
    case QCborStreamReader::UnsignedInteger:
    case QCborStreamReader::NegativeInteger:
        return readInteger(r);
    case QCborStreamReader::TextString:
        return readText(r);
    case QCborStreamReader::ByteArray:
        return readBytes(r);
    case QCborStreamReader::Float16:
    case QCborStreamReader::Float:
    case QCborStreamReader::Double:
        return readFloating(r);
    case QCborStreamReader::SimpleType:
        if (r.isBool())
            return readBool(r);
        if (r.isNull() || r.isUndefined()) {
            r.next();
            check(r);
            return QVariant();
        }
        malformed(QStringLiteral("unsupported simple value"));
    case QCborStreamReader::Array: {
        QVariantList list;
        // The reservation comes before enterContainer, because the length is known only while the
        // reader still stands on the array head.
        list.reserve(reserveHint(r));
        enter(r);
        while (r.hasNext())
            list.append(readValueAt(r, depth + 1));
        leave(r);
        return list;
    }
    case QCborStreamReader::Map: {
        QVariantMap map;
        enter(r);
        while (r.hasNext()) {
            // Map keys have to be text, since readText refuses anything else. A key repeated in
            // the same map keeps its last value, because insert replaces the earlier one.
            QString key = readText(r);
            // A key with nothing after it means the map held an odd number of items.
            if (!r.hasNext())
                check(r), malformed(QStringLiteral("map without value"));
            map.insert(key, readValueAt(r, depth + 1));
        }
        leave(r);
        return map;
    }
    // Tags are refused outright, so tagged items such as CBOR dates never reach the caller as
    // values.
    case QCborStreamReader::Tag:
        malformed(QStringLiteral("tags are not used"));
    case QCborStreamReader::Invalid:
        check(r);
        malformed(QStringLiteral("item expected"));
    }
    malformed(QStringLiteral("unknown item"));
}

// Bool is deliberately absent from the list, so callers that also accept booleans as numbers test
// for it separately, as toFieldType does for integer fields.
bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Only "no value" is NULL on the wire: an empty or null QString is text, as in Qt 6.
bool isNullVariant(const QVariant &v)
{
    return !v.isValid() || v.typeId() == QMetaType::Nullptr;
}

// Writes v as exactly two digits and expects v to be in 0..99; 7 is written "07".
inline void put2(char16_t *p, int v)
{
    p[0] = char16_t(u'0' + v / 10);
    p[1] = char16_t(u'0' + v % 10);
}

// 'YYYY-MM-DD' into p (10 chars); years outside 0..9999 are clamped by the caller's check.
inline void putDate(char16_t *p, int y, int m, int d)
{
    // The year is written as two two-digit halves, so year 345 comes out as "0345" and the date
    // part always has fixed width.
    put2(p, y / 100);
    put2(p + 2, y % 100);
    p[4] = u'-';
    put2(p + 5, m);
    p[7] = u'-';
    put2(p + 8, d);
}

inline int digit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') ? int(u - u'0') : -1;
}

// Reads n digits at pos; -1 if any is not a digit.
int digits(QStringView s, qsizetype pos, int n)
{
    // The caller has to make sure that pos + n lies inside s. parseDate and parseDateTime test the
    // string's size before each call.
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const int d = digit(s[pos + i]);
        if (d < 0)
            return -1;
        v = v * 10 + d;
    }
    return v;
}

// Entries come out in the key order of QVariantMap, so the same map always encodes to the same
// bytes. The length is declared up front from map.size().
void writeMapEntries(QCborStreamWriter &w, const QVariantMap &map)
{
    w.startMap(quint64(map.size()));
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        w.append(QStringView(it.key()));
        writeValue(w, it.value());
    }
    w.endMap();
}

} // namespace

// --- class names -----------------------------------------------------------------------

RemoteClass remoteClassFromName(const QString &name)
{
    // Each class can be named by any of three spellings, and all of them are compared the same
    // way.
    struct Names {
        RemoteClass cls;
        const char *name;
        const char *progId;
        const char *classId;
    };
    static constexpr Names kNames[] = {
        {RemoteClass::Datas, "datas", "VtxS.datas", "7EC66AE4-5977-11D4-927E-0000210072AB"},
        {RemoteClass::DatasBb, "DatasBb", "VtxS.DatasBb", "129E7A02-80EC-11D4-927E-0000210072AB"},
    };
    // Surrounding blanks and one pair of braces are removed before the comparison, so a braced
    // identifier matches as well. The comparison ignores case, and no match gives None.
    QStringView n = QStringView(name).trimmed();
    if (n.startsWith(u'{') && n.endsWith(u'}'))
        n = n.mid(1, n.size() - 2);
    for (const auto &e : kNames) {
        for (const char *candidate : {e.name, e.progId, e.classId}) {
            if (n.compare(QLatin1StringView(candidate), Qt::CaseInsensitive) == 0)
                return e.cls;
        }
    }
    return RemoteClass::None;
}

// Gives the short name of each class; None maps to an empty string.
QString remoteClassName(RemoteClass cls)
{
    switch (cls) {
    case RemoteClass::Datas:
        return QStringLiteral("datas");
    case RemoteClass::DatasBb:
        return QStringLiteral("DatasBb");
    case RemoteClass::None:
        break;
    }
    return {};
}

// --- requests and answers ------------------------------------------------------------------

Request decodeRequest(const QByteArray &body)
{
    // Unlike answers, a request is decoded as a whole into a QCborValue and only then checked
    // field by field.
    QCborStreamReader r(body);
    if (!r.isMap())
        check(r), malformed(QStringLiteral("request is not a map"));
    // fromCbor reads the map with everything nested in it and leaves any error in the reader,
    // hence the check right after it.
    const QCborValue v = QCborValue::fromCbor(r);
    check(r);
    // The request has to fill the body exactly: a second item after the map is refused.
    if (r.currentOffset() != body.size())
        malformed(QStringLiteral("trailing bytes after the request"));
    const QCborMap map = v.toMap();
    Request req;
    const QCborValue id = map.value(QLatin1StringView("id"));
    // The id is required and must not be negative; a missing id reads as undefined and fails the
    // isInteger test.
    if (!id.isInteger() || id.toInteger() < 0)
        malformed(QStringLiteral("request id missing"));
    req.id = id.toInteger();
    const QCborValue op = map.value(QLatin1StringView("op"));
    if (!op.isString())
        malformed(QStringLiteral("request operation missing"));
    req.op = op.toString();
    const QCborValue args = map.value(QLatin1StringView("args"));
    // When args is missing or null, req.args stays an empty map; any other type is refused.
    if (args.isMap())
        req.args = args.toMap();
    else if (!args.isUndefined() && !args.isNull())
        malformed(QStringLiteral("request arguments are not a map"));
    const QCborValue progress = map.value(QLatin1StringView("progress"));
    if (progress.isBool())
        req.wantsProgress = progress.toBool();
    else if (!progress.isUndefined() && !progress.isNull())
        malformed(QStringLiteral("request progress flag is not a boolean"));
    return req;
}

// writeArgs writes key/value pairs straight into an args map of indefinite length. If writeArgs is
// empty, args is an empty map, which decodeRequest accepts.
QByteArray encodeRequest(qint64 id, const QString &op,
                         const std::function<void(QCborStreamWriter &)> &writeArgs, bool wantProgress)
{
    FrameBuilder fb;
    auto &w = fb.writer();
    // The declared count has to match the keys written: id, op and args, plus progress only when
    // it is asked for.
    w.startMap(wantProgress ? 4 : 3);
    w.append(QLatin1StringView("id"));
    w.append(id);
    w.append(QLatin1StringView("op"));
    w.append(QStringView(op));
    w.append(QLatin1StringView("args"));
    w.startMap();
    if (writeArgs)
        writeArgs(w);
    w.endMap();
    if (wantProgress) {
        w.append(QLatin1StringView("progress"));
        w.append(true);
    }
    w.endMap();
    return fb.finish();
}

// Negative counts are clamped to 0 so that readUInt in decodeProgress accepts them. An empty text
// is left out, giving a progress map of two entries instead of three.
QByteArray encodeProgress(qint64 id, const Progress &progress)
{
    FrameBuilder fb;
    auto &w = fb.writer();
    w.startMap(2);
    w.append(QLatin1StringView("id"));
    w.append(id);
    w.append(QLatin1StringView("progress"));
    w.startMap(progress.text.isEmpty() ? 2 : 3);
    w.append(QLatin1StringView("done"));
    w.append(std::max<qint64>(0, progress.done));
    w.append(QLatin1StringView("total"));
    w.append(std::max<qint64>(0, progress.total));
    if (!progress.text.isEmpty()) {
        w.append(QLatin1StringView("text"));
        w.append(QStringView(progress.text));
    }
    w.endMap();
    w.endMap();
    return fb.finish();
}

// Returns false when the body is not a map, holds a result or error key, or has no progress key;
// in those cases decodeAnswer is left to judge it. A progress frame with a bad shape throws.
bool decodeProgress(const QByteArray &body, qint64 *id, Progress *progress)
{
    QCborStreamReader r(body);
    if (!r.isMap())
        return false; // not ours to judge: decodeAnswer reports it
    enter(r);
    bool haveId = false, haveProgress = false;
    Progress p;
    qint64 frameId = -1;
    while (r.hasNext()) {
        const QString key = readText(r);
        if (!r.hasNext())
            check(r), malformed(QStringLiteral("map without value"));
        // The function returns as soon as such a key shows up, without reading the rest of the
        // map. That is harmless because the reader is local and the same body goes on to
        // decodeAnswer.
        if (key == QLatin1StringView("result") || key == QLatin1StringView("error"))
            return false; // an answer
        if (key == QLatin1StringView("id")) {
            frameId = readUInt(r);
            haveId = true;
        } else if (key == QLatin1StringView("progress") && !haveProgress) {
            if (!r.isMap())
                malformed(QStringLiteral("progress is not a map"));
            enter(r);
            while (r.hasNext()) {
                const QString field = readText(r);
                if (!r.hasNext())
                    check(r), malformed(QStringLiteral("map without value"));
                if (field == QLatin1StringView("done"))
                    p.done = readUInt(r);
                else if (field == QLatin1StringView("total"))
                    p.total = readUInt(r);
                else if (field == QLatin1StringView("text"))
                    p.text = readText(r);
                else
                    readValueAt(r, 1); // unknown keys are skipped
            }
            leave(r);
            haveProgress = true;
        } else {
            readValueAt(r, 0);
        }
    }
    leave(r);
    // This returns before the trailing-bytes and id checks, so a map without progress never throws
    // for those.
    if (!haveProgress)
        return false;
    if (r.currentOffset() != body.size())
        malformed(QStringLiteral("trailing bytes after the progress frame"));
    if (!haveId)
        malformed(QStringLiteral("progress frame without id"));
    *id = frameId;
    *progress = std::move(p);
    return true;
}

// The frame has the shape of a request carrying the id of the call to cancel and the op kCancelOp.
// It has no args key, which decodeRequest accepts.
QByteArray encodeCancel(qint64 id)
{
    FrameBuilder fb;
    auto &w = fb.writer();
    w.startMap(2);
    w.append(QLatin1StringView("id"));
    w.append(id);
    w.append(QLatin1StringView("op"));
    w.append(kCancelOp);
    w.endMap();
    return fb.finish();
}

QString cancelledMessage()
{
    return QStringLiteral("操作已取消");
}

// The code travels as text. decodeAnswer maps text it does not know to Failed, so codes added
// later stay readable by older readers.
QByteArray encodeError(qint64 id, const QString &message, ErrorCode code)
{
    FrameBuilder fb;
    auto &w = fb.writer();
    w.startMap(3);
    w.append(QLatin1StringView("id"));
    w.append(id);
    w.append(QLatin1StringView("error"));
    w.append(QStringView(message));
    w.append(QLatin1StringView("code"));
    w.append(QStringView(errorCodeText(code)));
    w.endMap();
    return fb.finish();
}

// writeResult has to write exactly one item, because the map declares two entries; without a
// callback the result is null.
QByteArray encodeResult(qint64 id, const std::function<void(QCborStreamWriter &)> &writeResult)
{
    FrameBuilder fb;
    auto &w = fb.writer();
    w.startMap(2);
    w.append(QLatin1StringView("id"));
    w.append(id);
    w.append(QLatin1StringView("result"));
    if (writeResult)
        writeResult(w);
    else
        w.append(nullptr);
    w.endMap();
    return fb.finish();
}

// The code is preset to Failed, so an error answer without a code reads as Failed. The result
// value is consumed either by readResult, which must read exactly one item, or by the generic
// reader. *id and *error may already be written when a later check throws.
bool decodeAnswer(const QByteArray &body, qint64 *id, QString *error,
                  const std::function<void(QCborStreamReader &)> &readResult, ErrorCode *code)
{
    if (code)
        *code = ErrorCode::Failed;
    QCborStreamReader r(body);
    if (!r.isMap())
        check(r), malformed(QStringLiteral("answer is not a map"));
    enter(r);
    bool haveId = false, haveResult = false, haveError = false;
    while (r.hasNext()) {
        const QString key = readText(r);
        if (!r.hasNext())
            check(r), malformed(QStringLiteral("map without value"));
        if (key == QLatin1StringView("id")) {
            *id = readUInt(r);
            haveId = true;
        } else if (key == QLatin1StringView("result") && !haveResult) {
            if (readResult)
                readResult(r);
            else
                readValueAt(r, 0);
            haveResult = true;
        } else if (key == QLatin1StringView("error") && !haveError) {
            *error = readText(r);
            haveError = true;
        } else if (key == QLatin1StringView("code") && r.isString()) {
            const QString text = readText(r);
            if (code)
                *code = errorCodeFromText(text);
        } else {
            readValueAt(r, 0); // unknown keys are skipped
        }
    }
    leave(r);
    if (r.currentOffset() != body.size())
        malformed(QStringLiteral("trailing bytes after the answer"));
    // An answer needs an id and exactly one of result or error. The return value is true for a
    // result and false for an error, whose message is then in *error.
    if (!haveId || haveResult == haveError)
        malformed(QStringLiteral("answer needs an id and exactly one of result or error"));
    return haveResult;
}

// --- values ----------------------------------------------------------------------------------

double roundCurrency(double v)
{
    // Rounds to four decimal places: 1.23456 becomes 12345.6, then 12346, then 1.2346. Infinities
    // and NaN are returned as they are.
    if (!std::isfinite(v))
        return v;
    return std::round(v * 10000.0) / 10000.0;
}

// Years 0..9999 are written by hand into a fixed ten characters; other years go through Qt's ISO
// format.
QString formatDate(const QDate &d)
{
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    if (y < 0 || y > 9999)
        return d.toString(Qt::ISODate);
    char16_t buf[10];
    putDate(buf, y, m, day);
    return QString(reinterpret_cast<const QChar *>(buf), 10);
}

// The text has seconds precision, so 12:30:45.678 is written as 12:30:45. The date and time are
// taken as the QDateTime holds them, and no offset is written.
QString formatDateTime(const QDateTime &dt)
{
    int y = 0, m = 0, day = 0;
    const QDate d = dt.date();
    d.getDate(&y, &m, &day);
    if (y < 0 || y > 9999)
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QTime t = dt.time();
    char16_t buf[19];
    putDate(buf, y, m, day);
    buf[10] = u' ';
    put2(buf + 11, t.hour());
    buf[13] = u':';
    put2(buf + 14, t.minute());
    buf[16] = u':';
    put2(buf + 17, t.second());
    return QString(reinterpret_cast<const QChar *>(buf), 19);
}

// Accepts "YYYY-MM-DD", optionally followed by a blank or 'T' and more text, which is not checked
// here. An impossible day such as month 2 day 30 makes QDate invalid, and the caller sees a null
// date.
QDate parseDate(QStringView s)
{
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-')
        return {};
    if (s.size() > 10 && s[10] != u' ' && s[10] != u'T')
        return {};
    const int y = digits(s, 0, 4), m = digits(s, 5, 2), d = digits(s, 8, 2);
    if (y < 0 || m < 0 || d < 0)
        return {};
    return QDate(y, m, d);
}

// Ten characters give midnight. Otherwise hours and minutes have to be at positions 11 and 14,
// while seconds and a fraction are optional. Characters after the parts that are read are not
// checked, and the result is built in Qt's default local time.
QDateTime parseDateTime(QStringView s)
{
    const QDate d = parseDate(s);
    if (!d.isValid())
        return {};
    if (s.size() == 10)
        return QDateTime(d, QTime(0, 0));
    if (s.size() < 16 || s[13] != u':')
        return {};
    const int h = digits(s, 11, 2), mi = digits(s, 14, 2);
    int sec = 0, ms = 0;
    if (s.size() >= 19) {
        if (s[16] != u':')
            return {};
        sec = digits(s, 17, 2);
        if (s.size() > 20 && s[19] == u'.') {
            // Up to three fraction digits are read and scaled to milliseconds: ".5" gives 5, which
            // the loop multiplies twice to 500. ".1234" gives 123.
            const int n = int(std::min<qsizetype>(3, s.size() - 20));
            ms = digits(s, 20, n);
            // The ms >= 0 condition keeps the -1 from a non-digit from being multiplied into a
            // different number.
            for (int i = n; i < 3 && ms >= 0; ++i)
                ms *= 10;
        }
    }
    if (h < 0 || mi < 0 || sec < 0 || ms < 0)
        return {};
    // QTime refuses values out of range, such as hour 24 or minute 60, so such text parses as an
    // invalid date-time.
    const QTime t(h, mi, sec, ms);
    if (!t.isValid())
        return {};
    return QDateTime(d, t);
}

// Maps each QVariant type to a CBOR item. Null and invalid values become null. Unsigned and signed
// integers are kept apart, dates and times become text (null when invalid), lists become arrays
// and both map types become maps with sorted keys. Any other type is written as text when it
// converts to QString and as null when it does not.
void writeValue(QCborStreamWriter &w, const QVariant &value)
{
    if (isNullVariant(value)) {
        w.append(nullptr);
        return;
    }
    const int t = value.typeId();
    switch (t) {
    case QMetaType::Bool:
        w.append(value.toBool());
        return;
    // Unsigned types are written unsigned so that values above qint64 max are not wrapped by the
    // signed path below.
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt:
        w.append(quint64(value.toULongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        w.append(value.toDouble());
        return;
    case QMetaType::QString:
        // The string is read in place through constData, which avoids a copy.
        w.append(QStringView(*static_cast<const QString *>(value.constData())));
        return;
    case QMetaType::QByteArray:
        w.append(*static_cast<const QByteArray *>(value.constData()));
        return;
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        if (d.isValid())
            w.append(QStringView(formatDate(d)));
        else
            w.append(nullptr);
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.isValid())
            w.append(QStringView(formatDateTime(dt)));
        else
            w.append(nullptr);
        return;
    }
    // A time is written without milliseconds, in the same style as the time part of
    // formatDateTime.
    case QMetaType::QTime: {
        const QTime tm = value.toTime();
        if (tm.isValid())
            w.append(QStringView(tm.toString(QStringLiteral("HH:mm:ss"))));
        else
            w.append(nullptr);
        return;
    }
    case QMetaType::QStringList: {
        const QStringList l = value.toStringList();
        w.startArray(quint64(l.size()));
        for (const QString &s : l)
            w.append(QStringView(s));
        w.endArray();
        return;
    }
    case QMetaType::QVariantList: {
        const QVariantList &l = *static_cast<const QVariantList *>(value.constData());
        w.startArray(quint64(l.size()));
        for (const QVariant &v : l)
            writeValue(w, v);
        w.endArray();
        return;
    }
    case QMetaType::QVariantMap:
        writeMapEntries(w, *static_cast<const QVariantMap *>(value.constData()));
        return;
    // A hash has no fixed order, so it is copied into a QVariantMap first; its keys then come out
    // sorted, just as for QVariantMap.
    case QMetaType::QVariantHash: {
        const QVariantHash h = value.toHash();
        QVariantMap m;
        for (auto it = h.cbegin(); it != h.cend(); ++it)
            m.insert(it.key(), it.value());
        writeMapEntries(w, m);
        return;
    }
    default:
        break;
    }
    // The signed and small types end up here, including UShort and UChar, which fit in qint64.
    if (isIntegerType(t)) {
        w.append(qint64(value.toLongLong()));
        return;
    }
    if (value.canConvert<QString>())
        w.append(QStringView(value.toString()));
    else
        w.append(nullptr);
}

// Changes a value only where its type and the field's type do not match in one of the listed ways.
// Currency numbers are rounded, an integer in a Float field is written as a double, and an integer
// in a Boolean field is written as nonzero. A whole double goes to integer fields, a date to a
// DateTime field at midnight, and a date-time to a Date field keeps only its date. Everything else
// goes to writeValue.
void writeTypedValue(QCborStreamWriter &w, const QVariant &value, FieldType type)
{
    if (isNullVariant(value)) {
        w.append(nullptr);
        return;
    }
    const int t = value.typeId();
    switch (type) {
    case FieldType::Currency:
        // A currency double of 2.345678 is written as 2.3457. Currency text falls through to
        // writeValue unchanged.
        if (t == QMetaType::Double || isIntegerType(t)) {
            w.append(roundCurrency(value.toDouble()));
            return;
        }
        break;
    case FieldType::Float:
        if (isIntegerType(t)) {
            w.append(value.toDouble());
            return;
        }
        break;
    case FieldType::Boolean:
        if (isIntegerType(t)) {
            w.append(value.toLongLong() != 0);
            return;
        }
        break;
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
        if (t == QMetaType::Double) {
            const double d = value.toDouble();
            // 3.0 is written as the integer 3. A value like 3.5, or one at or above 9e18 (just
            // below the qint64 limit of about 9.22e18, so the cast stays in range), is written as
            // a double by writeValue.
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e18) {
                w.append(qint64(d));
                return;
            }
        }
        break;
    case FieldType::DateTime:
        if (t == QMetaType::QDate && value.toDate().isValid()) {
            w.append(QStringView(formatDateTime(QDateTime(value.toDate(), QTime(0, 0)))));
            return;
        }
        break;
    case FieldType::Date:
        if (t == QMetaType::QDateTime && value.toDateTime().isValid()) {
            w.append(QStringView(formatDate(value.toDateTime().date())));
            return;
        }
        break;
    default:
        break;
    }
    writeValue(w, value);
}

// Starting at depth 0 gives the value the full nesting budget.
QVariant readValue(QCborStreamReader &r)
{
    return readValueAt(r, 0);
}

// Brings a decoded value to a field's type where it can. When it cannot, the value comes back
// unchanged, so "abc" read for an Integer field stays text. Null stays null for every type.
QVariant toFieldType(const QVariant &value, FieldType type)
{
    if (isNullVariant(value))
        return QVariant();
    const int t = value.typeId();
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        if (t == QMetaType::QString)
            return value;
        if (t == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        // 15 significant digits keep common values short: 0.1 becomes "0.1" and 1e20 becomes
        // "1e+20".
        if (t == QMetaType::Double) // SQLite may hold a number in a text column
            return QString::number(value.toDouble(), 'g', 15);
        return value.toString();
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc: {
        if (t == QMetaType::LongLong)
            return value;
        // Other integer widths and Bool are widened to qint64, so true becomes 1.
        if (isIntegerType(t) || t == QMetaType::Bool)
            return qint64(value.toLongLong());
        bool ok = false;
        if (t == QMetaType::Double) {
            const double d = value.toDouble();
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e18)
                return qint64(d);
            return value;
        }
        // Text is trimmed before it is parsed, so " 42 " gives 42. Text that does not parse, such
        // as "4.5", is returned as it was.
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? QVariant(n) : value;
    }
    case FieldType::Float:
    case FieldType::Currency: {
        bool ok = false;
        const double d =
            (t == QMetaType::QString) ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
        if (!ok)
            return value;
        return type == FieldType::Currency ? roundCurrency(d) : d;
    }
    case FieldType::Boolean:
        if (t == QMetaType::Bool)
            return value;
        // Any nonzero number is true, so -1 and 0.5 both give true and only 0 gives false.
        if (isIntegerType(t) || t == QMetaType::Double)
            return value.toDouble() != 0.0;
        if (t == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            // Only "0" and "false" give false, and only "1", "-1" and "true" give true, ignoring
            // case for the words. Other text such as "yes" is returned unchanged.
            if (s == QLatin1String("0") || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return false;
            if (s == QLatin1String("1") || s == QLatin1String("-1") ||
                s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return true;
        }
        return value;
    case FieldType::Date:
        if (t == QMetaType::QDate)
            return value;
        if (t == QMetaType::QDateTime)
            return value.toDateTime().date();
        if (t == QMetaType::QString) {
            // The string is read in place. Text that does not parse as a date stays text instead
            // of becoming null.
            const QDate d = parseDate(*static_cast<const QString *>(value.constData()));
            return d.isValid() ? QVariant(d) : value;
        }
        return value;
    case FieldType::DateTime:
        if (t == QMetaType::QDateTime)
            return value;
        if (t == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0));
        if (t == QMetaType::QString) {
            const QDateTime dt = parseDateTime(*static_cast<const QString *>(value.constData()));
            return dt.isValid() ? QVariant(dt) : value;
        }
        return value;
    case FieldType::Binary:
        if (t == QMetaType::QByteArray)
            return value;
        if (t == QMetaType::QString)
            return value.toString().toUtf8();
        return value;
    }
    return value;
}

// Null or undefined gives an invalid QVariant whatever the field type. Any item that does not
// match a fast path, such as an integer for a Text field or a single-precision float, is read
// generically and then converted by toFieldType.
QVariant readTypedValue(QCborStreamReader &r, FieldType type)
{
    check(r);
    // Fast paths for the expected item of each type; anything else goes the generic way.
    switch (r.type()) {
    case QCborStreamReader::TextString:
        switch (type) {
        case FieldType::Text:
        case FieldType::Memo:
            return readText(r);
        case FieldType::Date: {
            QString s = readText(r);
            const QDate d = parseDate(s);
            // Date text that does not parse is kept as the string itself, which is what
            // toFieldType would also return.
            return d.isValid() ? QVariant(d) : QVariant(std::move(s));
        }
        case FieldType::DateTime: {
            QString s = readText(r);
            const QDateTime dt = parseDateTime(s);
            return dt.isValid() ? QVariant(dt) : QVariant(std::move(s));
        }
        default:
            break;
        }
        break;
    case QCborStreamReader::UnsignedInteger:
    case QCborStreamReader::NegativeInteger:
        if (type == FieldType::Integer || type == FieldType::SmallInt || type == FieldType::AutoInc)
            return readInteger(r);
        break;
    case QCborStreamReader::Double:
        if (type == FieldType::Float)
            return readFloating(r);
        if (type == FieldType::Currency)
            return roundCurrency(readFloating(r));
        break;
    case QCborStreamReader::SimpleType:
        if (r.isNull() || r.isUndefined()) {
            r.next();
            check(r);
            return QVariant();
        }
        if (r.isBool() && type == FieldType::Boolean)
            return readBool(r);
        break;
    case QCborStreamReader::ByteArray:
        if (type == FieldType::Binary)
            return readBytes(r);
        break;
    default:
        break;
    }
    // Depth 1 because the value sits inside a row.
    return toFieldType(readValueAt(r, 1), type);
}

// Converts a value that was already decoded, such as a request argument, into a QVariant. Integers
// become qint64, map keys have to be text, and any other type throws BadRequest.
QVariant cborToVariant(const QCborValue &value)
{
    switch (value.type()) {
    case QCborValue::Null:
    case QCborValue::Undefined:
        return QVariant();
    case QCborValue::False:
        return false;
    case QCborValue::True:
        return true;
    case QCborValue::Integer:
        return qint64(value.toInteger());
    case QCborValue::Double:
        return value.toDouble();
    case QCborValue::String:
        return value.toString();
    case QCborValue::ByteArray:
        return value.toByteArray();
    case QCborValue::Array: {
        const QCborArray a = value.toArray();
        QVariantList list;
        list.reserve(a.size());
        for (const QCborValue &v : a)
            list.append(cborToVariant(v));
        return list;
    }
    case QCborValue::Map: {
        const QCborMap m = value.toMap();
        QVariantMap map;
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            if (!it.key().isString())
                throw RemoteError(QStringLiteral("映射的键必须是文本"), ErrorCode::BadRequest);
            map.insert(it.key().toString(), cborToVariant(it.value()));
        }
        return map;
    }
    default:
        break;
    }
    // Any other type lands here, including tagged values and simple values other than true, false,
    // null and undefined. The message carries the numeric type.
    throw RemoteError(QStringLiteral("不支持的值类型（%1）").arg(int(value.type())), ErrorCode::BadRequest);
}

// --- the packet fast path --------------------------------------------------------------------

bool isValidText(const char *utf8, qsizetype size)
{
    // Checks eight bytes at a time for a set high bit, so pure ASCII never reaches the UTF-8
    // validator. Once a word with a non-ASCII byte is found, the rest of the text from that word
    // on goes to isValidUtf8. For 20 ASCII bytes, two words are tested and the last four bytes are
    // tested one by one.
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 w = 0;
        // memcpy reads the eight bytes without needing them to be aligned.
        std::memcpy(&w, utf8 + i, 8);
        if (w & 0x8080808080808080ull)
            return QByteArrayView(utf8 + i, size - i).isValidUtf8();
    }
    for (; i < size; ++i) {
        if (uchar(utf8[i]) & 0x80)
            return QByteArrayView(utf8 + i, size - i).isValidUtf8();
    }
    return true;
}

namespace
{
// The unsigned subtraction turns bytes below '0' into large values, so one comparison rejects them
// as well as bytes above '9'.
inline int digits8(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned d = unsigned(uchar(p[i])) - unsigned('0');
        if (d > 9)
            return -1;
        v = v * 10 + int(d);
    }
    return v;
}
} // namespace

// Requires exactly ten characters. A year of 0000 is refused by y > 0, and QDate::isValid checks
// the month and the day within it.
bool isPlainDate(const char *t, qsizetype size)
{
    if (size != 10 || t[4] != '-' || t[7] != '-')
        return false;
    const int y = digits8(t, 4), m = digits8(t + 5, 2), d = digits8(t + 8, 2);
    return y > 0 && m > 0 && d > 0 && QDate::isValid(y, m, d);
}

// Requires exactly nineteen characters with seconds and no fraction; anything else goes the
// parsing way.
bool isPlainDateTime(const char *t, qsizetype size)
{
    if (size != 19 || t[10] != ' ' || t[13] != ':' || t[16] != ':' || !isPlainDate(t, 10))
        return false;
    const int h = digits8(t + 11, 2), mi = digits8(t + 14, 2), s = digits8(t + 17, 2);
    return h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0 && s < 60;
}

namespace
{

// Everything of a packet answer before its row items, header included (length left 0).
QByteArray packetAnswerPrefix(qint64 id, const QList<FieldDesc> *fields, qsizetype rowCount)
{
    // Builds the bytes {id, result: {fields?, rows: [ up to the head of the rows array, leaving
    // the length header as zeros. The array head declares rowCount, so exactly that many row items
    // have to follow.
    QByteArray out;
    out.reserve(packetAnswerHeadroom(fields));
    out.resize(kHeaderBytes);
    CborAppender a(out);
    auto key = [&](const char *k) { a.appendText(k, qsizetype(std::strlen(k))); };
    a.startMap(2);
    key("id");
    a.appendInt(id);
    key("result");
    // The count includes eof, which finishPacketAnswer appends after the rows: three entries with
    // field descriptions and two without.
    a.startMap(fields ? 3 : 2);
    if (fields) {
        key("fields");
        a.startArray(quint64(fields->size()));
        for (const FieldDesc &f : *fields) {
            // The same five keys as writeFieldDesc, so both paths describe fields in the same
            // shape.
            a.startMap(5);
            key("name");
            a.appendText(f.name);
            key("type");
            a.appendText(fieldTypeName(f.type));
            key("size");
            a.appendInt(f.size);
            key("role");
            a.appendText(updateRoleName(f.role));
            key("lazy");
            a.appendBool(f.lazy);
        }
    }
    key("rows");
    a.startArray(quint64(rowCount));
    return out;
}

// Appends the part after the row items and fills in the header of the frame.
void finishPacketAnswer(QByteArray &frame, bool eof)
{
    // The eof key and its boolean complete the result map. The length leaves out the header, and a
    // body above the quint32 maximum throws TooLarge.
    CborAppender a(frame);
    a.appendText("eof", 3);
    a.appendBool(eof);
    const qint64 len = frame.size() - kHeaderBytes;
    if (len > qint64(std::numeric_limits<quint32>::max()))
        throw RemoteError(QStringLiteral("消息长 %1 字节，超过了可发送的上限").arg(len), ErrorCode::TooLarge);
    qToBigEndian<quint32>(quint32(len), frame.data());
}

} // namespace

// Gives an upper bound on the prefix size, so that row bytes can be written after room left for
// it. For two fields named "id" and "name" this is 64 + (64 + 6) + (64 + 12) = 210. QString::size
// counts UTF-16 units, each of which takes at most three UTF-8 bytes.
qsizetype packetAnswerHeadroom(const QList<FieldDesc> *fields)
{
    // Header, maps, id and keys take under 64 bytes; a field's description under 64 besides
    // the UTF-8 of its name (at most 3 bytes a character).
    qsizetype n = 64;
    if (fields) {
        for (const FieldDesc &f : *fields)
            n += 64 + f.name.size() * 3;
    }
    return n;
}

// The array starts with headroom bytes that are placeholders for the prefix, followed by reserved
// space for the row items. The caller appends encoded rows after those bytes and passes the
// buffer, with the same headroom, to encodePacketAnswer.
QByteArray rowBuffer(qsizetype headroom, qsizetype capacity)
{
    QByteArray out;
    out.reserve(headroom + capacity);
    out.resize(headroom);
    return out;
}

// This overload copies the row items once, after a freshly built prefix.
QByteArray encodePacketAnswer(qint64 id, const QList<FieldDesc> *fields, QByteArrayView rowItems,
                              qsizetype rowCount, bool eof)
{
    QByteArray out = packetAnswerPrefix(id, fields, rowCount);
    // The 8 spare bytes cover the eof key and its boolean, which finishPacketAnswer adds.
    out.reserve(out.size() + rowItems.size() + 8);
    out.append(rowItems);
    finishPacketAnswer(out, eof);
    return out;
}

// The prefix is copied into the tail of the headroom so that it ends exactly where the row items
// begin. The bytes in front of it are then dropped. When the estimate was too small, the rows are
// copied instead through the other overload.
QByteArray encodePacketAnswer(qint64 id, const QList<FieldDesc> *fields, QByteArray &&buffer,
                              qsizetype headroom, qsizetype rowCount, bool eof)
{
    const QByteArray prefix = packetAnswerPrefix(id, fields, rowCount);
    if (headroom < 0 || headroom > buffer.size())
        throw std::invalid_argument("encodePacketAnswer: headroom beyond the buffer");
    if (prefix.size() > headroom)
        return encodePacketAnswer(id, fields, QByteArrayView(buffer).sliced(headroom), rowCount, eof);
    QByteArray frame = std::move(buffer);
    // With a headroom of 210 and a prefix of 57 bytes, the prefix goes to offset 153 and the first
    // 153 bytes are removed.
    const qsizetype start = headroom - prefix.size();
    std::memcpy(frame.data() + start, prefix.constData(), size_t(prefix.size()));
    // Erasing from the front of an array of its own only moves its start: nothing is copied.
    frame.remove(0, start);
    finishPacketAnswer(frame, eof);
    return frame;
}

// --- composite shapes -------------------------------------------------------------------------

void writeFieldDesc(QCborStreamWriter &w, const FieldDesc &f)
{
    // readFieldDesc accepts these keys in any order and skips keys it does not know.
    w.startMap(5);
    w.append(QLatin1StringView("name"));
    w.append(QStringView(f.name));
    w.append(QLatin1StringView("type"));
    w.append(QStringView(fieldTypeName(f.type)));
    w.append(QLatin1StringView("size"));
    w.append(qint64(f.size));
    w.append(QLatin1StringView("role"));
    w.append(QStringView(updateRoleName(f.role)));
    w.append(QLatin1StringView("lazy"));
    w.append(f.lazy);
    w.endMap();
}

// Rows are typed by the packet's own fields when these are sent and not empty, and by typesForRows
// otherwise. Columns past the typed ones are written with writeValue, and eof comes last.
void writePacket(QCborStreamWriter &w, const DataPacket &packet, bool withFields,
                 const QList<FieldDesc> &typesForRows)
{
    w.startMap(withFields ? 3 : 2);
    if (withFields) {
        w.append(QLatin1StringView("fields"));
        w.startArray(quint64(packet.fields.size()));
        for (const FieldDesc &f : packet.fields)
            writeFieldDesc(w, f);
        w.endArray();
    }
    const QList<FieldDesc> &types = withFields && !packet.fields.isEmpty() ? packet.fields : typesForRows;
    w.append(QLatin1StringView("rows"));
    w.startArray(quint64(packet.rows.size()));
    for (const Row &row : packet.rows) {
        w.startArray(quint64(row.size()));
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i < types.size())
                writeTypedValue(w, row.at(i), types.at(i).type);
            else
                writeValue(w, row.at(i));
        }
        w.endArray();
    }
    w.endArray();
    w.append(QLatin1StringView("eof"));
    w.append(packet.eof);
    w.endMap();
}

namespace
{

// Keys that are missing leave FieldDesc's defaults. Unknown type or role names throw. The size is
// taken from any value and clamped to 0..INT_MAX, so -5 becomes 0 and a value that is not a number
// becomes 0.
FieldDesc readFieldDesc(QCborStreamReader &r)
{
    if (!r.isMap())
        malformed(QStringLiteral("field description is not a map"));
    FieldDesc f;
    enter(r);
    while (r.hasNext()) {
        const QString key = readText(r);
        if (!r.hasNext())
            check(r), malformed(QStringLiteral("map without value"));
        if (key == QLatin1StringView("name")) {
            f.name = readText(r);
        } else if (key == QLatin1StringView("type")) {
            if (!fieldTypeFromName(readText(r), &f.type))
                malformed(QStringLiteral("unknown field type"));
        } else if (key == QLatin1StringView("size")) {
            const QVariant v = readValueAt(r, 1);
            f.size = int(std::clamp<qint64>(v.toLongLong(), 0, std::numeric_limits<int>::max()));
        } else if (key == QLatin1StringView("role")) {
            if (!updateRoleFromName(readText(r), &f.role))
                malformed(QStringLiteral("unknown update role"));
        } else if (key == QLatin1StringView("lazy")) {
            f.lazy = readBool(r);
        } else {
            readValueAt(r, 1);
        }
    }
    leave(r);
    return f;
}

// Each column is read with its field's type. Columns past the known types are read generically at
// depth 2, inside both the rows array and the row.
void readRows(QCborStreamReader &r, const QList<FieldDesc> &types, QList<Row> *rows)
{
    if (!r.isArray())
        malformed(QStringLiteral("rows are not an array"));
    rows->reserve(reserveHint(r));
    enter(r);
    while (r.hasNext()) {
        if (!r.isArray())
            malformed(QStringLiteral("row is not an array"));
        Row row;
        row.reserve(reserveHint(r));
        enter(r);
        qsizetype i = 0;
        while (r.hasNext()) {
            if (i < types.size())
                row.append(readTypedValue(r, types.at(i).type));
            else
                row.append(readValueAt(r, 2));
            ++i;
        }
        leave(r);
        rows->append(std::move(row));
    }
    leave(r);
}

} // namespace

// Keys may come in any order. Rows are typed by the fields only when fields came earlier in the
// map; otherwise knownFields types them. A later fields key then leads to the pass below when the
// rows were read without types.
DataPacket readPacket(QCborStreamReader &r, const QList<FieldDesc> &knownFields)
{
    if (!r.isMap())
        malformed(QStringLiteral("packet is not a map"));
    DataPacket p;
    bool haveFields = false, rowsTyped = false, haveEof = false;
    enter(r);
    while (r.hasNext()) {
        const QString key = readText(r);
        if (!r.hasNext())
            check(r), malformed(QStringLiteral("map without value"));
        if (key == QLatin1StringView("fields")) {
            if (!r.isArray())
                malformed(QStringLiteral("fields are not an array"));
            enter(r);
            while (r.hasNext())
                p.fields.append(readFieldDesc(r));
            leave(r);
            haveFields = true;
        } else if (key == QLatin1StringView("rows")) {
            const QList<FieldDesc> &types = haveFields ? p.fields : knownFields;
            readRows(r, types, &p.rows);
            rowsTyped = !types.isEmpty();
        } else if (key == QLatin1StringView("eof")) {
            p.eof = readBool(r);
            haveEof = true;
        } else {
            readValueAt(r, 1);
        }
    }
    leave(r);
    if (!haveEof)
        malformed(QStringLiteral("packet without eof"));
    // Rows read before the fields and without known types are converted column by column. Rows
    // already typed by knownFields are left as they are.
    if (haveFields && !rowsTyped && !p.fields.isEmpty()) {
        for (Row &row : p.rows)
            for (qsizetype i = 0; i < row.size() && i < p.fields.size(); ++i)
                row[i] = toFieldType(row[i], p.fields.at(i).type);
    }
    return p;
}

// --- fast packet decoder ---------------------------------------------------------------------

namespace
{

// A cursor over raw bytes. Each read checks the bounds and returns false instead of throwing, and
// a failed read may leave the cursor moved.
class FastReader
{
public:
    FastReader(const char *data, qsizetype size)
        : m_p(reinterpret_cast<const uchar *>(data)), m_end(m_p + size)
    {
    }
    bool atEnd() const { return m_p >= m_end; }
    qsizetype remaining() const { return m_end - m_p; }
    // Consumes a break byte (end of an indefinite-length container) when one is next.
    bool takeBreak()
    {
        // 0xff is the CBOR break byte that closes an indefinite-length container.
        if (m_p < m_end && *m_p == 0xff) {
            ++m_p;
            return true;
        }
        return false;
    }
    // Reads an item head; indefinite is set for length 31 of arrays and maps.
    bool head(int *major, quint64 *value, bool *indefinite)
    {
        // The top three bits of the initial byte give the major type and the low five the
        // additional info. Below 24 the info is the value itself, and 24..27 are followed by 1, 2,
        // 4 or 8 big-endian bytes, so 0x19 0x01 0x00 is unsigned 256. Info 28..30 is refused, and
        // 31 is accepted only for arrays and maps.
        if (m_p >= m_end)
            return false;
        const uchar b = *m_p++;
        *major = b >> 5;
        const int info = b & 31;
        *indefinite = false;
        if (info < 24) {
            *value = quint64(info);
            return true;
        }
        if (info == 31) {
            *indefinite = true;
            *value = 0;
            return *major == 4 || *major == 5;
        }
        const int n = info == 24 ? 1 : info == 25 ? 2 : info == 26 ? 4 : info == 27 ? 8 : 0;
        if (n == 0 || m_end - m_p < n)
            return false;
        quint64 v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | m_p[i];
        m_p += n;
        *value = v;
        return true;
    }
    // A definite-length text string of plain ASCII key bytes.
    bool key(QByteArrayView *out)
    {
        int major = 0;
        quint64 n = 0;
        bool indefinite = false;
        // A text head whose length exceeds the remaining bytes is refused, so the view never goes
        // past the body. The bytes are not checked as UTF-8 because they are only compared with
        // ASCII literals.
        if (!head(&major, &n, &indefinite) || major != 3 || n > quint64(remaining()))
            return false;
        *out = QByteArrayView(reinterpret_cast<const char *>(m_p), qsizetype(n));
        m_p += n;
        return true;
    }
    bool value(const FieldType *type, Row &out); // appends the value to out
    bool rows(const QList<FieldDesc> &types, QList<Row> *rows);

private:
    const uchar *m_p;
    const uchar *m_end;
};

// Matches the integer cases of readTypedValue.
bool isIntegerField(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::AutoInc;
}

// One scalar value, converted as readTypedValue converts it (or as readValue where there is
// no field type).
bool FastReader::value(const FieldType *type, Row &out)
{
    // Dispatches on the initial byte: 0xf6 and 0xf7 are null and undefined, 0xf4 and 0xf5 false
    // and true, and 0xfb a double. Integers, byte strings and text go through head(). Half and
    // single floats have major type 7 and, like containers and indefinite strings, make this
    // return false.
    if (m_p >= m_end)
        return false;
    const uchar b = *m_p;
    QVariant generic;
    if (b == 0xf6 || b == 0xf7) {
        ++m_p;
        // Null becomes an invalid QVariant for every field type, as in readTypedValue.
        out.emplaceBack();
        return true;
    }
    if (b == 0xf4 || b == 0xf5) {
        ++m_p;
        generic = b == 0xf5;
        // A boolean is kept as it is for Boolean fields and untyped cells; for other types it is
        // converted by toFieldType at the end.
        if (!type || *type == FieldType::Boolean) {
            out.emplaceBack(std::move(generic));
            return true;
        }
    } else if (b == 0xfb) {
        // A double takes the 0xfb byte plus eight payload bytes.
        if (m_end - m_p < 9)
            return false;
        const quint64 bits = qFromBigEndian<quint64>(m_p + 1);
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        m_p += 9;
        if (!type || *type == FieldType::Float) {
            out.emplaceBack(d);
            return true;
        }
        if (*type == FieldType::Currency) {
            out.emplaceBack(roundCurrency(d));
            return true;
        }
        generic = d;
    } else {
        int major = 0;
        quint64 v = 0;
        bool indefinite = false;
        if (!head(&major, &v, &indefinite) || indefinite)
            return false;
        switch (major) {
        case 0:
        case 1:
            // A negative item this large would lie below the qint64 minimum, where readInteger
            // gives a double, so the fast path returns false.
            if (v > quint64(std::numeric_limits<qint64>::max()))
                return false;
            // Major type 1 encodes -1 - v, so v = 4 stands for -5.
            generic = major == 0 ? qint64(v) : qint64(-1 - qint64(v));
            if (!type || isIntegerField(*type)) {
                out.emplaceBack(std::move(generic));
                return true;
            }
            break;
        case 2: {
            if (v > quint64(remaining()))
                return false;
            QByteArray bytes(reinterpret_cast<const char *>(m_p), qsizetype(v));
            m_p += v;
            if (!type || *type == FieldType::Binary) {
                out.emplaceBack(std::move(bytes));
                return true;
            }
            generic = std::move(bytes);
            break;
        }
        case 3: {
            if (v > quint64(remaining()))
                return false;
            const char *t = reinterpret_cast<const char *>(m_p);
            const qsizetype size = qsizetype(v);
            m_p += v;
            // Text that is not valid UTF-8 makes the fast path return false.
            if (!isValidText(t, size))
                return false;
            // Dates and date-times in their plain form are built without a string.
            if (type && *type == FieldType::Date && isPlainDate(t, size)) {
                // isPlainDate has already checked every digit, so digits8 cannot return -1 here.
                out.emplaceBack(QDate(int(digits8(t, 4)), digits8(t + 5, 2), digits8(t + 8, 2)));
                return true;
            }
            if (type && *type == FieldType::DateTime && isPlainDateTime(t, size)) {
                out.emplaceBack(QDateTime(QDate(digits8(t, 4), digits8(t + 5, 2), digits8(t + 8, 2)),
                                          QTime(digits8(t + 11, 2), digits8(t + 14, 2), digits8(t + 17, 2))));
                return true;
            }
            QString str = QString::fromUtf8(t, size);
            // The QString is built only after the plain date forms have not matched.
            if (!type || *type == FieldType::Text || *type == FieldType::Memo) {
                out.emplaceBack(std::move(str));
                return true;
            }
            if (*type == FieldType::Date) {
                const QDate d = parseDate(str);
                out.emplaceBack(d.isValid() ? QVariant(d) : QVariant(std::move(str)));
                return true;
            }
            if (*type == FieldType::DateTime) {
                const QDateTime dt = parseDateTime(str);
                out.emplaceBack(dt.isValid() ? QVariant(dt) : QVariant(std::move(str)));
                return true;
            }
            generic = std::move(str);
            break;
        }
        default:
            return false; // containers, tags, other simple values: the general decoder
        }
    }
    // type is never null here, because every untyped case returned earlier.
    out.emplaceBack(toFieldType(generic, *type));
    return true;
}

// The outer reservation is bounded by the remaining bytes, since each row takes at least one byte;
// an indefinite row reserves one slot per known type. Cells past the known types are read untyped.
bool FastReader::rows(const QList<FieldDesc> &types, QList<Row> *rows)
{
    int major = 0;
    quint64 n = 0;
    bool indefinite = false;
    if (!head(&major, &n, &indefinite) || major != 4)
        return false;
    if (!indefinite)
        rows->reserve(qsizetype(std::min<quint64>(n, quint64(remaining()))));
    // An indefinite array runs until its break byte. If the break is missing, head() fails at the
    // end of the data.
    for (quint64 k = 0; indefinite || k < n; ++k) {
        if (indefinite && takeBreak())
            break;
        int rowMajor = 0;
        quint64 count = 0;
        bool rowIndefinite = false;
        if (!head(&rowMajor, &count, &rowIndefinite) || rowMajor != 4)
            return false;
        Row row;
        row.reserve(rowIndefinite ? types.size() : qsizetype(std::min<quint64>(count, quint64(remaining()))));
        for (quint64 i = 0; rowIndefinite || i < count; ++i) {
            if (rowIndefinite && takeBreak())
                break;
            if (!value(i < quint64(types.size()) ? &types.at(qsizetype(i)).type : nullptr, row))
                return false;
        }
        rows->append(std::move(row));
    }
    return true;
}

// The entries of a map: calls entry(key) for each; false when the map is not well formed or
// entry refuses.
template <typename F> bool fastMap(FastReader &f, F &&entry)
{
    int major = 0;
    quint64 n = 0;
    bool indefinite = false;
    if (!f.head(&major, &n, &indefinite) || major != 5)
        return false;
    for (quint64 k = 0; indefinite || k < n; ++k) {
        if (indefinite && f.takeBreak())
            break;
        QByteArrayView key;
        if (!f.key(&key) || !entry(key))
            return false;
    }
    return true;
}

} // namespace

// Takes only the shape {id, result: {rows, eof}}. The id must be an unsigned integer equal to
// expectedId, the result must not hold fields, and any other or repeated key gives false. Rows may
// be missing, which leaves them empty, but eof is required. The packet is written only on success.
bool decodePacketAnswerFast(const QByteArray &body, qint64 expectedId, const QList<FieldDesc> &types,
                            DataPacket *packet)
{
    FastReader f(body.constData(), body.size());
    DataPacket p;
    bool haveId = false, haveResult = false, haveRows = false, haveEof = false;
    const bool ok = fastMap(f, [&](QByteArrayView key) {
        if (key == "id" && !haveId) {
            int major = 0;
            quint64 v = 0;
            bool indefinite = false;
            haveId = true;
            return f.head(&major, &v, &indefinite) && major == 0 && v == quint64(expectedId);
        }
        if (key != "result" || haveResult)
            return false;
        haveResult = true;
        return fastMap(f, [&](QByteArrayView k) {
            if (k == "rows" && !haveRows) {
                haveRows = true;
                return f.rows(types, &p.rows);
            }
            if (k == "eof" && !haveEof) {
                haveEof = true;
                // A break where the eof value belongs ends the decode with false.
                if (f.takeBreak())
                    return false;
                Row v;
                // The value is read untyped, so only a real boolean passes the type test.
                if (!f.value(nullptr, v) || v.at(0).typeId() != QMetaType::Bool)
                    return false;
                p.eof = v.at(0).toBool();
                return true;
            }
            return false;
        });
    });
    // atEnd makes sure that no bytes follow the answer map.
    if (!ok || !f.atEnd() || !haveId || !haveResult || !haveEof)
        return false;
    *packet = std::move(p);
    return true;
}

namespace
{
// The final return covers values outside the three listed kinds.
const char *kindName(RowChange::Kind k)
{
    switch (k) {
    case RowChange::Kind::Insert:
        return "insert";
    case RowChange::Kind::Modify:
        return "modify";
    case RowChange::Kind::Delete:
        return "delete";
    }
    return "modify";
}
} // namespace

// Every change is written with all three keys; old and new are written as maps even when they are
// empty.
void writeChangeSet(QCborStreamWriter &w, const ChangeSet &changes)
{
    w.startArray(quint64(changes.size()));
    for (const RowChange &c : changes) {
        w.startMap(3);
        w.append(QLatin1StringView("kind"));
        w.append(QLatin1StringView(kindName(c.kind)));
        w.append(QLatin1StringView("old"));
        writeMapEntries(w, c.oldValues);
        w.append(QLatin1StringView("new"));
        writeMapEntries(w, c.newValues);
        w.endMap();
    }
    w.endArray();
}

// The kind is matched ignoring case. A missing or null old or new leaves an empty map, and any
// other non-map throws. Messages count changes from 1.
ChangeSet changeSetFromCbor(const QCborValue &value)
{
    if (!value.isArray())
        throw RemoteError(QStringLiteral("变更集必须是数组"), ErrorCode::BadRequest);
    const QCborArray a = value.toArray();
    ChangeSet changes;
    changes.reserve(a.size());
    qsizetype index = 0;
    for (const QCborValue &item : a) {
        if (!item.isMap())
            throw RemoteError(QStringLiteral("第 %1 条变更不是映射").arg(index + 1), ErrorCode::BadRequest);
        const QCborMap m = item.toMap();
        RowChange c;
        const QString kind = m.value(QLatin1StringView("kind")).toString();
        if (kind.compare(QLatin1String("insert"), Qt::CaseInsensitive) == 0)
            c.kind = RowChange::Kind::Insert;
        else if (kind.compare(QLatin1String("modify"), Qt::CaseInsensitive) == 0)
            c.kind = RowChange::Kind::Modify;
        else if (kind.compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0)
            c.kind = RowChange::Kind::Delete;
        else
            throw RemoteError(
                QStringLiteral("第 %1 条变更的类型无效（应为“insert”、“modify”或“delete”）").arg(index + 1),
                ErrorCode::BadRequest);
        // The same checks run for both keys, and each one fills its own map in c.
        for (const auto &[key, target] : {std::pair{"old", &c.oldValues}, std::pair{"new", &c.newValues}}) {
            const QCborValue v = m.value(QLatin1StringView(key));
            if (v.isUndefined() || v.isNull())
                continue;
            if (!v.isMap())
                throw RemoteError(
                    QStringLiteral("第 %1 条变更的“%2”必须是映射").arg(index + 1).arg(QLatin1String(key)),
                    ErrorCode::BadRequest);
            *target = cborToVariant(v).toMap();
        }
        changes.append(std::move(c));
        ++index;
    }
    return changes;
}

// Each error is written with four keys. The code travels as text, as in encodeError.
void writeApplyResult(QCborStreamWriter &w, const ApplyResult &result)
{
    w.startMap(2);
    w.append(QLatin1StringView("errorCount"));
    w.append(qint64(result.errorCount));
    w.append(QLatin1StringView("errors"));
    w.startArray(quint64(result.errors.size()));
    for (const RowError &e : result.errors) {
        w.startMap(4);
        w.append(QLatin1StringView("index"));
        w.append(qint64(e.index));
        w.append(QLatin1StringView("message"));
        w.append(QStringView(e.message));
        w.append(QLatin1StringView("code"));
        w.append(QStringView(errorCodeText(e.code)));
        w.append(QLatin1StringView("current"));
        writeMapEntries(w, e.current);
        w.endMap();
    }
    w.endArray();
    w.endMap();
}

// Lenient apart from the outer map. Missing counts give 0 and a missing index gives -1. Entries
// that are not maps give empty fields, and unknown codes become Failed.
ApplyResult applyResultFromVariant(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        throw ProtocolError(QStringLiteral("malformed message: apply result is not a map"));
    const QVariantMap m = value.toMap();
    ApplyResult res;
    res.errorCount = m.value(QStringLiteral("errorCount")).toInt();
    for (const QVariant &ev : m.value(QStringLiteral("errors")).toList()) {
        const QVariantMap em = ev.toMap();
        RowError e;
        e.index = em.value(QStringLiteral("index"), -1).toInt();
        e.message = em.value(QStringLiteral("message")).toString();
        e.current = em.value(QStringLiteral("current")).toMap();
        e.code = errorCodeFromText(em.value(QStringLiteral("code")).toString());
        res.errors.append(std::move(e));
    }
    return res;
}

// Writes one of three shapes per step. A guard step has guard, params, message and code; a
// statement step has provider, text and params, plus expect, message and code when a row count is
// expected; a change step has provider and changes. A step with guard text ignores all its other
// fields.
void writeBatch(QCborStreamWriter &w, const QList<BatchStep> &steps)
{
    w.startArray(quint64(steps.size()));
    for (const BatchStep &s : steps) {
        if (!s.guardText.isEmpty()) {
            w.startMap(4);
            w.append(QLatin1StringView("guard"));
            w.append(QStringView(s.guardText));
            w.append(QLatin1StringView("params"));
            writeValue(w, s.params);
            w.append(QLatin1StringView("message"));
            w.append(QStringView(s.guardMessage));
            w.append(QLatin1StringView("code"));
            w.append(QStringView(errorCodeText(s.guardCode)));
            w.endMap();
            continue;
        }
        const bool statement = !s.commandText.isEmpty();
        const bool expects = statement && s.expectRows >= 0;
        w.startMap(statement ? (expects ? 6 : 3) : 2);
        w.append(QLatin1StringView("provider"));
        w.append(QStringView(s.provider));
        if (statement) {
            w.append(QLatin1StringView("text"));
            w.append(QStringView(s.commandText));
            w.append(QLatin1StringView("params"));
            writeValue(w, s.params);
            if (expects) {
                w.append(QLatin1StringView("expect"));
                w.append(qint64(s.expectRows));
                w.append(QLatin1StringView("message"));
                w.append(QStringView(s.guardMessage));
                w.append(QLatin1StringView("code"));
                // GuardRefused on an expectation step is sent as Conflict.
                w.append(QStringView(errorCodeText(
                    s.guardCode == ErrorCode::GuardRefused ? ErrorCode::Conflict : s.guardCode)));
            }
        } else {
            w.append(QLatin1StringView("changes"));
            writeChangeSet(w, s.changes);
        }
        w.endMap();
    }
    w.endArray();
}

// Guard steps keep only four codes and otherwise leave guardCode at BatchStep's default. Statement
// steps need a provider. An expected count has to be an integer in 0..INT_MAX on a step with text,
// and its code defaults to Conflict. The step index counts from 1 in messages.
QList<BatchStep> batchFromCbor(const QCborValue &value)
{
    if (!value.isArray())
        throw RemoteError(QStringLiteral("参数“steps”必须是数组"), ErrorCode::BadRequest);
    QList<BatchStep> steps;
    qsizetype index = 0;
    for (const QCborValue &item : value.toArray()) {
        if (!item.isMap())
            throw RemoteError(QStringLiteral("批处理第 %1 步不是映射").arg(index + 1), ErrorCode::BadRequest);
        const QCborMap m = item.toMap();
        BatchStep s;
        // Steps are told apart by their guard text: any non-empty guard makes this a guard step,
        // and its other keys are not read.
        s.guardText = argText(m, "guard", false);
        if (!s.guardText.isEmpty()) {
            s.params = argList(m, "params");
            s.guardMessage = argText(m, "message", false);
            // Only a known code that a refusal of the data may carry; anything else reads as
            // the general guard refusal.
            const ErrorCode code = errorCodeFromText(argText(m, "code", false));
            if (code == ErrorCode::Conflict || code == ErrorCode::ReferenceInUse ||
                code == ErrorCode::Duplicate || code == ErrorCode::InvalidValue)
                s.guardCode = code;
            steps.append(std::move(s));
            ++index;
            continue;
        }
        s.provider = argText(m, "provider");
        s.commandText = argText(m, "text", false);
        s.params = argList(m, "params");
        const QCborValue expect = m.value(QLatin1StringView("expect"));
        if (!expect.isUndefined() && !expect.isNull()) {
            if (!expect.isInteger() || expect.toInteger() < 0 || expect.toInteger() > INT_MAX ||
                s.commandText.isEmpty())
                throw RemoteError(QStringLiteral("批处理第 %1 步的预期行数无效").arg(index + 1),
                                  ErrorCode::BadRequest);
            s.expectRows = int(expect.toInteger());
            s.guardMessage = argText(m, "message", false);
            const ErrorCode code = errorCodeFromText(argText(m, "code", false));
            s.guardCode = (code == ErrorCode::ReferenceInUse || code == ErrorCode::Duplicate ||
                           code == ErrorCode::InvalidValue || code == ErrorCode::GuardRefused)
                              ? code
                              : ErrorCode::Conflict;
        }
        const QCborValue ch = m.value(QLatin1StringView("changes"));
        if (!ch.isUndefined() && !ch.isNull())
            s.changes = changeSetFromCbor(ch);
        // A step needs either text or a changes key.
        if (s.commandText.isEmpty() && ch.isUndefined())
            throw RemoteError(QStringLiteral("批处理第 %1 步既没有语句也没有变更集").arg(index + 1),
                              ErrorCode::BadRequest);
        steps.append(std::move(s));
        ++index;
    }
    return steps;
}

// Absent or null returns an empty string only when the argument is not required; any value that is
// not text throws in either case.
QString argText(const QCborMap &args, const char *name, bool required)
{
    const QCborValue v = args.value(QLatin1StringView(name));
    if (v.isString())
        return v.toString();
    if (!required && (v.isUndefined() || v.isNull()))
        return {};
    throw RemoteError(QStringLiteral("参数“%1”必须是文本").arg(QLatin1String(name)), ErrorCode::BadRequest);
}

// Only CBOR integers are accepted, so 3.0 throws, while absent or null gives the default.
qint64 argInt(const QCborMap &args, const char *name, qint64 defaultValue)
{
    const QCborValue v = args.value(QLatin1StringView(name));
    if (v.isUndefined() || v.isNull())
        return defaultValue;
    if (v.isInteger())
        return v.toInteger();
    throw RemoteError(QStringLiteral("参数“%1”必须是整数").arg(QLatin1String(name)), ErrorCode::BadRequest);
}

bool argBool(const QCborMap &args, const char *name, bool defaultValue)
{
    const QCborValue v = args.value(QLatin1StringView(name));
    if (v.isUndefined() || v.isNull())
        return defaultValue;
    if (v.isBool())
        return v.toBool();
    throw RemoteError(QStringLiteral("参数“%1”必须是真或假").arg(QLatin1String(name)), ErrorCode::BadRequest);
}

// Goes through cborToVariant, so maps nested in the list must have text keys and unsupported items
// throw.
QVariantList argList(const QCborMap &args, const char *name)
{
    const QCborValue v = args.value(QLatin1StringView(name));
    if (v.isUndefined() || v.isNull())
        return {};
    if (v.isArray())
        return cborToVariant(v).toList();
    throw RemoteError(QStringLiteral("参数“%1”必须是数组").arg(QLatin1String(name)), ErrorCode::BadRequest);
}

QVariantMap argMap(const QCborMap &args, const char *name)
{
    const QCborValue v = args.value(QLatin1StringView(name));
    if (v.isUndefined() || v.isNull())
        return {};
    if (v.isMap())
        return cborToVariant(v).toMap();
    throw RemoteError(QStringLiteral("参数“%1”必须是映射").arg(QLatin1String(name)), ErrorCode::BadRequest);
}

} // namespace zq::wire
