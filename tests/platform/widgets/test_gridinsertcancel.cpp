// A grid over a dataset whose new row is cancelled: the grid must not save the row it is told
// to drop.

#include "platform/dataset/datasettestutil.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messageservice.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using zq::dataset::ClientDataSet;
using zq::widgets::DataGrid;

TEST(DataGridInsertCancel, CancellingANewRowNeverPostsIt)
{
    // Both ways of starting a new row must behave the same.
    for (const bool append : {true, false}) {
        SCOPED_TRACE(append ? "append" : "insert");
        zq::widgets::ScriptedMessages messages;
        auto ds = zq::test::goodsDataSet();
        DataGrid grid;
        grid.setDataSet(ds.get());
        grid.addColumn(QStringLiteral("BH"), QStringLiteral("编号"));
        grid.addColumn(QStringLiteral("MC"), QStringLiteral("名称"));
        grid.resize(400, 300);
        grid.show();
        // The grid is made the active window so it reacts the way it would on screen.
        QApplication::setActiveWindow(&grid);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
        int posts = 0;
        // Counts every post attempt, so any post of the dropped row shows up here.
        ds->events().beforePost = [&posts](ClientDataSet &) { ++posts; };
        ds->setCurrentRow(2);
        append ? ds->append() : ds->insert();
        ds->fieldByName(QStringLiteral("BH")).setAsString(QStringLiteral("NEW"));
        // The grid's current row follows the new row.
        EXPECT_EQ(grid.currentIndex().row(), ds->currentRow());
        ds->cancel();
        EXPECT_EQ(posts, 0);
        EXPECT_EQ(ds->state(), ClientDataSet::State::Browse);
        EXPECT_EQ(ds->recordCount(), 5);
        EXPECT_EQ(ds->changeCount(), 0);
        // After the cancel the dataset is back on row 2, whose BH is a03, and it still has the
        // goods list's five rows.
        EXPECT_EQ(ds->fieldByName(QStringLiteral("BH")).asString(), QStringLiteral("a03"));
        // Queued grid updates run here, so the second check sees the grid after it has caught up.
        QApplication::processEvents();
        EXPECT_EQ(grid.currentIndex().row(), ds->currentRow());
        EXPECT_TRUE(messages->shown().isEmpty());
    }
}
