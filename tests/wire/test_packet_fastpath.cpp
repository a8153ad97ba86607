// The packet fast paths: the raw CBOR appender the server encodes rows with, the plain date
// checks, and the fast decoder of fetch answers, which must give exactly what the general
// decoder gives, or step aside.
#include "wire/cborappender.h"
#include "wire/framereader.h"
#include "wire/protocol.h"

#include <QCborArray>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QDateTime>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

using namespace zq;
using namespace zq::wire;
namespace proto = zq::wire;

namespace
{

// A fetch answer whose rows are written item by item by writeRow (one CBOR item per value).
QByteArray fetchAnswer(qint64 id, const QList<std::function<void(QCborStreamWriter &)>> &rows, bool eof,
                       bool indefinite = false)
{
    // Writes {"id": id, "result": {"rows": [...], "eof": eof}}. With indefinite set, the result
    // map and the rows array use indefinite lengths, so the fast decoder is tried on both
    // encodings.
    QByteArray out;
    QCborStreamWriter w(&out);
    w.startMap(2);
    w.append(QLatin1StringView("id"));
    w.append(id);
    w.append(QLatin1StringView("result"));
    if (indefinite)
        w.startMap();
    else
        w.startMap(2);
    w.append(QLatin1StringView("rows"));
    if (indefinite)
        w.startArray();
    else
        w.startArray(quint64(rows.size()));
    for (const auto &row : rows)
        row(w);
    w.endArray();
    w.append(QLatin1StringView("eof"));
    w.append(eof);
    w.endMap();
    w.endMap();
    return out;
}

// The reference decoding is decodeAnswer followed by readPacket with the given types; the fast
// decoder must equal it. ok is false for an error answer, and the id read is not checked here.
DataPacket slowDecode(const QByteArray &body, const QList<FieldDesc> &types, bool *ok, QString *error)
{
    DataPacket p;
    qint64 id = -1;
    *ok =
        proto::decodeAnswer(body, &id, error, [&](QCborStreamReader &r) { p = proto::readPacket(r, types); });
    return p;
}

// Only name and type are set; the name is the type's own name, used to tell columns apart.
QList<FieldDesc> fieldsOf(const QList<FieldType> &types)
{
    QList<FieldDesc> out;
    for (FieldType t : types) {
        FieldDesc f;
        f.name = fieldTypeName(t);
        f.type = t;
        out << f;
    }
    return out;
}

// Same value and same kind: QVariant equality alone would take 1 for 1.0 or "1".
void expectSameValue(const QVariant &fast, const QVariant &slow, const std::string &where)
{
    EXPECT_EQ(fast.typeId(), slow.typeId()) << where;
    EXPECT_EQ(fast, slow) << where;
    // QDateTime equality compares the moment in time, so two values in different time specs could
    // still compare equal; the spec is checked on its own.
    if (fast.typeId() == QMetaType::QDateTime) {
        EXPECT_EQ(fast.toDateTime().timeSpec(), slow.toDateTime().timeSpec()) << where;
    }
}

void expectSamePacket(const DataPacket &fast, const DataPacket &slow)
{
    EXPECT_EQ(fast.eof, slow.eof);
    // ASSERT stops here when the row counts differ, before at() indexes past the shorter list.
    ASSERT_EQ(fast.rows.size(), slow.rows.size());
    for (qsizetype r = 0; r < fast.rows.size(); ++r) {
        ASSERT_EQ(fast.rows.at(r).size(), slow.rows.at(r).size()) << "row " << r;
        for (qsizetype c = 0; c < fast.rows.at(r).size(); ++c)
            expectSameValue(fast.rows.at(r).at(c), slow.rows.at(r).at(c),
                            "row " + std::to_string(r) + " column " + std::to_string(c));
    }
}

} // namespace

