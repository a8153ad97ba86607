// The filter expression language on its own.
#include "server/service/filterexpr.h"

#include <QDate>
#include <gtest/gtest.h>
#include <stdexcept>

namespace zq::test
{
namespace
{

using service::FilterExpr;

TEST(FilterExprTest, EvaluatesOnRows)
{
    // One row with five named, typed fields; each expression is parsed, bound to these names and
    // types, then evaluated against the row.
    const QStringList names = {QStringLiteral("BH"), QStringLiteral("JE"), QStringLiteral("RQ"),
                               QStringLiteral("BZ"), QStringLiteral("ZT")};
    const QList<FieldType> types = {FieldType::Text, FieldType::Float, FieldType::Date, FieldType::Text,
                                    FieldType::Boolean};
    // BZ is null, which the null and empty-text cases rely on.
    const QList<QVariant> row = {QStringLiteral("K007"), 12.5, QDate(2009, 3, 3), QVariant(), true};
    const struct {
        const char *expr;
        bool expected;
    } cases[] = {
        {"BH = 'K007'", true},
        {"bh = 'k007'", true}, // names and text without regard to case
        {"BH <> 'K007'", false},
        {"JE > 12", true},
        {"JE >= 12.5 and JE <= 12.5", true},
        {"JE < 12 or BH = 'K007'", true},
        {"not (JE < 12 or BH = 'K007')", false},
        {"RQ = '2009-03-03'", true},
        {"RQ > #2009-03-02#", true},
        {"RQ < '2009-1-1'", false},
        {"BZ is null", true},
        {"BZ is not null", false},
        {"BZ = ''", false}, // NULL compares false
        {"BH like 'K0%'", true},
        {"BH like '%7'", true},
        {"BH like 'K_07'", true},
        {"BH not like 'K*'", false},
        {"ZT = true", true},
        {"ZT = 1", true},
        {"[BH] = 'K007' AND (JE = 12.5)", true},
        {"BH = 'it''s'", false},
    };
    for (const auto &c : cases) {
        auto f = FilterExpr::parse(QString::fromUtf8(c.expr));
        // bind returns an empty string when every name the expression uses is found.
        ASSERT_TRUE(f->bind(names, types).isEmpty()) << c.expr;
        EXPECT_EQ(f->matches(row), c.expected) << c.expr;
    }
}

TEST(FilterExprTest, RefusesTextThatDoesNotParse)
{
    // Each text fails in parse itself with std::invalid_argument, before any bind: incomplete or
    // unbalanced input, bad operators, trailing text, an impossible date literal, and is followed
    // by a non-null.
    for (const char *bad : {"BH =", "BH = 'x", "(BH = 'x'", "BH = 'x')", "BH 'x'", "and BH = 'x'",
                            "BH = 'x' or", "BH == 'x' ;", "BH = #2009-13-45#", "BH is 'x'"}) {
        EXPECT_THROW(FilterExpr::parse(QString::fromUtf8(bad)), std::invalid_argument) << bad;
    }
}

TEST(FilterExprTest, DeepNestingIsRefusedNotACrash)
{
    // 100000 nested parentheses, 100000 chained nots and a flat chain of 100000 ors are all
    // refused with an exception; 50 levels of parentheses still parse.
    const QString deep =
        QString(100000, QLatin1Char('(')) + QStringLiteral("BH = 'x'") + QString(100000, QLatin1Char(')'));
    EXPECT_THROW(FilterExpr::parse(deep), std::invalid_argument);
    QString nots;
    for (int i = 0; i < 100000; ++i)
        nots += QStringLiteral("not ");
    EXPECT_THROW(FilterExpr::parse(nots + QStringLiteral("BH = 'x'")), std::invalid_argument);
    QStringList ors;
    for (int i = 0; i < 100000; ++i)
        ors << QStringLiteral("BH = '%1'").arg(i);
    EXPECT_THROW(FilterExpr::parse(ors.join(QStringLiteral(" or "))), std::invalid_argument);
    const QString fine =
        QString(50, QLatin1Char('(')) + QStringLiteral("BH = 'x'") + QString(50, QLatin1Char(')'));
    EXPECT_NO_THROW(FilterExpr::parse(fine));
}

TEST(FilterExprTest, BindNamesTheMissingField)
{
    auto f = FilterExpr::parse(QStringLiteral("BH = 'x' or Missing > 1"));
    // bind returns the name it could not find, here "Missing"; fieldNames lists the names the
    // expression uses, in this case in the order they appear.
    EXPECT_EQ(f->bind({QStringLiteral("BH")}, {FieldType::Text}), QStringLiteral("Missing"));
    EXPECT_EQ(f->fieldNames(), (QStringList{QStringLiteral("BH"), QStringLiteral("Missing")}));
}

} // namespace
} // namespace zq::test
