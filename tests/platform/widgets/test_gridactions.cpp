/*
 * Checks that grid actions the dataset refuses through a before-event handler are contained. Each
 * case puts row 1 into Edit with SL 42, installs a handler that throws DataSetError, then runs the
 * user's action. The test expects no exception out of the action, exactly one error box, and the
 * row, its state and its value left as they were. The cases share one grid and dataset, so
 * handlers are cleared and the edit is cancelled around each case.
 */
#include "platform/dataset/datasettestutil.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messageservice.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using zq::dataset::ClientDataSet;
using zq::dataset::DataSetError;
using zq::widgets::DataGrid;
using zq::widgets::GridColumn;

// A user action on the grid that the dataset refuses ends with one error box; the dataset
// keeps its row and state, and nothing escapes the event handler.
TEST(GridActions, RefusedActionsShowOneErrorAndChangeNothing)
{
    auto ds = zq::test::goodsDataSet();
    DataGrid grid;
    grid.setDataSet(ds.get());
    GridColumn bh;
    bh.fieldName = QStringLiteral("BH");
    bh.title = QStringLiteral("编号");
    GridColumn sl;
    sl.fieldName = QStringLiteral("SL");
    sl.title = QStringLiteral("数量");
    grid.setColumns({bh, sl});
    grid.resize(400, 300);
    grid.show();
    QApplication::setActiveWindow(&grid);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));

    struct Case {
        const char *what;
        std::function<void()> refuse; // installs the refusal
        std::function<void()> act;    // the user's action
    };
    const Case cases[] = {
        {"escape while the cancel is refused",
         [&] {
             ds->events().beforeCancel = [](ClientDataSet &) {
                 throw DataSetError(QStringLiteral("不能取消"));
             };
         },
         [&] { QTest::keyClick(&grid, Qt::Key_Escape); }},
        {"moving to another row while the post is refused",
         [&] {
             ds->events().beforePost = [](ClientDataSet &) {
                 throw DataSetError(QStringLiteral("不能移动"));
             };
         },
         [&] { grid.setCurrentIndex(grid.gridModel()->index(3, 0)); }},
        {"a title click while the sort is refused",
         [&] {
             ds->events().beforePost = [](ClientDataSet &) {
                 throw DataSetError(QStringLiteral("不能保存"));
             };
         },
         [&] { grid.clickTitle(1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's handler so only this case's refusal is in force.
        ds->clearEvents();
        ds->first();
        grid.setCurrentIndex(grid.gridModel()->index(0, 1));
        ds->edit();
        // The row is left in Edit with an unposted SL of 42, so any action that needs a post or a
        // cancel meets the refusal.
        ds->fieldByName(QStringLiteral("SL")).setAsFloat(42);
        c.refuse();
        // Created after the setup so it counts only messages raised by the action.
        zq::widgets::ScriptedMessages messages;
        EXPECT_NO_THROW(c.act());
        // Runs queued events so that a message shown after the action returns is counted too.
        QCoreApplication::processEvents();
        ASSERT_EQ(messages->shown().size(), 1);
        EXPECT_EQ(messages->last().kind, zq::widgets::MessageKind::Error);
        EXPECT_EQ(ds->state(), ClientDataSet::State::Edit);
        EXPECT_EQ(ds->recNo(), 1);
        // 42 survives, so neither a cancel nor a post took effect.
        EXPECT_EQ(ds->fieldByName(QStringLiteral("SL")).asFloat(), 42.0);
        ds->clearEvents();
        ds->cancel();
    }
}
