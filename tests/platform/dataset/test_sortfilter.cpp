/*
 * Checks sorting, filtering and searching on the small goods table from the test helpers. Its
 * natural order by BH is A01, B02, a03, C04, B05, and its SL values are 10, 4, 7, 4, 1, summing to
 * 26. Most tests build a fresh dataset, so no sort, filter or cursor from one case becomes the
 * starting point of the next. Further tests cover a lookup column fed from a second dataset, a 100
 * 000-row table, and a value-by-value reference ordering that the dataset's sort must reproduce
 * for every kind of column.
 */
#include "datasettestutil.h"

#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>

using zq::dataset::ClientDataSet;
using zq::dataset::LocateOption;
using zq::dataset::SortField;
using zq::test::columnTexts;

// Each case first puts the cursor on C04, so the last check proves setSortFields reorders the view
// while the current record stays C04.
TEST(DataSetSort, SortsByFieldListsAndKeepsTheCurrentRow)
{
    // SortField literals read as {field, descending, caseInsensitive}: {"BH", false, true} sorts
    // BH ascending and ignores case.
    struct Case {
        const char *name;
        QList<SortField> sort;
        QStringList expectedBh;
    };
    // Case-sensitive BH puts a03 last because lowercase letters have higher UTF-16 units than
    // uppercase ones; ignoring case puts it straight after A01. An empty sort list gives back the
    // natural order.
    const std::vector<Case> cases = {
        {"none", {}, {"A01", "B02", "a03", "C04", "B05"}},
        {"BH case-sensitive", {{"BH", false, false}}, {"A01", "B02", "B05", "C04", "a03"}},
        {"BH case-insensitive", {{"BH", false, true}}, {"A01", "a03", "B02", "B05", "C04"}},
        {"SL asc then DJ desc",
         {{"SL", false, false}, {"DJ", true, false}},
         {"B05", "C04", "B02", "a03", "A01"}},
        {"RQ desc", {{"RQ", true, false}}, {"B05", "B02", "a03", "A01", "C04"}},
        {"FLAG then ID desc",
         {{"FLAG", false, false}, {"ID", true, false}},
         {"C04", "B02", "B05", "a03", "A01"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new dataset per case, so no case inherits the previous case's ordering.
        auto ds = zq::test::goodsDataSet();
        ds->locate(QStringLiteral("BH"), QStringLiteral("C04"));
        ds->setSortFields(c.sort);
        EXPECT_EQ(columnTexts(*ds, QStringLiteral("BH")), c.expectedBh);
        EXPECT_EQ(ds->fieldByName(QStringLiteral("BH")).asString(), QStringLiteral("C04"));
    }
    auto ds = zq::test::goodsDataSet();
    // An index on a field the dataset does not have is refused with DataSetError.
    EXPECT_THROW(ds->setIndexFieldNames(QStringLiteral("NOPE")), zq::dataset::DataSetError);
}

TEST(DataSetSort, TitleClickRuleAlternates)
{
    auto ds = zq::test::goodsDataSet();
    // No sort list -> ascending; a list in place -> descending (through an index, which clears
    // the list); so repeated clicks alternate.
    EXPECT_FALSE(ds->toggleSort(QStringLiteral("SL")));
    // toggleSort returns the new direction, true meaning descending. The ascending first click is
    // kept as an index, so indexFieldNames names SL and sortDirection reports false for it.
    EXPECT_EQ(ds->indexFieldNames(), QStringLiteral("SL"));
    EXPECT_EQ(ds->sortDirection(QStringLiteral("SL")), std::optional<bool>(false));
    EXPECT_TRUE(ds->toggleSort(QStringLiteral("SL")));
    // Once descending, the order comes from a sort list and the index name is empty; SL then reads
    // 10, 7, 4, 4, 1.
    EXPECT_EQ(ds->indexFieldNames(), QString());
    EXPECT_EQ(columnTexts(*ds, QStringLiteral("SL")), (QStringList{"10", "7", "4", "4", "1"}));
    EXPECT_FALSE(ds->toggleSort(QStringLiteral("SL")));
    // A third click goes back to ascending, so clicks alternate with no third "unsorted" step.
    EXPECT_EQ(columnTexts(*ds, QStringLiteral("SL")), (QStringList{"1", "4", "4", "7", "10"}));
    // A click on another column while an ascending list is in place sorts it descending.
    EXPECT_TRUE(ds->toggleSort(QStringLiteral("BH")));
    EXPECT_EQ(ds->sortDirection(QStringLiteral("BH")), std::optional<bool>(true));
    // The click on BH replaces the whole sort, so SL no longer has a direction and sortDirection
    // returns an empty optional.
    EXPECT_FALSE(ds->sortDirection(QStringLiteral("SL")).has_value());
}

TEST(DataSetFilter, PredicateLimitsRowsSumsAndNavigation)
{
    auto ds = zq::test::goodsDataSet();
    // The predicate keeps rows with SL of at least 4, which removes only B05 (SL 1).
    ds->setFilter([](const zq::dataset::Record &r) { return r.value(QStringLiteral("SL")).toDouble() >= 4; });
    EXPECT_EQ(ds->recordCount(), 5); // not filtered yet
    ds->setFiltered(true);
    // With the filter on, A01, B02, a03 and C04 remain, and sum reports 10 + 4 + 7 + 4 = 25: sums
    // follow the visible rows only.
    EXPECT_EQ(ds->recordCount(), 4);
    EXPECT_DOUBLE_EQ(ds->sum(QStringLiteral("SL")), 25.0);
    EXPECT_FALSE(ds->locate(QStringLiteral("BH"), QStringLiteral("B05"))); // filtered out
    // lookup ignores the filter
    EXPECT_EQ(ds->lookup(QStringLiteral("BH"), {QStringLiteral("B05")}, QStringLiteral("MC")).toString(),
              QStringLiteral("钳子"));
    // A posted change that fails the filter leaves the view.
    ds->first();
    // first() lands on A01 (SL 10). Setting its SL to 0 and posting makes it fail the predicate,
    // so the count drops from 4 to 3 without another setFiltered call.
    ds->edit();
    ds->fieldByName(QStringLiteral("SL")).setAsFloat(0);
    ds->post();
    EXPECT_EQ(ds->recordCount(), 3);
    ds->setFiltered(false);
    EXPECT_EQ(ds->recordCount(), 5);
    // With the filter off all five rows return, and the sum is the original 26 less A01's 10, i.e.
    // 16: the edit was kept although the row left the view.
    EXPECT_DOUBLE_EQ(ds->sum(QStringLiteral("SL")), 16.0);
}

// Each case starts on the last row, B05. A failed locate shows as the cursor still reading B05; a
// successful one shows as the cursor on the expected row.
TEST(DataSetSearch, LocateAndLookupOptions)
{
    struct Case {
        const char *name;
        QString fields;
        QVariantList values;
        zq::dataset::LocateOptions options;
        QString expectedBh; // empty: not found
    };
    // "partial" with "B" finds B02, the first match in row order, even though the cursor began on
    // B05. "number as text" finds ID 3 from the string "3". "two fields" takes names joined by a
    // semicolon, one value each, and only C04 has SL 4 with DJ 25.
    const std::vector<Case> cases = {
        {"exact", "BH", {"B02"}, {}, "B02"},
        {"case differs", "BH", {"A03"}, {}, ""},
        {"case-insensitive", "BH", {"A03"}, LocateOption::CaseInsensitive, "a03"},
        {"partial", "BH", {"B"}, LocateOption::PartialKey, "B02"},
        {"partial ci", "MC", {QStringLiteral("钳")}, LocateOption::PartialKey, "B05"},
        {"two fields", "SL;DJ", {4, 25}, {}, "C04"},
        {"number as text", "ID", {"3"}, {}, "a03"},
        {"date", "RQ", {QDate(2026, 2, 1)}, {}, "B02"},
        {"date as text", "RQ", {"2026-02-01"}, {}, "B02"},
        {"no match", "BH", {"ZZ"}, {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = zq::test::goodsDataSet();
        ds->last();
        const bool found = ds->locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, !c.expectedBh.isEmpty());
        EXPECT_EQ(ds->fieldByName(QStringLiteral("BH")).asString(),
                  found ? c.expectedBh : QStringLiteral("B05"));
    }
    auto ds = zq::test::goodsDataSet();
    // With two result fields joined by a semicolon, lookup returns a list with one value per
    // field, in the order named.
    const QVariant both = ds->lookup(QStringLiteral("ID"), {4}, QStringLiteral("BH;MC"));
    EXPECT_EQ(both.toList(), (QVariantList{"C04", QStringLiteral("扳手")}));
    // A key that matches no row gives an invalid QVariant, not an empty string.
    EXPECT_FALSE(ds->lookup(QStringLiteral("ID"), {42}, QStringLiteral("BH")).isValid());
    // Two field names with only one value is a count mismatch and throws.
    EXPECT_THROW(ds->locate(QStringLiteral("ID;BH"), QVariantList{1}), zq::dataset::DataSetError);
}

// aDW is not in the lines packet: addLookupField defines it as the MC of the units row whose ID
// equals the line's DWID.
TEST(DataSetSearch, LookupFieldsFollowTheirSource)
{
    ClientDataSet units(QStringLiteral("Dw"));
    zq::wire::DataPacket up;
    up.fields = {{QStringLiteral("ID"), zq::FieldType::Integer},
                 {QStringLiteral("MC"), zq::FieldType::Text, 10}};
    up.rows = {{qint64(1), QStringLiteral("个")}, {qint64(2), QStringLiteral("箱")}};
    units.loadFromPacket(up);

    ClientDataSet lines(QStringLiteral("Mx"));
    // The lookup field is declared before the packet is loaded; the packet itself carries only HH
    // and DWID.
    lines.addLookupField(QStringLiteral("aDW"), zq::FieldType::Text, 10, QStringLiteral("DWID"), &units,
                         QStringLiteral("ID"), QStringLiteral("MC"));
    zq::wire::DataPacket lp;
    lp.fields = {{QStringLiteral("HH"), zq::FieldType::Integer},
                 {QStringLiteral("DWID"), zq::FieldType::Integer}};
    // The third line has a null DWID, so its lookup finds no unit and reads as an empty text.
    lp.rows = {{qint64(1), qint64(2)}, {qint64(2), qint64(1)}, {qint64(3), QVariant()}};
    lines.loadFromPacket(lp);
    EXPECT_EQ(columnTexts(lines, QStringLiteral("aDW")),
              (QStringList{QStringLiteral("箱"), QStringLiteral("个"), ""}));
    // Sorting by the lookup column gives HH 3, 2, 1: the empty lookup comes first, then the two
    // unit names ordered by UTF-16 unit.
    lines.setIndexFieldNames(QStringLiteral("aDW"));
    EXPECT_EQ(columnTexts(lines, QStringLiteral("HH")), (QStringList{"3", "2", "1"}));
    // The source changes: the lookup shows the new value.
    units.locate(QStringLiteral("ID"), 2);
    units.edit();
    units.fieldByName(QStringLiteral("MC")).setAsString(QStringLiteral("盒"));
    units.post();
    lines.locate(QStringLiteral("HH"), 1);
    EXPECT_EQ(lines.fieldByName(QStringLiteral("aDW")).asString(), QStringLiteral("盒"));
}

// Large tables: the index-vector design keeps sort, filter, sum and locate right at 100 000 rows.
TEST(DataSetSort, HundredThousandRows)
{
    zq::wire::DataPacket p;
    p.fields = {{QStringLiteral("ID"), zq::FieldType::Integer, 0, zq::UpdateRole::Identity},
                {QStringLiteral("BH"), zq::FieldType::Text, 12},
                {QStringLiteral("JE"), zq::FieldType::Float}};
    // A fixed seed gives the same 100 000 rows on every run, so a failure can be reproduced.
    QRandomGenerator rng(42);
    double total = 0, bigTotal = 0;
    for (int i = 0; i < 100000; ++i) {
        // bounded(100000) / 100 gives amounts from 0.00 to 999.99 in steps of 0.01. total and
        // bigTotal hold the expected sum over all rows and over the rows the later filter keeps
        // (JE of at least 500).
        const double je = rng.bounded(100000) / 100.0;
        total += je;
        if (je >= 500)
            bigTotal += je;
        // BH is "K" followed by a seven-digit, zero-padded number, which fits the field's 12
        // characters.
        p.rows << zq::wire::Row{qint64(i + 1),
                                QStringLiteral("K%1").arg(rng.bounded(1000000), 7, 10, QLatin1Char('0')), je};
    }
    ClientDataSet ds(QStringLiteral("Big"));
    ds.loadFromPacket(p);
    EXPECT_EQ(ds.recordCount(), 100000);
    // The tolerance lets the dataset add the amounts in an order different from this loop's.
    EXPECT_NEAR(ds.sum(QStringLiteral("JE")), total, 1e-6);
    // JE descending, with ID ascending to break ties. The loop then only checks that each adjacent
    // pair is non-increasing in JE.
    ds.setSortFields({{QStringLiteral("JE"), true, false}, {QStringLiteral("ID"), false, false}});
    const int je = ds.fieldByName(QStringLiteral("JE")).index();
    for (int r = 1; r < ds.recordCount(); ++r)
        ASSERT_GE(ds.valueAt(r - 1, je).toDouble(), ds.valueAt(r, je).toDouble());
    // The predicate reads JE by its position, 2 (the third packet field), not by name.
    ds.setFilter([](const zq::dataset::Record &r) { return r.value(2).toDouble() >= 500; });
    ds.setFiltered(true);
    EXPECT_NEAR(ds.sum(QStringLiteral("JE")), bigTotal, 1e-6);
    // Passes if the last generated row is found by its ID, or if its JE is under 500 and the
    // filter hid it.
    EXPECT_TRUE(ds.locate(QStringLiteral("ID"), p.rows.last().first().toLongLong()) ||
                p.rows.last().at(2).toDouble() < 500);
}

// Every kind of column sorts as one value-by-value comparison would: nulls first, numbers by
// value (integers exactly, even beyond a double's digits), texts by their UTF-16 units or
// without regard to case, anything mixed by its text; ties keep the rows' order.
TEST(DataSetSort, EachKindOfColumnInTheOrderOfItsValues)
{
    // A default QVariant is the null value, which the rule puts before every other value.
    const QVariant null;
    // 2^53 + 1 is the first integer a double cannot hold: as doubles, big and big - 1 are equal,
    // so only an exact integer comparison orders them.
    const qint64 big = (qint64(1) << 53) + 1;
    struct Case {
        const char *name;
        QVariantList values;
    } cases[] = {
        {"texts sharing long beginnings",
         {QStringLiteral("货品12号"), QStringLiteral("货品1"), null, QStringLiteral(""),
          QStringLiteral("货品12"), QStringLiteral("货品123号"), QStringLiteral("Abc"), QStringLiteral("abc"),
          QStringLiteral("ABD"), QStringLiteral("货品12号"), null, QStringLiteral("a\u0001"),
          QStringLiteral("a")}},
        {"integers",
         {qint64(5), qint64(-3), null, qint64(0), qint64(5), qint64(1) << 40, qint64(-(qint64(1) << 40))}},
        {"reals and integers", {2.5, qint64(2), null, -0.25, qint64(3), 2.5, qint64(-1), 1e12}},
        {"integers beyond a double's digits", {big, big - 1, 0.5, big + 2, null, qint64(1)}},
        {"texts and numbers mixed",
         {QStringLiteral("10"), qint64(9), QStringLiteral("b"), 2.5, null, QStringLiteral("A")}},
    };
    // reference applies the rule stated above. Nulls come first; two LongLongs compare exactly;
    // any other pair of numbers compares as doubles; everything else compares with
    // QString::compare under the case rule. For example, "10" against 9 compares the texts "10"
    // and "9", so "10" sorts first.
    auto reference = [](const QVariant &a, const QVariant &b, Qt::CaseSensitivity cs) {
        if (a.isNull() || b.isNull())
            return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
        const auto number = [](const QVariant &v) {
            return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
        };
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong)
            return a.toLongLong() < b.toLongLong() ? -1 : (a.toLongLong() > b.toLongLong() ? 1 : 0);
        if (number(a) && number(b))
            return a.toDouble() < b.toDouble() ? -1 : (a.toDouble() > b.toDouble() ? 1 : 0);
        return QString::compare(a.toString(), b.toString(), cs);
    };
    for (const Case &c : cases) {
        // Every case runs under all four combinations of direction and case rule.
        for (const bool descending : {false, true}) {
            for (const bool caseInsensitive : {false, true}) {
                SCOPED_TRACE(QStringLiteral("%1 desc=%2 ci=%3")
                                 .arg(QLatin1String(c.name))
                                 .arg(descending)
                                 .arg(caseInsensitive)
                                 .toStdString());
                zq::wire::DataPacket p;
                // V is declared Text, yet rows store integers, doubles and nulls in it, so the
                // order follows each stored value's own kind.
                p.fields = {{QStringLiteral("ID"), zq::FieldType::Integer, 0, zq::UpdateRole::Identity},
                            {QStringLiteral("V"), zq::FieldType::Text, 20}};
                QList<qint64> expected;
                for (int i = 0; i < c.values.size(); ++i) {
                    // ID holds each row's position, so the IDs read back after sorting are the
                    // permutation the dataset applied.
                    p.rows << zq::wire::Row{qint64(i), c.values.at(i)};
                    expected << i;
                }
                const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
                // stable_sort keeps equal values in row order. Descending tests r > 0 rather than
                // reversing the list, so ties keep their original order in both directions.
                std::stable_sort(expected.begin(), expected.end(), [&](qint64 a, qint64 b) {
                    const int r = reference(c.values.at(a), c.values.at(b), cs);
                    return descending ? r > 0 : r < 0;
                });
                ClientDataSet ds(QStringLiteral("Kinds"));
                ds.loadFromPacket(p);
                ds.setSortFields({{QStringLiteral("V"), descending, caseInsensitive}});
                QList<qint64> ids;
                for (int r = 0; r < ds.recordCount(); ++r)
                    ids << ds.valueAt(r, 0).toLongLong();
                // For "integers" ascending the IDs are 2, 6, 1, 3, 0, 4, 5: null, -2^40, -3, 0,
                // the two 5s in row order, then 2^40.
                EXPECT_EQ(ids, expected);
            }
        }
    }
}

TEST(DataSetFilter, FailingFilterIsRefusedAndTheViewStays)
{
    auto ds = zq::test::goodsDataSet();
    // The filter throws only on the C04 row, so the error comes partway through the rows.
    ds->setFilter([](const zq::dataset::Record &r) {
        if (r.value(QStringLiteral("BH")).toString() == QLatin1String("C04"))
            throw zq::dataset::DataSetError(QStringLiteral("'abc' 不是有效的日期"));
        return true;
    });
    // Turning on a filter that throws passes the error out and leaves the dataset unfiltered, with
    // all five rows.
    EXPECT_THROW(ds->setFiltered(true), zq::dataset::DataSetError);
    EXPECT_FALSE(ds->isFiltered());
    EXPECT_EQ(ds->recordCount(), 5);
    // SL > 5 keeps only A01 (10) and a03 (7).
    ds->setFilter([](const zq::dataset::Record &r) { return r.value(QStringLiteral("SL")).toDouble() > 5; });
    ds->setFiltered(true);
    EXPECT_EQ(ds->recordCount(), 2);
    // On an already filtered dataset, setFilter evaluates the new predicate at once, and a
    // predicate that throws is refused.
    EXPECT_THROW(ds->setFilter([](const zq::dataset::Record &) -> bool {
        throw zq::dataset::DataSetError(QStringLiteral("x"));
    }),
                 zq::dataset::DataSetError);
    EXPECT_EQ(ds->recordCount(), 2); // the previous filter still applies
    ds->close();
    ds->open(); // a local dataset opens empty; the filter stays on
    // The filtered flag survives close and open.
    EXPECT_TRUE(ds->isFiltered());
}