TEST(PacketFastPath, AppenderWritesWhatCborReadersRead)
{
    // Each pair sits on a boundary where CBOR's shortest integer head grows: 23/24, 255/256,
    // 65535/65536, 2^32-1/2^32, and on the negative side -24/-25 and -256/-257. The qint64
    // extremes need the full eight-byte form.
    const qint64 ints[] = {0,
                           1,
                           23,
                           24,
                           255,
                           256,
                           65535,
                           65536,
                           4294967295LL,
                           4294967296LL,
                           -1,
                           -24,
                           -25,
                           -256,
                           -257,
                           std::numeric_limits<qint64>::max(),
                           std::numeric_limits<qint64>::min()};
    for (qint64 v : ints) {
        QByteArray out;
        proto::CborAppender(out).appendInt(v);
        const QCborValue c = QCborValue::fromCbor(out);
        EXPECT_TRUE(c.isInteger()) << v;
        EXPECT_EQ(c.toInteger(), v);
        // Shortest form, as a canonical writer would produce.
        QByteArray canonical;
        QCborStreamWriter(&canonical).append(v);
        // A byte-for-byte comparison, so any head wider than needed fails even when the value
        // reads back right.
        EXPECT_EQ(out, canonical) << v;
    }
    // Doubles are checked by value only, including infinity and a value near the top of the range.
    for (double d : {0.0, -0.5, 1.0 / 3.0, 1e300, std::numeric_limits<double>::infinity()}) {
        QByteArray out;
        proto::CborAppender(out).appendDouble(d);
        EXPECT_EQ(QCborValue::fromCbor(out).toDouble(), d);
    }
    QByteArray out;
    proto::CborAppender a(out);
    // A definite length of 5, so exactly five items must follow for fromCbor to read a whole
    // array.
    a.startArray(5);
    a.appendText(QStringLiteral("货品 A"));
    // Pointer and length are given, so the zero byte inside the data does not end it.
    a.appendBytes("\x00\xff", 2);
    a.appendBool(true);
    a.appendNull();
    // 300 bytes is past 255, so the text length needs a longer head; the pointer-and-length
    // overload is used here.
    const QByteArray longText(300, 'x');
    a.appendText(longText.constData(), longText.size());
    const QCborArray arr = QCborValue::fromCbor(out).toArray();
    ASSERT_EQ(arr.size(), 5);
    EXPECT_EQ(arr.at(0).toString(), QStringLiteral("货品 A"));
    EXPECT_EQ(arr.at(1).toByteArray(), QByteArray("\x00\xff", 2));
    EXPECT_TRUE(arr.at(2).toBool());
    EXPECT_TRUE(arr.at(3).isNull());
    EXPECT_EQ(arr.at(4).toString().size(), 300);
}

