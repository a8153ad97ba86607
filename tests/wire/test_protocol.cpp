// The wire codec: value and packet round trips, frame splitting, and refusal of bad input.
#include "wire/framereader.h"
#include "wire/protocol.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSet>
#include <gtest/gtest.h>

using namespace zq;
using namespace zq::wire;
namespace proto = zq::wire;

namespace
{

// Runs a writer callback over a fresh buffer and returns the CBOR bytes it wrote.
QByteArray encodeOne(const std::function<void(QCborStreamWriter &)> &write)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    write(w);
    return out;
}

// Writes v as a column of the given type, then reads it back as that type, as a server answer and
// a client decode would.
QVariant typedRoundTrip(const QVariant &v, FieldType type)
{
    const QByteArray bytes = encodeOne([&](QCborStreamWriter &w) { proto::writeTypedValue(w, v, type); });
    QCborStreamReader r(bytes);
    return proto::readTypedValue(r, type);
}

// Prefixes body with its length in four bytes, most significant first; 1000 bytes give 00 00 03
// E8.
QByteArray frameOf(const QByteArray &body)
{
    QByteArray f(4, '\0');
    const quint32 n = quint32(body.size());
    f[0] = char(n >> 24);
    f[1] = char(n >> 16);
    f[2] = char(n >> 8);
    f[3] = char(n);
    return f + body;
}

// Drops the length header that the encode functions put in front of each body.
QByteArray bodyOf(const QByteArray &frame)
{
    return frame.mid(proto::kHeaderBytes);
}

} // namespace

// Every field type crosses the wire as the QVariant type the client documents, whatever the
// server's storage handed over (SQLite gives integers for booleans, text for dates).
TEST(ProtocolValues, TypedRoundTrips)
{
    const QDate date(2009, 3, 3);
    const QDateTime dateTime(date, QTime(9, 5, 0));
    struct Case {
        const char *what;
        QVariant sent;
        FieldType type;
        QVariant expected;
    };
    // Notable cases: 9007199254740993 is 2^53 + 1, which a double cannot hold, so integers must
    // travel as integers. Currency keeps four decimals, so 12.345678 becomes 12.3457 and -0.00005
    // becomes -0.0001. Text that cannot be parsed in a Date column is kept as text rather than
    // dropped.
    const Case cases[] = {
        {"null text", QVariant(), FieldType::Text, QVariant()},
        {"null date", QVariant(), FieldType::Date, QVariant()},
        {"chinese text", QStringLiteral("演示帐套 客户甲"), FieldType::Text,
         QStringLiteral("演示帐套 客户甲")},
        {"empty text", QString(""), FieldType::Text, QString("")},
        {"memo", QString(5000, QChar(u'字')), FieldType::Memo, QString(5000, QChar(u'字'))},
        {"integer", qint64(-123456789), FieldType::Integer, qint64(-123456789)},
        {"big integer", qint64(9007199254740993LL), FieldType::Integer, qint64(9007199254740993LL)},
        {"smallint from int", int(7), FieldType::SmallInt, qint64(7)},
        {"autoinc", qint64(42), FieldType::AutoInc, qint64(42)},
        {"float", 3.25, FieldType::Float, 3.25},
        {"float from integer", qint64(3), FieldType::Float, 3.0},
        {"currency rounded", 12.345678, FieldType::Currency, 12.3457},
        {"currency negative", -0.00005, FieldType::Currency, -0.0001},
        {"date", date, FieldType::Date, date},
        {"date from stored text", QStringLiteral("2009-03-03"), FieldType::Date, date},
        {"date from datetime text", QStringLiteral("2009-03-03 00:00:00"), FieldType::Date, date},
        {"datetime", dateTime, FieldType::DateTime, dateTime},
        {"datetime from stored text", QStringLiteral("2009-03-03 09:05:00"), FieldType::DateTime, dateTime},
        {"datetime from date", date, FieldType::DateTime, QDateTime(date, QTime(0, 0))},
        {"unparsable date text kept", QStringLiteral("not a date"), FieldType::Date,
         QStringLiteral("not a date")},
        {"boolean true", true, FieldType::Boolean, true},
        {"boolean from stored 1", qint64(1), FieldType::Boolean, true},
        {"boolean from stored 0", qint64(0), FieldType::Boolean, false},
        {"binary", QByteArray("\x00\x01\xff zq", 6), FieldType::Binary, QByteArray("\x00\x01\xff zq", 6)},
        {"integer in text column", qint64(1001), FieldType::Text, QStringLiteral("1001")},
        {"numeric text in integer column", QStringLiteral("77"), FieldType::Integer, qint64(77)},
    };
    // The type id is compared first: an int 7 and a qint64 7 would otherwise pass as equal.
    for (const Case &c : cases) {
        const QVariant got = typedRoundTrip(c.sent, c.type);
        EXPECT_EQ(got.typeId(), c.expected.typeId()) << c.what;
        EXPECT_EQ(got, c.expected) << c.what << ": got " << got.toString().toStdString();
    }
}

