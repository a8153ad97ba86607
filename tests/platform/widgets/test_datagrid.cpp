/*
 * Tests the grid widget and its item model over the shared goods dataset: the model stays
 * consistent under Qt's model tester while the dataset changes beneath it, and the grid's titles,
 * footers, sorting, Enter navigation, edit button, style hook and read-only modes follow the
 * dataset. GridFixture binds a dataset, four columns and a visible footer, then shows and
 * activates the grid so that keys and focus reach it. Edits made through the model land in the
 * dataset's current row, and moving to another row posts them.
 */
#include "platform/dataset/datasettestutil.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messageservice.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using zq::dataset::ClientDataSet;
using zq::widgets::DataGrid;
using zq::widgets::FooterKind;
using zq::widgets::GridColumn;

namespace
{

// Builds a column bound to a field by name; footer and read-only are opt-in, so by default a
// column shows no footer and stays editable.
GridColumn column(const char *field, const QString &title, FooterKind footer = FooterKind::None,
                  bool readOnly = false)
{
    GridColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.title = title;
    c.footer = footer;
    c.readOnly = readOnly;
    return c;
}

// A goods grid with a footer: "合计" text, count, sum of SL.
struct GridFixture {
    // Declared before grid, so by C++ reverse destruction order the grid is destroyed first and
    // never outlives the dataset it shows.
    std::unique_ptr<ClientDataSet> ds = zq::test::goodsDataSet();
    DataGrid grid;
    GridFixture()
    {
        grid.setDataSet(ds.get());
        // The bar in a title becomes a line break in the header, as the titles test checks with
        // "货品\n编号".
        GridColumn first = column("BH", QStringLiteral("货品|编号"), FooterKind::Text);
        first.footerText = QStringLiteral("合计");
        grid.setColumns({first, column("MC", QStringLiteral("名称"), FooterKind::Count, true),
                         column("SL", QStringLiteral("数量"), FooterKind::Sum),
                         column("DJ", QStringLiteral("单价"))});
        grid.setFooterVisible(true);
        grid.resize(500, 300);
        grid.show();
        QApplication::setActiveWindow(&grid);
        // Activation is awaited because the keyboard tests send keys to the focused widget; in an
        // inactive window the Return and typing would not reach the grid.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&grid));
    }
};

} // namespace

