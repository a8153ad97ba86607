// Rows are encoded straight from the database cursor. Every kind of stored value, fitting its
// column's type or not, must reach the client exactly as the general conversion (the session's
// wire value, the typed wire writer, the typed reader) delivers it; filters still see rows.
#include "server/service/providervalues.h"
#include "test_session_fixture.h"
#include "wire/protocol.h"

#include <QCborStreamReader>
#include <QCborStreamWriter>

namespace zq::test
{
namespace
{

// Fixture with a loosely typed table Odd, whose rows hold values that often do not fit their
// declared column types, plus currency rows in Gz_GXu.
class EncodingTest : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // Column X has no declared type, so its field type must come from the data rather than the
        // declaration.
        auto c = db();
        // Not STRICT: SQLite keeps whatever it is given, as in files from elsewhere.
        c->execScript(QStringLiteral(
            "CREATE TABLE Odd (N INTEGER, T VARCHAR(20), I INTEGER, F DOUBLE, D DATE, DT DATETIME, B "
            "BOOLEAN, X);"
            "INSERT INTO Odd VALUES (1, 'text', 5, 1.5, '2024-06-15', '2024-06-15 10:20:30', 1, 7);"
            "INSERT INTO Odd VALUES (2, 123, 'abc', 'n/a', '2024-06-15 08:00:00', '2024-06-15', 'yes', 2.5);"
            "INSERT INTO Odd VALUES (3, CAST(x'ff41' AS TEXT), 2.7, 3, '2023-02-29', '2024-06-15T10:20:30', "
            "0.0, 'x');"
            "INSERT INTO Odd VALUES (4, '货品 规格', 9007199254740993, -0.25, 20240615, 'garbage', 'true', "
            "NULL);"
            "INSERT INTO Odd VALUES (5, NULL, NULL, NULL, NULL, NULL, NULL, 3);"
            "INSERT INTO Odd VALUES (6, '', -7, 1e300, '2024-6-5', '2024-06-15 10:20', 2.5, x'00ff');"
            "INSERT INTO Odd VALUES (7, 1.5, 1e19, 1, '2024-06-15xyz', '2024-02-30 10:00:00', x'31', -1);"
            "INSERT INTO Gz_GXu (ID, F_Name, F_Dj) VALUES (1, 'a', 1.23456), (2, 'b', 2.00005), (3, 'c', "
            "-0.00004),"
            " (4, 'd', NULL), (5, 'e', 7)"));
        // The session logs in after the tables exist.
        m_s = loggedIn();
    }

    // What the general conversion makes of the same query: raw value, wire value, typed
    // writer, typed reader, for the types the open reported.
    QList<wire::Row> expectedRows(const QString &sql, const QList<wire::FieldDesc> &fields)
    {
        // Steps through the query on a separate connection and builds each expected value the way
        // the general path does, for comparison with what the session sent.
        auto c = db();
        storage::Statement st = c->prepare(sql);
        QList<wire::Row> rows;
        while (st.step()) {
            wire::Row row;
            for (int i = 0; i < fields.size(); ++i) {
                const wire::FieldDesc &f = fields.at(i);
                // Lazy fields are never sent inline, so the expected value is null.
                if (f.lazy) {
                    row << QVariant();
                    continue;
                }
                const QVariant raw = st.value(i);
                // Column X is left unconverted: only when the query names X and this is field X
                // does the raw value go to the writer as it is.
                const bool inferred = sql.contains(QStringLiteral(" X")) && f.name == QStringLiteral("X");
                const QVariant wire = inferred ? raw : service::toWireValue(raw, f.type);
                QByteArray bytes;
                {
                    // The writer is kept in its own scope, so it is finished with the bytes before
                    // the reader reads them back.
                    QCborStreamWriter w(&bytes);
                    wire::writeTypedValue(w, wire, f.type);
                }
                QCborStreamReader r(bytes);
                row << wire::readTypedValue(r, f.type);
            }
            rows << row;
        }
        return rows;
    }

    // Type IDs are compared as well as values, because QVariant can report equal values of
    // different numeric types as equal.
    static void expectSameRows(const QList<wire::Row> &got, const QList<wire::Row> &want,
                               const QList<wire::FieldDesc> &fields)
    {
        ASSERT_EQ(got.size(), want.size());
        for (int r = 0; r < got.size(); ++r) {
            ASSERT_EQ(got.at(r).size(), want.at(r).size());
            for (int i = 0; i < got.at(r).size(); ++i) {
                const std::string where =
                    "row " + std::to_string(r) + " field " + fields.at(i).name.toStdString();
                EXPECT_EQ(got.at(r).at(i).typeId(), want.at(r).at(i).typeId()) << where;
                EXPECT_EQ(got.at(r).at(i), want.at(r).at(i)) << where;
            }
        }
    }

    std::unique_ptr<service::Session> m_s;
};