TEST(ProtocolValues, GenericValuesKeepTheirShape)
{
    const QVariantMap nested{
        {QStringLiteral("名称"), QStringLiteral("值")},
        {QStringLiteral("list"), QVariantList{1, QVariant(), true, 2.5, QByteArray("b")}},
        {QStringLiteral("date"), QDate(2020, 2, 29)}};
    const QByteArray bytes = encodeOne([&](QCborStreamWriter &w) { proto::writeValue(w, nested); });
    QCborStreamReader r(bytes);
    // readValue has no field types, so each value's shape comes only from its CBOR kind.
    const QVariantMap back = proto::readValue(r).toMap();
    EXPECT_EQ(back.value(QStringLiteral("名称")).toString(), QStringLiteral("值"));
    const QVariantList list = back.value(QStringLiteral("list")).toList();
    ASSERT_EQ(list.size(), 5);
    // A plain int written out comes back as qint64.
    EXPECT_EQ(list[0], QVariant(qint64(1)));
    EXPECT_FALSE(list[1].isValid());
    EXPECT_EQ(list[2], QVariant(true));
    EXPECT_EQ(list[3], QVariant(2.5));
    EXPECT_EQ(list[4], QVariant(QByteArray("b")));
    // Dates without a field type travel as their text form.
    EXPECT_EQ(back.value(QStringLiteral("date")), QVariant(QStringLiteral("2020-02-29")));
}

TEST(ProtocolValues, DateTextFormsAndParsing)
{
    EXPECT_EQ(proto::formatDate(QDate(2009, 3, 3)), QStringLiteral("2009-03-03"));
    EXPECT_EQ(proto::formatDateTime(QDateTime(QDate(2009, 3, 3), QTime(9, 5, 7))),
              QStringLiteral("2009-03-03 09:05:07"));
    // Parsing is strict: an impossible day, a one-digit month or a trailing character each give an
    // invalid date.
    EXPECT_FALSE(proto::parseDate(u"2009-02-30").isValid());
    EXPECT_FALSE(proto::parseDate(u"2009-3-3").isValid());
    EXPECT_FALSE(proto::parseDate(u"2009-03-03x").isValid());
    // The date-time parser takes a "T" between date and time as well as a space, while an hour of
    // 25 is refused.
    EXPECT_EQ(proto::parseDateTime(u"2009-03-03T23:59:58"), QDateTime(QDate(2009, 3, 3), QTime(23, 59, 58)));
    EXPECT_FALSE(proto::parseDateTime(u"2009-03-03 25:00:00").isValid());
}

TEST(ProtocolValues, NestingDepthIsBounded)
{
    QByteArray deep;
    // Two hundred levels are enough for readValue to refuse instead of recursing to the bottom.
    for (int i = 0; i < 200; ++i)
        deep.append(char(0x81)); // array of one element
    deep.append(char(0xf6));     // null
    QCborStreamReader r(deep);
    EXPECT_THROW(proto::readValue(r), proto::ProtocolError);
}

// A stray break inside a definite-length array leaves the reader in an error state in which it
// still reports a text item; decoding must stop there instead of reading empty texts forever.
TEST(ProtocolValues, ReaderErrorStateEndsDecoding)
{
    const QByteArray bytes("\x83\x61\x61\xff", 4);
    QCborStreamReader r(bytes);
    EXPECT_THROW(proto::readValue(r), proto::ProtocolError);
    QCborStreamReader r2(bytes);
    // readPacket must also stop on the reader's error state, even with no field types.
    EXPECT_THROW(proto::readPacket(r2, {}), proto::ProtocolError);
}