TEST(DataGrid, ModelPassesTheTesterThroughDataSetChanges)
{
    auto ds = zq::test::goodsDataSet();
    zq::widgets::DataGridModel model;
    model.setDataSet(ds.get());
    // Fatal mode stops the test at the first broken model rule, so any dataset step below that
    // emits inconsistent model signals fails at once.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.columnCount(), 7);
    ds->append();
    ds->fieldByName(QStringLiteral("BH")).setAsString(QStringLiteral("N1"));
    ds->post();
    ds->insert();
    ds->cancel();
    EXPECT_TRUE(model.setData(model.index(2, 2), QStringLiteral("新名")));
    EXPECT_EQ(model.index(2, 2).data().toString(), QStringLiteral("新名"));
    ds->first(); // posts the cell edit
    // Two changes: the appended N1 row and the cell edit; the inserted row was cancelled and
    // counts for nothing.
    EXPECT_EQ(ds->changeCount(), 2);
    ds->remove();
    ds->setIndexFieldNames(QStringLiteral("MC"));
    ds->setFilter([](const zq::dataset::Record &r) { return r.value(QStringLiteral("SL")).toDouble() > 3; });
    ds->setFiltered(true);
    // After the delete, the sort by MC and a filter keeping SL > 3, the model's rows match the
    // dataset's visible count.
    EXPECT_EQ(model.rowCount(), ds->recordCount());
    ds->close();
    EXPECT_EQ(model.rowCount(), 0);
    ds->open();
    // Reopening alone leaves the model with no rows.
    EXPECT_EQ(model.rowCount(), 0);
    ds.reset(); // the dataset goes away under the model
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(DataGrid, TitlesFooterAndEditsFollowTheDataSet)
{
    GridFixture f;
    zq::widgets::DataGridModel *model = f.grid.gridModel();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("货品\n编号"));
    // Footer texts: the fixed text, the count of 5 rows, the SL sum with two decimals, and nothing
    // for a column with no footer kind.
    EXPECT_EQ(f.grid.footerText(0), QStringLiteral("合计"));
    EXPECT_EQ(f.grid.footerText(1), QStringLiteral("5"));
    EXPECT_EQ(f.grid.footerText(2), QStringLiteral("26.00"));
    EXPECT_EQ(f.grid.footerText(3), QString());

    // Editing a cell writes the dataset's row and the sum follows at once.
    EXPECT_TRUE(model->setData(model->index(2, 2), QStringLiteral("17")));
    EXPECT_EQ(f.ds->state(), ClientDataSet::State::Edit);
    EXPECT_EQ(f.ds->recNo(), 3);
    // The sum was 26.00; setting row 3's SL to 17 gives 36.00, so that row held 7. The row is
    // still only in Edit, unposted, yet the footer already counts the new value.
    EXPECT_EQ(f.grid.footerText(2), QStringLiteral("36.00"));
    // Read-only column refuses.
    EXPECT_FALSE(model->flags(model->index(0, 1)).testFlag(Qt::ItemIsEditable));
    // The read-only column's flags drop ItemIsEditable, and setData returns false for it.
    EXPECT_FALSE(model->setData(model->index(0, 1), QStringLiteral("x")));
    // Moving to another row posts.
    f.grid.setCurrentIndex(model->index(0, 0));
    EXPECT_EQ(f.ds->state(), ClientDataSet::State::Browse);
    EXPECT_EQ(f.ds->recNo(), 1);
    // One change: the posted row 3 edit.
    EXPECT_EQ(f.ds->changeCount(), 1);
    // A bad number is refused with a message and nothing changes.
    zq::widgets::ScriptedMessages messages;
    EXPECT_FALSE(model->setData(model->index(0, 2), QStringLiteral("abc")));
    // QTRY_COMPARE spins the event loop until the box is counted, so a box shown after setData
    // returns still counts.
    QTRY_COMPARE(messages->shown().size(), 1);
    EXPECT_EQ(messages->last().kind, zq::widgets::MessageKind::Error);
    // Still 36.0: the refused "abc" left SL unchanged.
    EXPECT_DOUBLE_EQ(f.ds->sum(QStringLiteral("SL")), 36.0);
    // A value its field's rule aborts silently ends quietly: no box, nothing changes.
    f.ds->fieldByName(QStringLiteral("SL")).onValidate = [](zq::dataset::Field &, const QVariant &) {
        // Abort is the silent refusal: unlike DataSetError it ends the write without a message
        // box, as the count still at 1 below shows.
        throw zq::dataset::Abort();
    };
    EXPECT_FALSE(model->setData(model->index(0, 2), QStringLiteral("99")));
    // Waits 20 ms so that a box shown late would be counted before the check.
    QTest::qWait(20);
    EXPECT_EQ(messages->shown().size(), 1);
    EXPECT_DOUBLE_EQ(f.ds->sum(QStringLiteral("SL")), 36.0);
    f.ds->fieldByName(QStringLiteral("SL")).onValidate = nullptr;
    // Deleting in the dataset updates the count footer.
    f.ds->remove();
    // remove deletes the current row, and the count footer drops from 5 to 4 with no call to the
    // grid.
    EXPECT_EQ(f.grid.footerText(1), QStringLiteral("4"));
}

TEST(DataGrid, TitleClickSortsWithMarker)
{
    GridFixture f;
    // Lookup by field name ignores case: "sl" finds SL at column 2, while a blank name finds
    // nothing and gives -1.
    const int sl = f.grid.findColumn(QStringLiteral("sl"));
    ASSERT_EQ(sl, 2);
    EXPECT_EQ(f.grid.findColumn(QStringLiteral("  ")), -1);
    // Clicks on the same title cycle the marker: ascending (1), descending (-1), ascending again;
    // each time the title gets ▲ or ▼, and the first row holds the smallest SL, 1, or the largest,
    // 10.
    const int expected[] = {1, -1, 1};
    for (int marker : expected) {
        QTest::mouseClick(f.grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(f.grid.horizontalHeader()->sectionViewportPosition(sl) + 5, 5));
        EXPECT_EQ(f.grid.sortMarker(sl), marker);
        EXPECT_EQ(f.grid.gridModel()->headerData(sl, Qt::Horizontal).toString(),
                  marker > 0 ? QStringLiteral("数量 ▲") : QStringLiteral("数量 ▼"));
        const double firstSl = f.grid.gridModel()->index(0, sl).data().toDouble();
        EXPECT_EQ(firstSl, marker > 0 ? 1.0 : 10.0);
    }
    // Only the clicked column carries a marker; BH keeps its plain two-line title.
    EXPECT_EQ(f.grid.sortMarker(0), 0);
    EXPECT_EQ(f.grid.gridModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("货品\n编号"));
}