TEST(PacketFastPath, PlainDateChecksAndTheValuesTheyDecodeTo)
{
    // text, plain date?, plain date-time?; then what a Date and a DateTime field make of it
    // (the general decoder's result, which the fast decoder must equal).
    const struct {
        const char *text;
        bool plainDate;
        bool plainDateTime;
        QVariant asDate;     // null QVariant: stays text
        QVariant asDateTime; // null QVariant: stays text
    } cases[] = {
        {"2024-06-15", true, false, QDate(2024, 6, 15), QDateTime(QDate(2024, 6, 15), QTime(0, 0))},
        {"2024-06-15 10:20:30", false, true, QDate(2024, 6, 15),
         QDateTime(QDate(2024, 6, 15), QTime(10, 20, 30))},
        {"2024-02-29", true, false, QDate(2024, 2, 29), QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"2023-02-29", false, false, {}, {}},
        {"2024-13-01", false, false, {}, {}},
        {"2024-00-10", false, false, {}, {}},
        {"0000-01-01", false, false, {}, {}},
        {"2024-6-15", false, false, {}, {}},
        {"abcd-ef-gh", false, false, {}, {}},
        {"", false, false, {}, {}},
        {"2024-06-15 24:00:00", false, false, QDate(2024, 6, 15), {}},
        {"2024-06-15 10:60:00", false, false, QDate(2024, 6, 15), {}},
        {"2024-06-15T10:20:30", false, false, QDate(2024, 6, 15),
         QDateTime(QDate(2024, 6, 15), QTime(10, 20, 30))},
        {"2024-06-15 10:20", false, false, QDate(2024, 6, 15), QDateTime(QDate(2024, 6, 15), QTime(10, 20))},
        {"2024-06-15 10:20:30.5", false, false, QDate(2024, 6, 15),
         QDateTime(QDate(2024, 6, 15), QTime(10, 20, 30, 500))},
        {"2024-06-15x", false, false, {}, {}},
    };
    // Each text goes through both plain-form checks, then into a Date and a DateTime column
    // decoded by both decoders. Texts that are not in the plain form can still become values
    // through the general parse: "2024-06-15T10:20:30", "2024-06-15 10:20" and the
    // fractional-second case all become dates and date-times. "2023-02-29" names no real day, so
    // it stays text in both columns.
    for (const auto &c : cases) {
        // qstrlen leaves out the terminator; the empty text gives a length of 0.
        const qsizetype n = qsizetype(qstrlen(c.text));
        EXPECT_EQ(proto::isPlainDate(c.text, n), c.plainDate) << c.text;
        EXPECT_EQ(proto::isPlainDateTime(c.text, n), c.plainDateTime) << c.text;

        const QList<FieldDesc> fields = fieldsOf({FieldType::Date, FieldType::DateTime});
        const QByteArray body = fetchAnswer(3, {[&](QCborStreamWriter &w) {
                                                w.startArray(2);
                                                w.append(QLatin1StringView(c.text));
                                                w.append(QLatin1StringView(c.text));
                                                w.endArray();
                                            }},
                                            true);
        bool ok = false;
        QString error;
        const DataPacket slow = slowDecode(body, fields, &ok, &error);
        ASSERT_TRUE(ok) << c.text;
        DataPacket fast;
        // The id 3 matches the id written, and the fast decoder must accept every text here, even
        // one that is no date at all.
        ASSERT_TRUE(proto::decodePacketAnswerFast(body, 3, fields, &fast)) << c.text;
        expectSamePacket(fast, slow);
        const QString text = QString::fromLatin1(c.text);
        // Example: "2024-06-15 24:00:00" is a valid date followed by a bad time, so the Date
        // column gets QDate(2024, 6, 15) while the DateTime column keeps the QString.
        EXPECT_EQ(fast.rows.at(0).at(0), c.asDate.isValid() ? c.asDate : QVariant(text)) << c.text;
        EXPECT_EQ(fast.rows.at(0).at(1), c.asDateTime.isValid() ? c.asDateTime : QVariant(text)) << c.text;
    }
}