TEST(ProtocolPackets, BigPacketRoundTripKeepsEveryValue)
{
    DataPacket sent;
    // One field of each role, with BZ marked lazy, so that every descriptor member can be checked
    // after the round trip.
    sent.fields = {{QStringLiteral("ID"), FieldType::AutoInc, 0, UpdateRole::Identity, false},
                   {QStringLiteral("MC"), FieldType::Text, 50, UpdateRole::Data, false},
                   {QStringLiteral("JE"), FieldType::Currency, 0, UpdateRole::Data, false},
                   {QStringLiteral("RQ"), FieldType::Date, 0, UpdateRole::Data, false},
                   {QStringLiteral("BZ"), FieldType::Memo, 0, UpdateRole::Data, true},
                   {QStringLiteral("aDQMC"), FieldType::Text, 30, UpdateRole::Display, false}};
    const int n = 20000;
    // The date column is sent as text with days 01 to 28, while BZ is always null and aDQMC is
    // null on each row where i % 3 is 0.
    for (int i = 0; i < n; ++i)
        sent.rows.append(Row{qint64(i), QStringLiteral("货品%1").arg(i), i * 1.5,
                             QStringLiteral("2024-01-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                             QVariant(), i % 3 ? QVariant(QStringLiteral("华东")) : QVariant()});
    sent.eof = false;
    const QByteArray frame =
        proto::encodeResult(7, [&](QCborStreamWriter &w) { proto::writePacket(w, sent, true, {}); });
    qint64 id = -1;
    QString error;
    DataPacket got;
    ASSERT_TRUE(proto::decodeAnswer(bodyOf(frame), &id, &error,
                                    [&](QCborStreamReader &r) { got = proto::readPacket(r, {}); }));
    EXPECT_EQ(id, 7);
    ASSERT_EQ(got.fields.size(), sent.fields.size());
    for (qsizetype i = 0; i < got.fields.size(); ++i) {
        EXPECT_EQ(got.fields[i].name, sent.fields[i].name);
        EXPECT_EQ(got.fields[i].type, sent.fields[i].type);
        EXPECT_EQ(got.fields[i].size, sent.fields[i].size);
        EXPECT_EQ(got.fields[i].role, sent.fields[i].role);
        EXPECT_EQ(got.fields[i].lazy, sent.fields[i].lazy);
    }
    EXPECT_FALSE(got.eof);
    ASSERT_EQ(got.rows.size(), n);
    const Row &last = got.rows.last();
    EXPECT_EQ(last[0], QVariant(qint64(n - 1)));
    EXPECT_EQ(last[1], QVariant(QStringLiteral("货品%1").arg(n - 1)));
    EXPECT_EQ(last[2], QVariant((n - 1) * 1.5));
    // For n = 20000, (n - 1) % 28 = 19999 - 28 * 714 = 7, so the last date is 2024-01-08.
    EXPECT_EQ(last[3], QVariant(QDate(2024, 1, 1 + (n - 1) % 28)));
    EXPECT_FALSE(last[4].isValid());
    // Row 1 has i % 3 = 1, so it holds "华东"; row 0 has i % 3 = 0, so it holds null.
    EXPECT_EQ(got.rows[1][5], QVariant(QStringLiteral("华东")));
    EXPECT_FALSE(got.rows[0][5].isValid());
}

// A fetch answer carries no field list: the client types its rows by the fields of the open.
TEST(ProtocolPackets, FetchRowsAreTypedByKnownFields)
{
    const QList<FieldDesc> fields{{QStringLiteral("RQ"), FieldType::Date, 0, UpdateRole::Data, false},
                                  {QStringLiteral("SH"), FieldType::Boolean, 0, UpdateRole::Data, false}};
    DataPacket sent;
    sent.rows = {Row{QStringLiteral("2001-12-31"), qint64(1)}};
    // false leaves the field list out, as in a fetch answer, while the fields still guide how
    // values are written.
    const QByteArray bytes =
        encodeOne([&](QCborStreamWriter &w) { proto::writePacket(w, sent, false, fields); });
    QCborStreamReader r1(bytes);
    // Typing comes from the fields passed here: the stored text becomes a QDate and the stored 1
    // becomes true.
    const DataPacket typed = proto::readPacket(r1, fields);
    ASSERT_EQ(typed.rows.size(), 1);
    EXPECT_EQ(typed.rows[0][0], QVariant(QDate(2001, 12, 31)));
    EXPECT_EQ(typed.rows[0][1], QVariant(true));
    EXPECT_TRUE(typed.fields.isEmpty());
}

TEST(ProtocolChangeSets, RoundTripAndBadShapes)
{
    ChangeSet sent;
    // An insert has only new values, a modify has old values and new ones, and a delete has only
    // old values.
    sent.append(RowChange{
        RowChange::Kind::Insert,
        {},
        {{QStringLiteral("BH"), QStringLiteral("001")}, {QStringLiteral("MC"), QStringLiteral("客户")}}});
    sent.append(RowChange{RowChange::Kind::Modify,
                          {{QStringLiteral("ID"), 5}, {QStringLiteral("JE"), 1.25}},
                          {{QStringLiteral("JE"), QVariant()}}});
    sent.append(RowChange{
        RowChange::Kind::Delete, {{QStringLiteral("ID"), 6}, {QStringLiteral("RQ"), QDate(2020, 1, 2)}}, {}});
    const QByteArray bytes = encodeOne([&](QCborStreamWriter &w) { proto::writeChangeSet(w, sent); });
    // Change sets are read from a parsed QCborValue rather than from the stream reader.
    const ChangeSet got = proto::changeSetFromCbor(QCborValue::fromCbor(bytes));
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].kind, RowChange::Kind::Insert);
    EXPECT_EQ(got[0].newValues.value(QStringLiteral("MC")).toString(), QStringLiteral("客户"));
    EXPECT_EQ(got[1].kind, RowChange::Kind::Modify);
    EXPECT_EQ(got[1].oldValues.value(QStringLiteral("ID")), QVariant(qint64(5)));
    EXPECT_TRUE(got[1].newValues.contains(QStringLiteral("JE")));
    // A key given a null value must stay present and distinct from a key left out.
    EXPECT_FALSE(got[1].newValues.value(QStringLiteral("JE")).isValid());
    EXPECT_EQ(got[2].kind, RowChange::Kind::Delete);
    // Change-set values carry no field types, so the date comes back as its text form.
    EXPECT_EQ(got[2].oldValues.value(QStringLiteral("RQ")), QVariant(QStringLiteral("2020-01-02")));

    // Bad shapes: not an array, an element that is not a map, an unknown kind, "old" that is not a
    // map, and a "new" map with a non-text key. Each is refused with RemoteError.
    const QCborValue bad[] = {
        QCborValue(QStringLiteral("x")),
        QCborArray{QCborValue(1)},
        QCborArray{QCborMap{{QStringLiteral("kind"), QStringLiteral("upsert")}}},
        QCborArray{QCborMap{{QStringLiteral("kind"), QStringLiteral("modify")}, {QStringLiteral("old"), 3}}},
        QCborArray{QCborMap{{QStringLiteral("kind"), QStringLiteral("insert")},
                            {QStringLiteral("new"), QCborMap{{1, 2}}}}},
    };
    for (const QCborValue &b : bad)
        EXPECT_THROW(proto::changeSetFromCbor(b), RemoteError) << b.toDiagnosticNotation().toStdString();
}

TEST(ProtocolChangeSets, BatchAndApplyResultRoundTrip)
{
    QList<BatchStep> steps;
    BatchStep change;
    change.provider = QStringLiteral("pCgshzb");
    change.changes = {RowChange{RowChange::Kind::Insert, {}, {{QStringLiteral("ID"), 1}}}};
    steps.append(change);
    BatchStep statement;
    statement.provider = QStringLiteral("pTmp");
    statement.commandText = QStringLiteral("update A set B=? where C=?");
    statement.params = {QStringLiteral("甲"), 2};
    steps.append(statement);
    const QByteArray bytes = encodeOne([&](QCborStreamWriter &w) { proto::writeBatch(w, steps); });
    const QList<BatchStep> got = proto::batchFromCbor(QCborValue::fromCbor(bytes));
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].provider, QStringLiteral("pCgshzb"));
    EXPECT_EQ(got[0].changes.size(), 1);
    // A change step sends no statement, so its command text comes back empty.
    EXPECT_TRUE(got[0].commandText.isEmpty());
    EXPECT_EQ(got[1].commandText, steps[1].commandText);
    // The int 2 among the params comes back as qint64.
    EXPECT_EQ(got[1].params, (QVariantList{QStringLiteral("甲"), qint64(2)}));

    ApplyResult res;
    res.errorCount = 1;
    res.errors.append(RowError{
        2, QStringLiteral("该记录已被其他用户修改"), {{QStringLiteral("ID"), 9}}, ErrorCode::Conflict});
    const QByteArray rb = encodeOne([&](QCborStreamWriter &w) { proto::writeApplyResult(w, res); });
    QCborStreamReader r(rb);
    // The result is read as a generic value first and then shaped into an ApplyResult.
    const ApplyResult back = proto::applyResultFromVariant(proto::readValue(r));
    EXPECT_EQ(back.errorCount, 1);
    ASSERT_EQ(back.errors.size(), 1);
    EXPECT_EQ(back.errors[0].index, 2);
    EXPECT_EQ(back.errors[0].message, res.errors[0].message);
    EXPECT_EQ(back.errors[0].code, ErrorCode::Conflict);
    EXPECT_EQ(back.errors[0].current.value(QStringLiteral("ID")), QVariant(qint64(9)));
}