TEST(DataGrid, EnterMovesToNextEditableColumnThenNewRow)
{
    GridFixture f;
    f.ds->last();
    // Starts on the last row at column 0, so the third Return runs past the end of the data.
    f.grid.setCurrentColumn(0);
    f.grid.setFocus();
    QTest::keyClick(&f.grid, Qt::Key_Return);
    EXPECT_EQ(f.grid.currentColumn(), 2); // MC is read-only and skipped
    QTest::keyClick(&f.grid, Qt::Key_Return);
    EXPECT_EQ(f.grid.currentColumn(), 3);
    QTest::keyClick(&f.grid, Qt::Key_Return); // past the last column of the last row: a new row
    EXPECT_EQ(f.ds->state(), ClientDataSet::State::Insert);
    EXPECT_EQ(f.ds->recordCount(), 6);
    EXPECT_EQ(f.grid.currentIndex().row(), 5);
    // The new row starts at the first column.
    EXPECT_EQ(f.grid.currentColumn(), 0);
    // Typing into the cell edits the new row; Enter commits and moves on.
    QTest::keyClick(&f.grid, 'N'); // the first key opens the cell editor
    // The editor opened by the first key takes focus, so it is found as the focus widget rather
    // than as the grid.
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, &f.grid);
    QTest::keyClick(editor, Qt::Key_6);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(f.ds->fieldByName(QStringLiteral("BH")).asString(), QStringLiteral("N6"));
    // Enter in the editor writes "N6" into BH and moves on to column 2, skipping read-only MC
    // again.
    EXPECT_EQ(f.grid.currentColumn(), 2);
}

TEST(DataGrid, EditButtonAndCellHooks)
{
    GridFixture f;
    GridColumn dj = f.grid.columnAt(3);
    dj.editButton = zq::widgets::EditButtonStyle::Ellipsis;
    // dj is a local copy, so the Ellipsis style reaches the grid only through updateColumn.
    f.grid.updateColumn(3, dj);
    QSignalSpy clicked(&f.grid, &DataGrid::editButtonClicked);
    f.ds->first();
    const QRect cell = f.grid.visualRect(f.grid.gridModel()->index(0, 3));
    // Clicks 4 px inside the right edge of row 0's DJ cell, where the button sits; the signal
    // carries the column, 3.
    QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 3);
    // Not on other rows' cells.
    const QRect other = f.grid.visualRect(f.grid.gridModel()->index(1, 3));
    f.ds->first();
    QTest::mousePress(f.grid.viewport(), Qt::LeftButton, {}, QPoint(other.right() - 4, other.center().y()));
    // A press on the same spot of row 1 while row 0 is current emits nothing, so the button acts
    // only on the current row.
    EXPECT_EQ(clicked.count(), 1);

    // The hook runs per cell and paints SL red on row 1 only, read back through the model's
    // ForegroundRole; where it sets no colour the role has no value, as row 0 shows.
    f.grid.setCellStyleHook([](const zq::widgets::CellContext &c, zq::widgets::CellStyle &s) {
        if (c.field && c.field->fieldName() == QLatin1String("SL") && c.row == 1)
            s.foreground = Qt::red;
    });
    EXPECT_EQ(f.grid.gridModel()->index(1, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(f.grid.gridModel()->index(0, 2).data(Qt::ForegroundRole).isValid());
}

TEST(DataGrid, RowSelectAndReadOnlyRefuseEditing)
{
    GridFixture f;
    f.grid.setRowSelect(true);
    // Row selection turns off every edit trigger; it is switched back off so the next checks test
    // read-only alone.
    EXPECT_EQ(f.grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    f.grid.setRowSelect(false);
    f.grid.setReadOnly(true);
    EXPECT_FALSE(f.grid.gridModel()->flags(f.grid.gridModel()->index(0, 0)).testFlag(Qt::ItemIsEditable));
    f.grid.setFocus();
    QTest::keyClick(&f.grid, Qt::Key_Return);
    // With the grid read-only, Return neither edits nor appends, so the dataset stays in Browse.
    EXPECT_EQ(f.ds->state(), ClientDataSet::State::Browse);
    f.grid.setReadOnly(false);
    f.grid.setColumnVisible(2, false);
    EXPECT_TRUE(f.grid.isColumnHidden(2));
}