TEST(PacketFastPath, EveryTypeAndEveryKindOfValueDecodesAsTheGeneralDecoderDoes)
{
    // Eleven types, each crossed below with every item kind, so that each type-and-value pairing
    // is compared between the two decoders.
    const QList<FieldType> allTypes = {FieldType::Text,     FieldType::Integer,  FieldType::SmallInt,
                                       FieldType::Float,    FieldType::Currency, FieldType::Date,
                                       FieldType::DateTime, FieldType::Boolean,  FieldType::Memo,
                                       FieldType::Binary,   FieldType::AutoInc};
    // Every kind of item the server may put in a column, whatever the column's type.
    const QList<std::function<void(QCborStreamWriter &)>> items = {
        [](QCborStreamWriter &w) { w.append(nullptr); },
        [](QCborStreamWriter &w) { w.append(QCborSimpleType::Undefined); },
        [](QCborStreamWriter &w) { w.append(qint64(0)); },
        [](QCborStreamWriter &w) { w.append(qint64(1001)); },
        [](QCborStreamWriter &w) { w.append(qint64(-7)); },
        [](QCborStreamWriter &w) { w.append(std::numeric_limits<qint64>::min()); },
        [](QCborStreamWriter &w) { w.append(12.345678); },
        [](QCborStreamWriter &w) { w.append(2.0); },
        [](QCborStreamWriter &w) { w.append(-0.00005); },
        [](QCborStreamWriter &w) { w.append(true); },
        [](QCborStreamWriter &w) { w.append(false); },
        [](QCborStreamWriter &w) { w.append(QLatin1StringView("plain text")); },
        [](QCborStreamWriter &w) { w.append(QStringView(u"货品名称 规格")); },
        [](QCborStreamWriter &w) { w.append(QLatin1StringView("")); },
        [](QCborStreamWriter &w) { w.append(QLatin1StringView(" 42 ")); },
        [](QCborStreamWriter &w) { w.append(QLatin1StringView("1.25")); },
        [](QCborStreamWriter &w) { w.append(QLatin1StringView("true")); },
        [](QCborStreamWriter &w) { w.append(QLatin1StringView("2024-06-15")); },
        [](QCborStreamWriter &w) { w.append(QLatin1StringView("2024-06-15 08:09:10")); },
        [](QCborStreamWriter &w) { w.append(QByteArray("\x01\x02\x00", 3)); },
        [](QCborStreamWriter &w) { w.append(QByteArray("abc")); },
    };
    // Each row also gets one column past the field list, so that both decoders must handle an
    // untyped column.
    const QList<FieldDesc> fields = fieldsOf(allTypes);
    // One row per item: the item in every column, plus one column beyond the fields (untyped).
    QList<std::function<void(QCborStreamWriter &)>> rows;
    for (const auto &item : items) {
        // item is captured by value because each lambda is called after the loop ends; fields
        // lives until the end of the test, so capturing it by reference is enough.
        rows << [&, item](QCborStreamWriter &w) {
            w.startArray(quint64(fields.size() + 1));
            // The <= bound writes fields.size() + 1 items, which makes the extra untyped column.
            for (qsizetype i = 0; i <= fields.size(); ++i)
                item(w);
            w.endArray();
        };
    }
    // An empty row and a short row too.
    rows << [](QCborStreamWriter &w) {
        w.startArray(0);
        w.endArray();
    };
    rows << [](QCborStreamWriter &w) {
        // An indefinite-length row with one item, shorter than the field list.
        w.startArray();
        w.append(QLatin1StringView("x"));
        w.endArray();
    };
    // Four bodies: definite or indefinite lengths, each with eof false and eof true.
    for (bool indefinite : {false, true}) {
        for (bool eof : {false, true}) {
            const QByteArray body = fetchAnswer(9, rows, eof, indefinite);
            bool ok = false;
            QString error;
            const DataPacket slow = slowDecode(body, fields, &ok, &error);
            ASSERT_TRUE(ok);
            DataPacket fast;
            ASSERT_TRUE(proto::decodePacketAnswerFast(body, 9, fields, &fast));
            expectSamePacket(fast, slow);
            // And without any field types (a fetch on a connection that did not open).
            const DataPacket slowUntyped = slowDecode(body, {}, &ok, &error);
            DataPacket fastUntyped;
            // An empty field list must still decode the same as the general decoder, with every
            // column untyped.
            ASSERT_TRUE(proto::decodePacketAnswerFast(body, 9, {}, &fastUntyped));
            expectSamePacket(fastUntyped, slowUntyped);
        }
    }
}