// Frames arrive in arbitrary pieces; the splitter must give back exactly the bodies sent.
TEST(ProtocolFrames, SplitsFramesOverPartialReads)
{
    QList<QByteArray> bodies;
    QByteArray stream;
    // Fifty requests with bodies of different lengths, up to 499 multibyte characters each, so
    // that frames span many chunk sizes.
    for (int i = 0; i < 50; ++i) {
        const QByteArray f = proto::encodeRequest(i, QStringLiteral("call"), [&](QCborStreamWriter &w) {
            w.append(QLatin1StringView("method"));
            w.append(QString(i * 37 % 500, QChar(u'账')));
        });
        bodies.append(bodyOf(f));
        stream += f;
    }
    // Chunks of 1, 2, 3 and 5 bytes split even the four-byte header, and 4096 brings several
    // frames at once. 0 stands for random sizes from 1 to 700, seeded with chunk + 1, so each run
    // feeds the same pieces.
    for (int chunk : {1, 2, 3, 5, 4096, 0 /* random sizes */}) {
        proto::FrameReader reader;
        QList<QByteArray> got;
        qsizetype pos = 0;
        QRandomGenerator rng(chunk + 1);
        while (pos < stream.size()) {
            const qsizetype n = chunk ? chunk : 1 + rng.bounded(700);
            // The min clips the last piece to what is left; pos may then pass the end, which ends
            // the loop.
            reader.append(stream.constData() + pos, std::min(n, stream.size() - pos));
            pos += n;
            QByteArray body;
            // Every frame completed by this piece is drained before the next one is appended.
            while (reader.next(&body) == proto::FrameReader::Status::Frame)
                got.append(body);
        }
        EXPECT_EQ(got, bodies) << "chunk " << chunk;
        // After the last frame, no partial bytes may remain buffered.
        EXPECT_EQ(reader.buffered(), 0);
    }
}

