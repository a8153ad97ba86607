/*
 * Tests the text and value handling of Field. It covers number pictures through formatFloat and
 * formatDecimals, conversion and refusal of input per FieldType through setValue, and display and
 * edit text under formats and onGetText. It also checks that fields defined before loadFromPacket
 * keep their object and settings across loads, while packet-only fields follow each packet.
 */
#include "datasettestutil.h"

#include <gtest/gtest.h>

using zq::FieldType;
using zq::dataset::ClientDataSet;
using zq::dataset::DataSetError;

TEST(FieldFormat, NumberPictures)
{
    struct Case {
        const char *format;
        double value;
        const char *expected;
    };
    // ';' splits the positive, negative and zero sections. "0%" appends the sign to 15 without
    // scaling it. 2.675 shows as 2.68 although the nearest double lies just below it, and "0"
    // turns 2.5 into 3. An empty format gives the plain number.
    const Case cases[] = {
        {"#,##0.00", 1234.5, "1,234.50"},
        {"#,##0.00", -1234567.891, "-1,234,567.89"},
        {"0.00", 2.675, "2.68"},
        {"0.00", 0, "0.00"},
        {"#,0.###", 3.14159, "3.142"},
        {"#,0.###", 3.1, "3.1"},
        {"#0.00", 1234.5, "1234.50"},
        {"0", 2.5, "3"},
        {"#.##", 0.5, ".5"},
        {"￥,0.00", 12345.678, "￥12,345.68"},
        {"0.00;(0.00)", -5, "(5.00)"},
        {"0.00;-0.00;零", 0, "零"},
        {"0%", 15, "15%"},
        {"", 0.1, "0.1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(zq::dataset::formatFloat(QString::fromUtf8(c.format), c.value),
                  QString::fromUtf8(c.expected));
    }
    // Counts the digit places after the point: three for ".###", 0 when there is no point, -1 for
    // no format at all.
    EXPECT_EQ(zq::dataset::formatDecimals(QStringLiteral("#,0.###")), 3);
    EXPECT_EQ(zq::dataset::formatDecimals(QStringLiteral("#,##0")), 0);
    EXPECT_EQ(zq::dataset::formatDecimals(QString()), -1);
}

TEST(FieldConversion, SettingTextAndValuesPerType)
{
    struct Case {
        FieldType type;
        int size;
        QVariant input;
        QVariant expected;    // stored value; invalid QVariant: null
        bool refused = false; // DataSetError, nothing stored
    };
    // Integer input from "12.6" becomes 13 but 7.4 becomes 7. Currency keeps four places (1.234567
    // to 1.2346). A date-time stored in a Date drops its time, and a Date stored in a DateTime
    // gets midnight.
    const std::vector<Case> cases = {
        {FieldType::Integer, 0, QStringLiteral(" 1,234 "), qint64(1234)},
        {FieldType::Integer, 0, QStringLiteral("12.6"), qint64(13)},
        {FieldType::Integer, 0, QStringLiteral(""), QVariant()},
        {FieldType::Integer, 0, QStringLiteral("abc"), QVariant(), true},
        // 64 bits: the ID of a month's 10,000th document has eleven digits.
        {FieldType::Integer, 0, QStringLiteral("20261210000"), qint64(20261210000)},
        {FieldType::Integer, 0, qint64(20261210000), qint64(20261210000)},
        {FieldType::Integer, 0, QStringLiteral("99999999999999999999"), QVariant(), true},
        {FieldType::SmallInt, 0, 40000, QVariant(), true},
        {FieldType::Integer, 0, 7.4, qint64(7)},
        {FieldType::Float, 0, QStringLiteral("￥1,234.5"), 1234.5},
        {FieldType::Float, 0, QStringLiteral("1.2.3"), QVariant(), true},
        {FieldType::Currency, 0, 1.234567, 1.2346},
        {FieldType::Date, 0, QStringLiteral("2026-03-04"), QDate(2026, 3, 4)},
        {FieldType::Date, 0, QStringLiteral("2026/3/4"), QDate(2026, 3, 4)},
        {FieldType::Date, 0, QStringLiteral("2026-02-30"), QVariant(), true},
        {FieldType::Date, 0, QDateTime(QDate(2026, 1, 2), QTime(13, 5)), QDate(2026, 1, 2)},
        {FieldType::DateTime, 0, QStringLiteral("2026-03-04 05:06:07"),
         QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))},
        {FieldType::DateTime, 0, QDate(2026, 3, 4), QDateTime(QDate(2026, 3, 4), QTime(0, 0))},
        {FieldType::Boolean, 0, QStringLiteral("是"), true},
        {FieldType::Boolean, 0, QStringLiteral("False"), false},
        {FieldType::Boolean, 0, 0, false},
        {FieldType::Boolean, 0, QStringLiteral("maybe"), QVariant(), true},
        {FieldType::Text, 4, QStringLiteral("abcdef"), QVariant(),
         true}, // longer than the field: refused, not cut
        {FieldType::Text, 4, QStringLiteral("abcd"), QStringLiteral("abcd")},
        {FieldType::Text, 10, 1.5, QStringLiteral("1.5")},
        {FieldType::Text, 10, QDate(2026, 1, 2), QStringLiteral("2026-01-02")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 <- %2").arg(zq::fieldTypeName(c.type), c.input.toString()).toStdString());
        // A one-field dataset per case, appended so the field is writable, keeps type and size
        // under test alone.
        ClientDataSet ds(QStringLiteral("T"));
        ds.addField(QStringLiteral("V"), c.type, c.size);
        ds.open();
        ds.append();
        zq::dataset::Field &f = ds.fieldByName(QStringLiteral("V"));
        // Starting from null lets a refused case prove that nothing at all was stored.
        f.clear();
        if (c.refused) {
            EXPECT_THROW(f.setValue(c.input), DataSetError);
            EXPECT_TRUE(f.isNull());
            continue;
        }
        f.setValue(c.input);
        // An invalid expected QVariant stands for null, as with empty text given to an Integer.
        if (!c.expected.isValid()) {
            EXPECT_TRUE(f.isNull());
        } else if (c.type == FieldType::Float || c.type == FieldType::Currency) {
            EXPECT_DOUBLE_EQ(f.asFloat(), c.expected.toDouble());
        } else {
            EXPECT_EQ(f.value(), c.expected);
        }
    }
}