TEST(PacketFastPath, StepsAsideForWhatItDoesNotTakeOn)
{
    const QList<FieldDesc> fields = fieldsOf({FieldType::Text, FieldType::Float});
    auto oneRow = [](const std::function<void(QCborStreamWriter &)> &item) {
        return QList<std::function<void(QCborStreamWriter &)>>{[item](QCborStreamWriter &w) {
            w.startArray(2);
            w.append(QLatin1StringView("a"));
            item(w);
            w.endArray();
        }};
    };
    // A body the fast decoder takes, asserted first so that each failure below comes from the one
    // thing its case changes.
    const QByteArray good = fetchAnswer(5, oneRow([](QCborStreamWriter &w) { w.append(1.5); }), true);
    DataPacket p;
    ASSERT_TRUE(proto::decodePacketAnswerFast(good, 5, fields, &p));
    // Cleared so the loop can see that a refusing fast decode leaves p without rows.
    p.rows.clear();

    // Each body below goes the general way: fast returns false and leaves the packet alone.
    const struct {
        const char *what;
        QByteArray body;
        qint64 id;
        bool generalDecodes; // the general decoder takes it (else: ProtocolError)
    } cases[] = {
        {"another id", good, 6, true},
        {"error answer", proto::encodeError(5, QStringLiteral("boom")).mid(4), 5, true},
        {"tagged value",
         fetchAnswer(5, oneRow([](QCborStreamWriter &w) {
                         w.append(QCborTag(1));
                         w.append(qint64(0));
                     }),
                     true),
         5, false},
        {"half float", fetchAnswer(5, oneRow([](QCborStreamWriter &w) { w.append(qfloat16(1.5f)); }), true),
         5, true},
        {"indefinite text",
         fetchAnswer(5, oneRow([](QCborStreamWriter &w) { w.append(QLatin1StringView("x")); }), true)
             .replace(QByteArray("\x61x", 2), QByteArray("\x7f\x61x\xff", 4)),
         5, true},
        {"nested array",
         fetchAnswer(5, oneRow([](QCborStreamWriter &w) {
                         w.startArray(1);
                         w.append(qint64(1));
                         w.endArray();
                     }),
                     true),
         5, true},
        {"invalid UTF-8",
         fetchAnswer(5, oneRow([](QCborStreamWriter &w) { w.append(QLatin1StringView("zz")); }), true)
             .replace(QByteArray("\x62zz", 3), QByteArray("\x62\xff\xfe", 3)),
         5, false},
        {"truncated", good.left(good.size() - 3), 5, false},
        {"trailing byte", good + QByteArray(1, '\0'), 5, false},
    };
    // What each case shows: "another id" fails only because the id differs from the expected one.
    // The error answer's frame loses its four-byte length header through mid(4). The replace calls
    // rewrite one encoded text as the case names say, one into an indefinite-length text and one
    // into bytes that are not UTF-8. The last two cases cut three bytes off the good body or add
    // one.
    for (const auto &c : cases) {
        // The same p is reused across cases, so the next line checks that no refusal added rows.
        EXPECT_FALSE(proto::decodePacketAnswerFast(c.body, c.id, fields, &p)) << c.what;
        EXPECT_TRUE(p.rows.isEmpty()) << c.what;
        bool ok = false;
        QString error;
        // Only whether the general decoder throws is checked; ok and error are left unchecked.
        if (c.generalDecodes)
            EXPECT_NO_THROW(slowDecode(c.body, fields, &ok, &error)) << c.what;
        else
            EXPECT_THROW(slowDecode(c.body, fields, &ok, &error), proto::ProtocolError) << c.what;
    }
    // A packet with fields (the answer to open) is the general decoder's.
    DataPacket withFields;
    withFields.fields = fields;
    withFields.rows = {{QStringLiteral("a"), 1.5}};
    // true makes writePacket put the field list into the answer; mid(4) drops the frame's length
    // header to leave the body.
    const QByteArray opened = proto::encodeResult(5, [&](QCborStreamWriter &w) {
                                  proto::writePacket(w, withFields, true, {});
                              }).mid(4);
    // The id and values are ones the fast decoder takes, so the field list alone makes it step
    // aside.
    EXPECT_FALSE(proto::decodePacketAnswerFast(opened, 5, fields, &p));
}

TEST(PacketFastPath, PacketAnswerFrameIsWhatTheGeneralWriterSends)
{
    QList<FieldDesc> fields = fieldsOf({FieldType::Integer, FieldType::Text, FieldType::Date});
    // Role and size are moved off their defaults so that the field list can be checked to carry
    // them.
    fields[0].role = UpdateRole::Key;
    fields[1].size = 20;
    QByteArray rowItems;
    proto::CborAppender a(rowItems);
    // Three rows are appended as raw items with no array around them; encodePacketAnswer is told
    // the count, 3, and supplies the enclosing array.
    for (int i = 0; i < 3; ++i) {
        a.startArray(3);
        a.appendInt(i);
        a.appendText(QStringLiteral("名称%1").arg(i));
        // Dates "2024-01-01" to "2024-01-03", ten bytes each; row 2 gives QDate(2024, 1, 3), which
        // is checked below.
        a.appendText("2024-01-0" + QByteArray::number(i + 1), 10);
    }
    for (bool withFields : {true, false}) {
        // The last argument is the eof flag, tied here to withFields, so the next checks can
        // expect p.eof == withFields.
        const QByteArray frame =
            proto::encodePacketAnswer(77, withFields ? &fields : nullptr, rowItems, 3, withFields);
        proto::FrameReader reader;
        // The whole frame goes through FrameReader, so the length header is checked against the
        // body too.
        reader.append(frame);
        QByteArray body;
        ASSERT_EQ(reader.next(&body), proto::FrameReader::Status::Frame);
        bool ok = false;
        QString error;
        // With fields in the answer, readPacket gets no types and must type the rows from the list
        // it reads. Without them, the types are passed in as a fetch would pass them. Either way,
        // row 2 column 2 must come back as a QDate.
        const DataPacket p = slowDecode(body, withFields ? QList<FieldDesc>() : fields, &ok, &error);
        ASSERT_TRUE(ok);
        EXPECT_EQ(p.eof, withFields);
        if (withFields) {
            ASSERT_EQ(p.fields.size(), 3);
            EXPECT_EQ(p.fields.at(0).role, UpdateRole::Key);
            EXPECT_EQ(p.fields.at(1).size, 20);
            EXPECT_EQ(p.fields.at(2).type, FieldType::Date);
        }
        ASSERT_EQ(p.rows.size(), 3);
        EXPECT_EQ(p.rows.at(2).at(0), QVariant(qint64(2)));
        EXPECT_EQ(p.rows.at(2).at(1), QVariant(QStringLiteral("名称2")));
        EXPECT_EQ(p.rows.at(2).at(2), QVariant(QDate(2024, 1, 3)));
    }
}