TEST(ProtocolFrames, OversizedAndEmptyFramesAreRefusedAtTheHeader)
{
    // A reader limited to bodies of at most 1000 bytes.
    proto::FrameReader reader(1000);
    QByteArray body;
    reader.append(QByteArray("\x00\x00\x03\xe9", 4)); // 1001 bytes announced, nothing sent
    // The refusal comes from the header alone, before any body bytes arrive, and the message names
    // the announced size.
    EXPECT_EQ(reader.next(&body), proto::FrameReader::Status::Error);
    EXPECT_TRUE(reader.errorString().contains(QStringLiteral("1001")));
    reader.append(QByteArray(1001, 'x'));
    // Once in error, the reader stays refused even after the announced bytes arrive.
    EXPECT_EQ(reader.next(&body), proto::FrameReader::Status::Error); // stays refused

    // A body of exactly the limit is accepted, so the bound is inclusive.
    proto::FrameReader exact(1000);
    exact.append(frameOf(QByteArray(1000, 'y')));
    EXPECT_EQ(exact.next(&body), proto::FrameReader::Status::Frame);
    EXPECT_EQ(body.size(), 1000);

    proto::FrameReader empty;
    empty.append(QByteArray(4, '\0'));
    // A header announcing a zero-length body is an error, not an empty frame.
    EXPECT_EQ(empty.next(&body), proto::FrameReader::Status::Error);

    proto::FrameReader partial;
    partial.append(QByteArray("\x00\x00", 2));
    // Two of the four header bytes are not enough to decide, so the reader asks for more.
    EXPECT_EQ(partial.next(&body), proto::FrameReader::Status::NeedMore);
}

TEST(ProtocolRequests, DecodesWellFormedRequests)
{
    // The writer callback fills the request's args map with key and value pairs.
    const QByteArray f = proto::encodeRequest(12, QStringLiteral("open"), [](QCborStreamWriter &w) {
        w.append(QLatin1StringView("provider"));
        w.append(QLatin1StringView("pKh"));
        w.append(QLatin1StringView("packetRows"));
        w.append(qint64(50));
    });
    const proto::Request req = proto::decodeRequest(bodyOf(f));
    EXPECT_EQ(req.id, 12);
    EXPECT_EQ(req.op, QStringLiteral("open"));
    EXPECT_EQ(proto::argText(req.args, "provider"), QStringLiteral("pKh"));
    EXPECT_EQ(proto::argInt(req.args, "packetRows", -1), 50);
    // A missing key gives the default passed in.
    EXPECT_EQ(proto::argInt(req.args, "missing", -1), -1);
    // Asking for a key as the wrong kind throws RemoteError instead of converting the value.
    EXPECT_THROW(proto::argText(req.args, "packetRows"), RemoteError);
    EXPECT_THROW(proto::argList(req.args, "provider"), RemoteError);
}

TEST(ProtocolRequests, MalformedBodiesAreProtocolErrors)
{
    const auto cbor = [](const QCborValue &v) { return v.toCbor(); };
    const QByteArray good =
        cbor(QCborMap{{QStringLiteral("id"), 1}, {QStringLiteral("op"), QStringLiteral("fetch")}});
    struct Case {
        const char *what;
        QByteArray body;
    };
    const Case cases[] = {
        {"not cbor", QByteArray("\xff\xff\xff", 3)},
        {"text instead of map", cbor(QCborValue(QStringLiteral("hello")))},
        {"array instead of map", cbor(QCborArray{1, 2})},
        {"missing id", cbor(QCborMap{{QStringLiteral("op"), QStringLiteral("fetch")}})},
        {"negative id",
         cbor(QCborMap{{QStringLiteral("id"), -4}, {QStringLiteral("op"), QStringLiteral("fetch")}})},
        {"op not text", cbor(QCborMap{{QStringLiteral("id"), 1}, {QStringLiteral("op"), 5}})},
        {"args not a map", cbor(QCborMap{{QStringLiteral("id"), 1},
                                         {QStringLiteral("op"), QStringLiteral("x")},
                                         {QStringLiteral("args"), 3}})},
        {"truncated", good.left(good.size() - 2)},
        {"trailing bytes", good + QByteArray(1, '\0')},
        {"garbage text", QByteArray("GET / HTTP/1.1\r\n")},
    };
    for (const Case &c : cases)
        EXPECT_THROW(proto::decodeRequest(c.body), proto::ProtocolError) << c.what;
    // The unbroken body is accepted, so each refusal above comes from its own defect.
    EXPECT_NO_THROW(proto::decodeRequest(good));

    // Arguments nested beyond the decoder's bound are refused, not recursed into.
    const auto nested = [](int depth) {
        // A request body with id, op and an args map whose key "k" holds depth nested arrays of
        // one element around a null.
        QByteArray b("\xa3\x62id\x01\x62op\x61x\x64"
                     "args"
                     "\xa1\x61k");
        b += QByteArray(depth, char(0x81)); // arrays of one element
        b += char(0xf6);
        return b;
    };
    // decodeRequest takes 200 levels here even though readValue alone refused 200 above, while
    // 100000 levels are refused outright.
    EXPECT_NO_THROW(proto::argList(proto::decodeRequest(nested(200)).args, "k"));
    EXPECT_THROW(proto::decodeRequest(nested(100000)), proto::ProtocolError);
}

