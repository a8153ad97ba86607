#include "datasettestutil.h"

#include <gtest/gtest.h>

using zq::dataset::ClientDataSet;
using zq::wire::RowChange;

namespace
{
QString kindName(RowChange::Kind k)
{
    switch (k) {
    case RowChange::Kind::Insert:
        return QStringLiteral("I");
    case RowChange::Kind::Modify:
        return QStringLiteral("M");
    case RowChange::Kind::Delete:
        return QStringLiteral("D");
    }
    return {};
}

// "M:ID=2" style summary of a change set, in order.
QStringList summary(const zq::wire::ChangeSet &cs)
{
    QStringList out;
    for (const RowChange &c : cs) {
        const QVariant id = c.kind == RowChange::Kind::Insert ? c.newValues.value(QStringLiteral("ID"))
                                                              : c.oldValues.value(QStringLiteral("ID"));
        out << kindName(c.kind) + QStringLiteral(":ID=") + id.toString();
    }
    return out;
}

void setField(ClientDataSet &ds, const char *name, const QVariant &v)
{
    ds.fieldByName(QString::fromLatin1(name)).setValue(v);
}
} // namespace

TEST(DataSetChangeLog, ChangeSetCarriesOriginalsAndChangedFields)
{
    auto ds = zq::test::goodsDataSet();
    // Modify row 2: only MC changes.
    ds->locate(QStringLiteral("ID"), 2);
    ds->edit();
    setField(*ds, "MC", QStringLiteral("六角螺母"));
    ds->post();
    // Insert a row.
    ds->append();
    setField(*ds, "ID", 9);
    setField(*ds, "BH", QStringLiteral("N09"));
    ds->post();
    // Delete row 4 after modifying it: the delete carries the values as read.
    ds->locate(QStringLiteral("ID"), 4);
    ds->edit();
    setField(*ds, "SL", 99.0);
    ds->post();
    ds->remove();

    const auto cs = ds->changeSet();
    EXPECT_EQ(summary(cs), (QStringList{"M:ID=2", "I:ID=9", "D:ID=4"}));
    ASSERT_EQ(cs.size(), 3);
    // Modify: all fields as read, only the changed one as new.
    EXPECT_EQ(cs[0].oldValues.size(), 7);
    EXPECT_EQ(cs[0].oldValues.value(QStringLiteral("MC")).toString(), QStringLiteral("螺母"));
    EXPECT_EQ(cs[0].newValues.keys(), QStringList{"MC"});
    // Insert: every field, nulls included.
    EXPECT_EQ(cs[1].newValues.size(), 7);
    EXPECT_TRUE(cs[1].newValues.value(QStringLiteral("MC")).isNull());
    // Delete: the originals, not the edited quantity.
    EXPECT_DOUBLE_EQ(cs[2].oldValues.value(QStringLiteral("SL")).toDouble(), 4.0);
    EXPECT_EQ(ds->changeCount(), 3);
}

TEST(DataSetChangeLog, ChangesThatCancelOutLeaveNothing)
{
    auto ds = zq::test::goodsDataSet();
    // Insert then delete: nothing to send.
    ds->append();
    setField(*ds, "BH", QStringLiteral("T"));
    ds->post();
    ds->remove();
    // Modify back to the original value: nothing to send.
    ds->first();
    ds->edit();
    setField(*ds, "MC", QStringLiteral("别的"));
    ds->post();
    ds->edit();
    setField(*ds, "MC", QStringLiteral("螺丝"));
    ds->post();
    EXPECT_EQ(ds->changeCount(), 0);
    EXPECT_TRUE(ds->changeSet().isEmpty());
}

TEST(DataSetChangeLog, CancelRevertAndMerge)
{
    auto ds = zq::test::goodsDataSet();
    ds->first();
    ds->edit();
    setField(*ds, "MC", QStringLiteral("甲"));
    ds->post();
    ds->next();
    ds->remove();
    ds->append();
    setField(*ds, "BH", QStringLiteral("Z"));
    ds->post();
    EXPECT_EQ(ds->changeCount(), 3);
    EXPECT_EQ(ds->recordCount(), 5);

    // revertRecord undoes only the current row (the inserted one).
    ds->revertRecord();
    EXPECT_EQ(ds->changeCount(), 2);
    EXPECT_EQ(ds->recordCount(), 4);

    ds->cancelUpdates();
    EXPECT_EQ(ds->changeCount(), 0);
    EXPECT_EQ(ds->recordCount(), 5);
    EXPECT_TRUE(ds->locate(QStringLiteral("ID"), 1));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("MC")).asString(), QStringLiteral("螺丝"));
    EXPECT_TRUE(ds->locate(QStringLiteral("ID"), 2)); // the deleted row is back

    ds->edit();
    setField(*ds, "MC", QStringLiteral("乙"));
    ds->post();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("MC")).oldValue().toString(), QStringLiteral("螺母"));
    ds->mergeChangeLog();
    EXPECT_EQ(ds->changeCount(), 0);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("MC")).oldValue().toString(), QStringLiteral("乙"));
}

TEST(DataSetChangeLog, LocalScratchTableWithoutLog)
{
    ClientDataSet ds(QStringLiteral("tempdsMx"));
    ds.addField(QStringLiteral("HH"), zq::FieldType::Integer);
    ds.addField(QStringLiteral("PM"), zq::FieldType::Text, 8);
    ds.setLogChanges(false);
    ds.open();
    for (int i = 1; i <= 3; ++i)
        ds.appendRecord({{QStringLiteral("HH"), i}, {QStringLiteral("PM"), QStringLiteral("品名")}});
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.changeCount(), 0);
    // A text longer than the field is refused, not cut; the row being added is abandoned.
    EXPECT_THROW(ds.appendRecord({{QStringLiteral("HH"), 4},
                                  {QStringLiteral("PM"), QStringLiteral("品名很长很长很长的")}}),
                 zq::dataset::DataSetError);
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("PM")).asString(), QStringLiteral("品名"));
    EXPECT_EQ(ds.applyUpdates(), 0); // nothing logged
    ds.close();
    ds.open();
    EXPECT_EQ(ds.recordCount(), 0);
    // With the log on, changes cannot be applied without a provider; nothing is lost.
    ds.setLogChanges(true);
    ds.appendRecord({{QStringLiteral("HH"), 1}});
    EXPECT_THROW(ds.applyUpdates(), zq::dataset::DataSetError);
    EXPECT_EQ(ds.changeCount(), 1);
}

TEST(DataSetChangeLog, CopyStructureKeepsFieldsAndRules)
{
    auto src = zq::test::goodsDataSet();
    src->fieldByName(QStringLiteral("DJ")).setDisplayFormat(QStringLiteral("#,##0.00"));
    src->fieldByName(QStringLiteral("MC")).setDisplayLabel(QStringLiteral("名称"));
    ClientDataSet copy(QStringLiteral("tempdsZb"));
    copy.copyStructureFrom(*src);
    copy.open();
    EXPECT_EQ(copy.fieldNames(), src->fieldNames());
    EXPECT_EQ(copy.fieldByName(QStringLiteral("MC")).displayLabel(), QStringLiteral("名称"));
    copy.appendRecord({{QStringLiteral("DJ"), 1234.5}});
    EXPECT_EQ(copy.fieldByName(QStringLiteral("DJ")).displayText(), QStringLiteral("1,234.50"));
}