// A packet answer built in the memory of its rows is the same frame as one built by copying
// them, and the rows are not copied when the room in front of them takes the rest.
TEST(PacketFastPath, PacketAnswerInTheRowsOwnMemoryIsTheSameFrame)
{
    QList<FieldDesc> fields = fieldsOf({FieldType::Integer, FieldType::Text});
    // A long multibyte name makes the field list large, so the room it needs clearly exceeds that
    // of an answer without fields.
    fields[1].name = QStringLiteral("很长的字段名称").repeated(20);
    struct Case {
        const char *name;
        bool withFields;
        bool roomForFields; // else only the room an answer without fields needs
        int rows;
    };
    const Case cases[] = {
        {"fields", true, true, 3},
        {"no fields", false, false, 3},
        {"fields, too little room: built by copying", true, false, 3},
        {"many rows", true, true, 20000},
        {"no rows", true, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<FieldDesc> *f = c.withFields ? &fields : nullptr;
        // The room needed in front of the rows for the frame header and the answer's opening, with
        // or without the field list.
        const qsizetype headroom = proto::packetAnswerHeadroom(c.roomForFields ? &fields : nullptr);
        // The buffer starts at exactly headroom bytes (asserted next), and the appender adds the
        // rows after them.
        QByteArray buffer = proto::rowBuffer(headroom, 16);
        ASSERT_EQ(buffer.size(), headroom);
        proto::CborAppender a(buffer);
        for (int i = 0; i < c.rows; ++i) {
            a.startArray(2);
            a.appendInt(i);
            a.appendText(QStringLiteral("名称%1").arg(i));
        }
        // The reference frame is built from a copy of the rows behind the headroom.
        const QByteArray copied =
            proto::encodePacketAnswer(9, f, QByteArrayView(buffer).sliced(headroom), c.rows, true);
        // The rows' address is taken before the buffer is moved away, so that the result can be
        // checked for the same memory.
        const char *rowsAt = buffer.constData() + headroom;
        const QByteArray inPlace = proto::encodePacketAnswer(9, f, std::move(buffer), headroom, c.rows, true);
        EXPECT_EQ(inPlace, copied);
        // The frame reused the buffer when the old row start lies inside the result's data.
        const bool sameMemory = inPlace.constData() < rowsAt && rowsAt < inPlace.constData() + inPlace.size();
        // Memory is reused whenever the room suffices: an answer with no fields, or fields with
        // room for them. With too little room the answer is built by copying, but it must still be
        // identical to the copied frame.
        EXPECT_EQ(sameMemory, c.roomForFields || !c.withFields);
    }
    // A headroom of 9 is more than the 8-byte buffer holds, so the in-place overload throws.
    QByteArray small(8, 0);
    EXPECT_THROW(proto::encodePacketAnswer(1, nullptr, std::move(small), 9, 0, true), std::invalid_argument);
}