TEST(ProtocolAnswers, ErrorsResultsAndMalformedAnswers)
{
    qint64 id = -1;
    QString error;
    // An error answer makes decodeAnswer return false and fill in both the id and the message; no
    // result callback is needed.
    EXPECT_FALSE(proto::decodeAnswer(bodyOf(proto::encodeError(3, QStringLiteral("未知的提供者 pXx"))), &id,
                                     &error, {}));
    EXPECT_EQ(id, 3);
    EXPECT_EQ(error, QStringLiteral("未知的提供者 pXx"));

    QVariant result;
    const QByteArray ok = proto::encodeResult(4, [](QCborStreamWriter &w) { w.append(qint64(-1)); });
    // A result answer returns true and hands the reader to the callback to read the value.
    EXPECT_TRUE(proto::decodeAnswer(bodyOf(ok), &id, &error,
                                    [&](QCborStreamReader &r) { result = proto::readValue(r); }));
    EXPECT_EQ(id, 4);
    EXPECT_EQ(result, QVariant(qint64(-1)));

    const auto cbor = [](const QCborValue &v) { return v.toCbor(); };
    // Refused shapes: no id, neither result nor error, both result and error, an array instead of
    // a map, and a map cut short after its first key.
    const QByteArray bad[] = {
        cbor(QCborMap{{QStringLiteral("result"), 1}}),
        cbor(QCborMap{{QStringLiteral("id"), 1}}),
        cbor(QCborMap{{QStringLiteral("id"), 1},
                      {QStringLiteral("result"), 1},
                      {QStringLiteral("error"), QStringLiteral("e")}}),
        cbor(QCborArray{1}),
        QByteArray("\xa2\x62id", 4),
    };
    for (const QByteArray &b : bad)
        EXPECT_THROW(proto::decodeAnswer(b, &id, &error, {}), proto::ProtocolError);
}

TEST(ProtocolClasses, NamesClassIdsAndProgIds)
{
    struct Case {
        const char *name;
        proto::RemoteClass cls;
    };
    // Names are matched without regard to case, alone or with the "VtxS." prefix, and the braced
    // ids in upper or lower case. An empty name, the bare prefix and the interface id all give
    // None.
    const Case cases[] = {
        {"datas", proto::RemoteClass::Datas},
        {"DATAS", proto::RemoteClass::Datas},
        {"VtxS.datas", proto::RemoteClass::Datas},
        {"{7EC66AE4-5977-11D4-927E-0000210072AB}", proto::RemoteClass::Datas},
        {"{7ec66ae4-5977-11d4-927e-0000210072ab}", proto::RemoteClass::Datas},
        {"DatasBb", proto::RemoteClass::DatasBb},
        {"vtxs.datasbb", proto::RemoteClass::DatasBb},
        {"{129E7A02-80EC-11D4-927E-0000210072AB}", proto::RemoteClass::DatasBb},
        {"", proto::RemoteClass::None},
        {"VtxS", proto::RemoteClass::None},
        {"{7EC66AE2-5977-11D4-927E-0000210072AB}", proto::RemoteClass::None}, // the interface, not the class
    };
    for (const Case &c : cases)
        EXPECT_EQ(proto::remoteClassFromName(QString::fromUtf8(c.name)), c.cls) << c.name;
}

