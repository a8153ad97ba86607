/*
 * Table-driven checks of the text, number and date helpers. They cover digit-run padding, digit
 * names and pinyin initials, turning bill numbers into IDs, rounding and variant conversion,
 * splitting and quoting, and month lengths. They also cover the reference-count SQL run before
 * master data is deleted, and the code-combo categories. Many cases pin the result on empty input
 * and the inputs that throw ConversionError.
 */
#include "client/data/datahelpers.h"
#include "client/data/texthelpers.h"
#include "platform/widgets/messageservice.h"

#include <gtest/gtest.h>

using namespace zq::session;

TEST(PadDigitRuns, PadsOrCutsEveryRunOfDigits)
{
    struct Case {
        const char *text;
        int width;
        const char *expected;
    };
    // Each run of digits is left-padded with zeros to the width, or cut to its last width digits.
    // "CS2006050001" at width 4 keeps "0001", and "12a3456b" at width 2 keeps "12" and "56". Text
    // without digits is returned unchanged.
    const Case cases[] = {
        {"1", 4, "0001"},          {"12345", 4, "2345"},
        {"A7B12", 3, "A007B012"},  {"", 4, ""},
        {"ABC", 4, "ABC"},         {"0", 4, "0000"},
        {"12a3456b", 2, "12a56b"}, {"CS2006050001", 4, "CS0001"},
        {"x9", 1, "x9"},           {"销售7号", 2, "销售07号"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PadDigitRuns(QString::fromUtf8(c.text), c.width), QString::fromUtf8(c.expected)) << c.text;
}

TEST(DigitToChinese, NamesOneToNineOnly)
{
    struct Case {
        const char *text;
        const char *expected;
    };
    // Only one digit from 1 to 9 has a name. "0", two digits, empty text, letters or a leading
    // space all give "0".
    const Case cases[] = {{"1", "一"}, {"2", "二"}, {"5", "五"}, {"9", "九"}, {"0", "0"},
                          {"10", "0"}, {"", "0"},   {"a", "0"},  {" 3", "0"}};
    for (const auto &c : cases)
        EXPECT_EQ(DigitToChinese(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(PinyinInitials, CoversBothLevelsOfGb2312AndCutsToFive)
{
    struct Case {
        const char *text;
        const char *expected;
    };
    // Each Chinese character becomes the upper-case initial of its reading, and the result is cut
    // to five characters. Characters outside the table, such as "㐀" or a full-width comma, give
    // "V". ASCII passes through with its case kept.
    const Case cases[] = {
        {"中国人AB", "ZGRAB"},           // three characters and two Latin letters: five
        {"北京市海淀区中关村", "BJSHD"}, // the first five initials only
        {"啊", "A"},
        {"芭", "B"},
        {"座", "Z"}, // edges of the first level (B0A1, B0C5, D7F9)
        {"亍", "C"},
        {"丌", "J"},
        {"兀", "W"},
        {"丐", "G"}, // first cells of the second level
        {"齄", "Z"},
        {"鼾", "H"},
        {"黪", "C"}, // rare characters at the end of the table
        {"㐀", "V"},
        {"，", "V"},        // outside GB2312's Chinese characters, a full-width comma
        {"abc-1", "abc-1"}, // ASCII unchanged, lower case kept
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PinyinInitials(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(BillNoToId, TakesTheNumericTail)
{
    // ScriptedMessages collects message boxes instead of showing them, so the test can count what
    // the conversions reported.
    zq::widgets::ScriptedMessages script;
    // The ID is the numeric tail after the letter prefix: "CS2006050001" gives 2006050001.
    EXPECT_EQ(BillNoToId(QStringLiteral("CS2006050001")), 2006050001LL);
    EXPECT_EQ(BillNoToId(QStringLiteral("SCJH2006050012")), 2006050012LL);
    EXPECT_EQ(BillNoToId(QStringLiteral("7")), 7);
    EXPECT_TRUE(script->shown().isEmpty());
    // The tail begins after the leading letters. "ABC" has no tail, ",123" and "12X4" are not
    // numbers, and all three throw. Across these throws and the empty bill number exactly one
    // message is shown, and the empty bill number returns 0.
    EXPECT_THROW(BillNoToId(QStringLiteral("ABC")), ConversionError);
    EXPECT_THROW(BillNoToId(QStringLiteral("CS,123")), ConversionError); // the comma starts the tail
    EXPECT_THROW(BillNoToId(QStringLiteral("CS12X4")), ConversionError);
    EXPECT_EQ(BillNoToId(QString()), 0);
    ASSERT_EQ(script->shown().size(), 1);
    EXPECT_EQ(script->last().text, QStringLiteral("单号格式错误！"));
}

TEST(NumberHelpers, FormatRoundAndConvert)
{
    EXPECT_EQ(DecimalMask(0), "0");
    EXPECT_EQ(DecimalMask(2), "0.00");
    EXPECT_EQ(DecimalMask(4), "0.0000");

    struct Round {
        double value;
        int decimals;
        double expected;
    };
    // Rounding is half away from zero on the decimal as written. 2.675 and 1.005, which doubles
    // hold just below the half, still give 2.68 and 1.01, and -2.675 gives -2.68.
    const Round rounds[] = {{2.675, 2, 2.68},  {-2.675, 2, -2.68}, {1.005, 2, 1.01}, {0.125, 2, 0.13},
                            {1234.5, 0, 1235}, {0.0449, 2, 0.04},  {7, 3, 7}};
    for (const auto &r : rounds)
        EXPECT_DOUBLE_EQ(RoundTo(r.value, r.decimals), r.expected) << r.value;

    EXPECT_EQ(VarToFloat(QVariant()), 0.0);
    EXPECT_EQ(VarToFloat(QString()), 0.0);
    // Grouping commas are dropped, so "1,234.5" reads as 1234.5.
    EXPECT_EQ(VarToFloat(QStringLiteral("1,234.5")), 1234.5);
    EXPECT_EQ(VarToInt64(QVariant()), 0);
    // Doubles round half away from zero to whole numbers: 2.5 becomes 3 and -2.5 becomes -3.
    EXPECT_EQ(VarToInt64(2.5), 3);
    EXPECT_EQ(VarToInt64(-2.5), -3);
    EXPECT_EQ(VarToInt64(QStringLiteral("41")), 41);
    // Null and empty variants read as "0". A double is written so that 0.1+0.2 shows as "0.3" and
    // not its binary tail.
    EXPECT_EQ(VarToText(QVariant()), "0");
    EXPECT_EQ(VarToText(QString()), "0");
    EXPECT_EQ(VarToText(0.1 + 0.2), "0.3");
    EXPECT_EQ(VarToText(qint64(12)), "12");
    EXPECT_EQ(VarToText(QStringLiteral("abc")), "abc");

    EXPECT_EQ(TextToFloat(QString()), 0.0);
    // Commas are dropped before parsing; trailing letters throw rather than being ignored.
    // IsZeroText parses the same way, so "x" throws too.
    EXPECT_EQ(TextToFloat(QStringLiteral("12,345.25")), 12345.25);
    EXPECT_EQ(TextToFloat(QStringLiteral("-3")), -3.0);
    EXPECT_THROW(TextToFloat(QStringLiteral("12a")), ConversionError);
    EXPECT_TRUE(IsZeroText(QString()));
    EXPECT_TRUE(IsZeroText(QStringLiteral("0.00")));
    EXPECT_FALSE(IsZeroText(QStringLiteral("0.01")));
    EXPECT_THROW(IsZeroText(QStringLiteral("x")), ConversionError);
}

TEST(TextHelpers, SplitRepeatQuote)
{
    EXPECT_EQ(SplitText(QStringLiteral("a,b,c"), QStringLiteral(",")), QStringList({"a", "b", "c"}));
    // Empty pieces between separators are kept, but a trailing empty piece is not. Empty text or
    // an empty separator gives an empty list.
    EXPECT_EQ(SplitText(QStringLiteral("a,,b,"), QStringLiteral(",")), QStringList({"a", "", "b"}));
    EXPECT_TRUE(SplitText(QString(), QStringLiteral(",")).isEmpty());
    EXPECT_TRUE(SplitText(QStringLiteral("a,b"), QString()).isEmpty());
    EXPECT_EQ(RepeatText(QStringLiteral("ab"), 3), "ababab");
    EXPECT_EQ(RepeatText(QStringLiteral("ab"), 0), "");
    EXPECT_EQ(QuotedStr(QStringLiteral("O'Brien")), "'O''Brien'");
    // Every inner quote is doubled, so injected text stays inside one string literal.
    EXPECT_EQ(QuotedStr(QStringLiteral("x' or '1'='1")), "'x'' or ''1''=''1'");
    // Dates for Jet SQL are wrapped in # signs in year-month-day order.
    EXPECT_EQ(JetDate(QDate(2006, 5, 1)), "#2006-05-01#");
}

TEST(DateHelpers, MonthsAndYears)
{
    struct Case {
        int year, month, days;
    };
    // 1900 is not a leap year because it is a century not divisible by 400; 2000 is one. Month 13
    // gives 0 rather than throwing.
    const Case cases[] = {{2006, 1, 31}, {2006, 2, 28}, {2004, 2, 29},  {1900, 2, 28},
                          {2000, 2, 29}, {2006, 4, 30}, {2006, 12, 31}, {2006, 13, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
    EXPECT_EQ(FirstDayOfYear(QDate(2006, 5, 17)), QDate(2006, 1, 1));
    EXPECT_EQ(FirstDayOfMonth(QDate(2006, 5, 17)), QDate(2006, 5, 1));
    EXPECT_EQ(LastDayOfMonth(QDate(2008, 2, 3)), QDate(2008, 2, 29));
    EXPECT_EQ(LastDayOfMonth(QDate(2006, 11, 30)), QDate(2006, 11, 30));
}

TEST(CheckReferenced, StatementsCountEveryReferenceAndQuoteOnlyNames)
{
    // One count per referencing table is joined with union. Numeric IDs go in unquoted, but
    // AppUserGroup.gMemo holds text, so there the ID 5 is quoted.
    const QString dept = ReferenceCountSql(QStringLiteral("dept"), 5);
    EXPECT_EQ(dept,
              QStringLiteral("select count(*) from CK where F1 = 5 union select count(*) from AppUserGroup "
                             "where gMemo = '5' union select count(*) from YG where bmid = 5"));
    EXPECT_EQ(ReferenceCountSql(QStringLiteral("Cust"), 9),
              "select count(*) from XSKDZB where khid = 9 union select count(*) from XSTHZB where khid = 9");
    EXPECT_EQ(ReferenceCountSql(QStringLiteral("YHZ"), QStringLiteral("销'售组")),
              QStringLiteral("select count(*) from AppUser where gName = '销''售组'"));
    // An unknown kind gives an empty statement. An ID kind given text throws instead of placing
    // that text in the SQL.
    EXPECT_TRUE(ReferenceCountSql(QStringLiteral("nothing"), 1).isEmpty());
    // An ID kind never carries text into the statement.
    EXPECT_THROW(ReferenceCountSql(QStringLiteral("HP"), QStringLiteral("1 or 1=1")), ConversionError);
    EXPECT_TRUE(ReferenceCountSql(QStringLiteral("ck"), 3).contains("CKDBZB where DRCID = 3"));
}

TEST(FillCodeCombo, KnowsTheCategoryOfEachControl)
{
    struct Case {
        const char *name;
        const char *category;
    };
    // Matching is case-sensitive: "DW" has a category but "dw" does not.
    const Case cases[] = {{"DW", "计量单位"},   {"MZ", "民族"}, {"ZZMM", "政治面貌"},
                          {"XLLB", "学历类别"}, {"dw", ""},     {"Other", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(CodeComboCategory(QString::fromUtf8(c.name)), QString::fromUtf8(c.category)) << c.name;
}