TEST_F(EncodingTest, EveryStoredKindArrivesAsTheGeneralConversionMakesIt)
{
    const QString sql = QStringLiteral("select N, T, I, F, D, DT, B, X from Odd order by N");
    // In one packet, and in packets of two with the peeked row carried between them.
    for (int packetRows : {-1, 2}) {
        wire::DataPacket p = m_s->open(Module::Main, QStringLiteral("pTmp"), sql, {}, packetRows);
        const QList<wire::FieldDesc> fields = p.fields;
        ASSERT_EQ(fields.size(), 8);
        EXPECT_EQ(fields.at(4).type, FieldType::Date);
        EXPECT_EQ(fields.at(5).type, FieldType::DateTime);
        EXPECT_EQ(fields.at(6).type, FieldType::Boolean);
        // Row 1 holds 7 in X, so X is reported as Integer.
        EXPECT_EQ(fields.at(7).type, FieldType::Integer) << "no declared type: the first value's";
        QList<wire::Row> rows = p.rows;
        while (!p.eof) {
            p = m_s->fetch(Module::Main, QStringLiteral("pTmp"), packetRows);
            rows << p.rows;
        }
        expectSameRows(rows, expectedRows(sql, fields), fields);
        // A few values spelled out, so the reference itself is checked too.
        EXPECT_EQ(rows.at(0).at(4), QVariant(QDate(2024, 6, 15)));
        EXPECT_EQ(rows.at(0).at(5), QVariant(QDateTime(QDate(2024, 6, 15), QTime(10, 20, 30))));
        EXPECT_EQ(rows.at(1).at(4), QVariant(QDate(2024, 6, 15)));
        // A date-only text in a DATETIME column becomes midnight of that day.
        EXPECT_EQ(rows.at(1).at(5), QVariant(QDateTime(QDate(2024, 6, 15), QTime(0, 0))));
        EXPECT_EQ(rows.at(1).at(1), QVariant(QStringLiteral("123")));
        EXPECT_TRUE(rows.at(2).at(4).isNull()) << "no such date";
        EXPECT_EQ(rows.at(2).at(1).toString(), QStringLiteral("\uFFFDA"))
            << "invalid UTF-8 is replaced, not sent";
        EXPECT_EQ(rows.at(3).at(1), QVariant(QStringLiteral("货品 规格")));
        EXPECT_EQ(rows.at(0).at(7), QVariant(qint64(7)));
        // Row 2's 2.5 in X is not converted to Integer, because X is passed unconverted.
        EXPECT_EQ(rows.at(1).at(7), QVariant(2.5)) << "a fraction in an integer column stays what it is";
    }
}

TEST_F(EncodingTest, CurrencyIsRoundedToFourPlaces)
{
    const QString sql = QStringLiteral("select ID, F_Dj from Gz_GXu order by ID");
    const wire::DataPacket p = m_s->open(Module::Main, QStringLiteral("pTmp"), sql, {}, -1);
    // F_Dj is reported as Currency, which rounds to four decimal places: 1.23456 becomes 1.2346
    // and 2.00005 becomes 2.0001.
    ASSERT_EQ(p.fields.at(1).type, FieldType::Currency);
    expectSameRows(p.rows, expectedRows(sql, p.fields), p.fields);
    EXPECT_DOUBLE_EQ(p.rows.at(0).at(1).toDouble(), 1.2346);
    EXPECT_DOUBLE_EQ(p.rows.at(1).at(1).toDouble(), 2.0001);
    // A NULL stays null rather than becoming 0.
    EXPECT_TRUE(p.rows.at(3).at(1).isNull());
    // The whole number 7 still arrives as a Double for a currency field.
    EXPECT_EQ(p.rows.at(4).at(1).typeId(), QMetaType::Double);
}

TEST_F(EncodingTest, FilteredRowsAreTheMatchingRowsEncodedAlike)
{
    const QString sql = QStringLiteral("select N, T, I, F, D, DT, B from Odd order by N");
    // The filter needs pTmp's dataset name, which is taken from its schema definition.
    const schema::ProviderDef *tmp = schema::findProvider(Module::Main, QStringLiteral("pTmp"));
    ASSERT_NE(tmp, nullptr);
    // The #...# date literal is compared with the D column as read, so the stored text must be
    // parsed before matching.
    m_s->call(Module::Main, QStringLiteral("SetFilter"),
              QVariantList{QVariant(
                  QVariantList{tmp->dataset, QStringLiteral("(N > 1 and N < 5) or D = #2024-06-15#")})});
    const wire::DataPacket p = m_s->open(Module::Main, QStringLiteral("pTmp"), sql, {}, -1);
    const QList<wire::Row> all = expectedRows(sql, p.fields);
    // Rows 2 to 4, and those whose date column reads as 2024-06-15: 1, and 7 ('2024-06-15xyz').
    expectSameRows(p.rows, {all.at(0), all.at(1), all.at(2), all.at(3), all.at(6)}, p.fields);
}

} // namespace
} // namespace zq::test