TEST(FieldConversion, TextForms)
{
    auto ds = zq::test::goodsDataSet();
    zq::dataset::Field &dj = ds->fieldByName(QStringLiteral("DJ"));
    zq::dataset::Field &rq = ds->fieldByName(QStringLiteral("RQ"));
    zq::dataset::Field &flag = ds->fieldByName(QStringLiteral("FLAG"));
    // The record with ID 4 holds DJ 25, RQ 2025-12-31, FLAG false and SL 4.
    ds->locate(QStringLiteral("ID"), 4);
    dj.setDisplayFormat(QStringLiteral("￥,0.00"));
    EXPECT_EQ(dj.displayText(), QStringLiteral("￥25.00"));
    EXPECT_EQ(dj.editText(), QStringLiteral("￥25.00")); // no edit format: the display format
    dj.setEditFormat(QStringLiteral("0.00"));
    EXPECT_EQ(dj.editText(), QStringLiteral("25.00"));
    // asString ignores both display and edit formats.
    EXPECT_EQ(dj.asString(), QStringLiteral("25"));
    EXPECT_EQ(rq.asString(), QStringLiteral("2025-12-31"));
    // In this picture "mm" gives the month, 12.
    rq.setDisplayFormat(QStringLiteral("yyyy年mm月dd日"));
    EXPECT_EQ(rq.displayText(), QStringLiteral("2025年12月31日"));
    // A Boolean picture names the true text, then the false text. setEditText parses against the
    // same two texts.
    flag.setDisplayFormat(QStringLiteral("是;否"));
    EXPECT_EQ(flag.displayText(), QStringLiteral("否"));
    ds->edit();
    flag.setEditText(QStringLiteral("是"));
    EXPECT_TRUE(flag.asBoolean());
    dj.setEditText(QStringLiteral("￥1,000.5"));
    EXPECT_DOUBLE_EQ(dj.asFloat(), 1000.5);
    // onGetText replaces the formatted text; at 1000.5 the first branch applies.
    dj.onGetText = [](const zq::dataset::Field &f, bool) {
        return f.asFloat() > 100 ? QStringLiteral("贵") : QString();
    };
    EXPECT_EQ(dj.displayText(), QStringLiteral("贵"));
    // A cleared Text field reads as a null QString, and the other fields of the row are untouched.
    ds->fieldByName(QStringLiteral("MC")).clear();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("MC")).asString(), QString());
    EXPECT_EQ(ds->fieldByName(QStringLiteral("SL")).asInteger(), 4);
}

TEST(FieldConversion, DefinedFieldsKeepSettingsAcrossOpens)
{
    ClientDataSet ds(QStringLiteral("Hp"));
    zq::dataset::Field &mc = ds.addField(QStringLiteral("MC"), FieldType::Text, 5);
    mc.setDisplayLabel(QStringLiteral("名称"));
    ds.loadFromPacket(zq::test::goodsPacket());
    // Lookup ignores case and returns the very object defined before the load. The packet's size
    // 20 replaces the defined 5 while the label is kept.
    EXPECT_EQ(&ds.fieldByName(QStringLiteral("mc")), &mc);
    EXPECT_EQ(mc.size(), 20); // the provider's size wins
    EXPECT_EQ(mc.displayLabel(), QStringLiteral("名称"));
    EXPECT_TRUE(mc.isInProvider());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ID")).updateRole(), zq::UpdateRole::Identity);
    // A packet without a dynamic field drops it, but not the defined one.
    zq::wire::DataPacket p;
    p.fields = {{QStringLiteral("ID"), FieldType::Integer}};
    p.rows = {{qint64(1)}};
    // Packet fields not defined beforehand vanish with a packet that lacks them; the defined MC
    // stays, now outside the provider.
    ds.loadFromPacket(p);
    EXPECT_EQ(ds.fieldNames(), (QStringList{"ID", "MC"}));
    EXPECT_FALSE(mc.isInProvider());
    // Rows of the wrong width are refused.
    p.rows = {{qint64(1), 2}};
    // A failed load leaves the dataset closed.
    EXPECT_THROW(ds.loadFromPacket(p), DataSetError);
    EXPECT_FALSE(ds.isActive());
}