// Every code survives an error answer; an answer without a code, or with one this build does
// not know, reads as "failed".
TEST(ProtocolAnswers, ErrorCodesTravelWithTheMessage)
{
    const ErrorCode codes[] = {
        ErrorCode::Failed,         ErrorCode::BadRequest,     ErrorCode::NotLoggedIn,
        ErrorCode::WrongUser,      ErrorCode::WrongPassword,  ErrorCode::UnknownAccount,
        ErrorCode::AccountInUse,   ErrorCode::AccountRefused, ErrorCode::Conflict,
        ErrorCode::ReferenceInUse, ErrorCode::GuardRefused,   ErrorCode::StatementRefused,
        ErrorCode::Duplicate,      ErrorCode::Required,       ErrorCode::TooLong,
        ErrorCode::InvalidValue,   ErrorCode::Busy,           ErrorCode::TooLarge,
        ErrorCode::Disconnected,   ErrorCode::Cancelled};
    QSet<QString> texts;
    for (ErrorCode code : codes) {
        const QString text = errorCodeText(code);
        // Each code's text must be distinct, or two codes would read back as one.
        EXPECT_FALSE(texts.contains(text)) << text.toStdString();
        texts.insert(text);
        EXPECT_EQ(errorCodeFromText(text), code) << text.toStdString();
        qint64 id = -1;
        QString error;
        // The decoded code starts at a value none of the answers should give back, so the check
        // proves it was written.
        ErrorCode decoded = ErrorCode::Busy;
        EXPECT_FALSE(proto::decodeAnswer(bodyOf(proto::encodeError(9, QStringLiteral("拒绝"), code)), &id,
                                         &error, {}, &decoded));
        EXPECT_EQ(decoded, code) << text.toStdString();
        EXPECT_EQ(error, QStringLiteral("拒绝"));
    }

    struct Case {
        const char *name;
        QByteArray body;
    };
    // Builds an error answer by hand, with the map sized for id and error plus the extra entries.
    auto answer = [](const std::function<void(QCborStreamWriter &)> &extra, int entries) {
        QByteArray body;
        QCborStreamWriter w(&body);
        w.startMap(2 + entries);
        w.append(QLatin1StringView("id"));
        w.append(qint64(5));
        w.append(QLatin1StringView("error"));
        w.append(QLatin1StringView("x"));
        if (extra)
            extra(w);
        w.endMap();
        return body;
    };
    // A missing code, a code this build does not know and a code that is not text all read as
    // Failed.
    const Case unknown[] = {
        {"no code", answer({}, 0)},
        {"unknown code", answer(
                             [](QCborStreamWriter &w) {
                                 w.append(QLatin1StringView("code"));
                                 w.append(QLatin1StringView("some-future-code"));
                             },
                             1)},
        {"code not text", answer(
                              [](QCborStreamWriter &w) {
                                  w.append(QLatin1StringView("code"));
                                  w.append(qint64(7));
                              },
                              1)},
    };
    for (const Case &c : unknown) {
        qint64 id = -1;
        QString error;
        ErrorCode decoded = ErrorCode::Busy;
        EXPECT_FALSE(proto::decodeAnswer(c.body, &id, &error, {}, &decoded)) << c.name;
        EXPECT_EQ(decoded, ErrorCode::Failed) << c.name;
    }
    EXPECT_FALSE(isKnownErrorCode(u"some-future-code"));
    EXPECT_TRUE(isKnownErrorCode(u"reference-in-use"));
}

// A guard step crosses the wire with its query, parameters, message and code; a code a guard may
// not answer with reads as the general guard refusal.
TEST(ProtocolBatch, GuardStepsRoundTrip)
{
    BatchStep statement;
    statement.provider = QStringLiteral("pTmp");
    statement.commandText = QStringLiteral("delete from DQ where ID = ?");
    statement.params = {qint64(3)};
    BatchStep guard;
    guard.guardText = QStringLiteral("select 1 from KH where DQID = ?");
    guard.params = {qint64(3)};
    guard.guardMessage = QStringLiteral("地区已被客户使用");
    guard.guardCode = ErrorCode::ReferenceInUse;
    BatchStep loose = guard;
    // NotLoggedIn is not a code a guard may answer with, so it must come back as GuardRefused.
    loose.guardCode = ErrorCode::NotLoggedIn;

    QByteArray bytes;
    {
        QCborStreamWriter w(&bytes);
        proto::writeBatch(w, {statement, guard, loose});
    }
    const QList<BatchStep> back = proto::batchFromCbor(QCborValue::fromCbor(bytes));
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back.at(0).commandText, statement.commandText);
    EXPECT_TRUE(back.at(0).guardText.isEmpty());
    EXPECT_EQ(back.at(1).guardText, guard.guardText);
    EXPECT_EQ(back.at(1).params, guard.params);
    EXPECT_EQ(back.at(1).guardMessage, guard.guardMessage);
    EXPECT_EQ(back.at(1).guardCode, ErrorCode::ReferenceInUse);
    EXPECT_EQ(back.at(2).guardCode, ErrorCode::GuardRefused);
}

// A statement's expected row count crosses the wire with its message and code; the default
// code reads as a conflict; a statement without one expects nothing; a negative count is
// refused.
TEST(ProtocolBatch, ExpectedRowCountsRoundTrip)
{
    BatchStep plain;
    plain.provider = QStringLiteral("pTmp");
    plain.commandText = QStringLiteral("update CGSHZB set uFlag = ? where ID = ? and uFlag = ?");
    plain.params = {1, qint64(7), 0};
    BatchStep expecting = plain;
    expecting.expectRows = 1;
    expecting.guardMessage = QStringLiteral("单据已被其他用户修改");
    BatchStep coded = expecting;
    coded.expectRows = 0;
    coded.guardCode = ErrorCode::InvalidValue;

    QByteArray bytes;
    {
        QCborStreamWriter w(&bytes);
        proto::writeBatch(w, {plain, expecting, coded});
    }
    const QList<BatchStep> back = proto::batchFromCbor(QCborValue::fromCbor(bytes));
    ASSERT_EQ(back.size(), 3);
    // A step with no expected count comes back as -1.
    EXPECT_EQ(back.at(0).expectRows, -1);
    EXPECT_EQ(back.at(1).expectRows, 1);
    EXPECT_EQ(back.at(1).guardMessage, expecting.guardMessage);
    // No code was set, so the default reads as Conflict.
    EXPECT_EQ(back.at(1).guardCode, ErrorCode::Conflict);
    EXPECT_EQ(back.at(1).commandText, plain.commandText);
    EXPECT_EQ(back.at(2).expectRows, 0);
    EXPECT_EQ(back.at(2).guardCode, ErrorCode::InvalidValue);

    QCborMap bad;
    bad.insert(QStringLiteral("provider"), QStringLiteral("pTmp"));
    bad.insert(QStringLiteral("text"), plain.commandText);
    // A negative expected count other than the -1 meaning "none" makes the whole batch fail with
    // RemoteError.
    bad.insert(QStringLiteral("expect"), -2);
    EXPECT_THROW(proto::batchFromCbor(QCborArray{bad}), zq::wire::RemoteError);
}

// Long calls: the progress flag of a request, progress frames beside answers, cancel frames.
TEST(ProtocolLongCalls, ProgressAndCancelFrames)
{
    const auto cbor = [](const QCborValue &v) { return v.toCbor(); };
    // The flag travels only when asked for; a request without it reads as not asking.
    EXPECT_TRUE(proto::decodeRequest(bodyOf(proto::encodeRequest(5, QStringLiteral("call"), {}, true)))
                    .wantsProgress);
    EXPECT_FALSE(
        proto::decodeRequest(bodyOf(proto::encodeRequest(5, QStringLiteral("call"), {}))).wantsProgress);
    // Without the flag, the key is left out of the body entirely rather than sent as false.
    EXPECT_FALSE(bodyOf(proto::encodeRequest(5, QStringLiteral("call"), {})).contains("progress"));
    // The progress flag must be a boolean; text is a protocol error.
    EXPECT_THROW(proto::decodeRequest(cbor(QCborMap{{QStringLiteral("id"), 1},
                                                    {QStringLiteral("op"), QStringLiteral("call")},
                                                    {QStringLiteral("progress"), QStringLiteral("yes")}})),
                 proto::ProtocolError);

    // Progress frames round trip, with and without text; the numbers never go negative.
    const struct {
        // What was sent and what must be read back. Negative numbers are read back as 0, and
        // values past 32 bits are kept whole.
        proto::Progress sent;
        proto::Progress read;
    } frames[] = {
        {{3, 10, QStringLiteral("正在备份帐套 001")}, {3, 10, QStringLiteral("正在备份帐套 001")}},
        {{0, 0, {}}, {0, 0, {}}},
        {{-4, -1, {}}, {0, 0, {}}},
        {{qint64(1) << 40, qint64(1) << 41, QStringLiteral("x")},
         {qint64(1) << 40, qint64(1) << 41, QStringLiteral("x")}},
    };
    for (const auto &f : frames) {
        qint64 id = -1;
        proto::Progress p;
        ASSERT_TRUE(proto::decodeProgress(bodyOf(proto::encodeProgress(77, f.sent)), &id, &p));
        EXPECT_EQ(id, 77);
        EXPECT_EQ(p.done, f.read.done);
        EXPECT_EQ(p.total, f.read.total);
        EXPECT_EQ(p.text, f.read.text);
    }

    // Answers are not progress frames, and decodeAnswer does not take a progress frame.
    qint64 id = -1;
    proto::Progress p;
    QString error;
    // An error answer, even a cancelled one, is not a progress frame, and neither is an empty
    // result.
    EXPECT_FALSE(proto::decodeProgress(
        bodyOf(proto::encodeError(4, proto::cancelledMessage(), ErrorCode::Cancelled)), &id, &p));
    EXPECT_FALSE(proto::decodeProgress(bodyOf(proto::encodeResult(4, {})), &id, &p));
    // A progress frame given to decodeAnswer throws rather than reading as an answer.
    EXPECT_THROW(proto::decodeAnswer(bodyOf(proto::encodeProgress(4, {1, 2, {}})), &id, &error, {}),
                 proto::ProtocolError);
    // Refused progress frames: progress that is not a map, no id, a negative done, and text that
    // is not a string.
    const QByteArray badProgress[] = {
        cbor(QCborMap{{QStringLiteral("id"), 1}, {QStringLiteral("progress"), 3}}),
        cbor(QCborMap{{QStringLiteral("progress"), QCborMap{{QStringLiteral("done"), 1}}}}),
        cbor(QCborMap{{QStringLiteral("id"), 1},
                      {QStringLiteral("progress"), QCborMap{{QStringLiteral("done"), -1}}}}),
        cbor(QCborMap{{QStringLiteral("id"), 1},
                      {QStringLiteral("progress"), QCborMap{{QStringLiteral("text"), 1}}}}),
    };
    for (const QByteArray &b : badProgress)
        EXPECT_THROW(proto::decodeProgress(b, &id, &p), proto::ProtocolError);

    // A cancel is a request named "cancel" whose id is the request it ends.
    const proto::Request cancel = proto::decodeRequest(bodyOf(proto::encodeCancel(9)));
    EXPECT_EQ(cancel.id, 9);
    EXPECT_EQ(cancel.op, proto::kCancelOp);
    EXPECT_TRUE(cancel.args.isEmpty());
}
