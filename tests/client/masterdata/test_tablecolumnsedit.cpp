// The grid column layout editor: the first opening stores the grid as it stands, "确定" keeps the
// edited widths and visibility, the grid's owner applies them, "恢复" removes them.

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/masterdata/comeditview.h"
#include "client/masterdata/frmtablecolumnsedit.h"
#include "client/masterdata/tablecolumnlayout.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messageservice.h"

#include <QPushButton>
#include <QTest>

using zq::dataset::ClientDataSet;
using zq::masterdata::ComEditView;
using zq::masterdata::TfrmTableColumnsEdit;
using zq::widgets::DataGrid;
using zq::widgets::GridColumn;
using zq::widgets::ScriptedMessages;

namespace
{

class TableColumnsEditTest : public ServerSessionTest
{
protected:
    void SetUp() override
    {
        // The base fixture's setup runs first, so that login can use the session it prepares;
        // TearDown undoes the two steps in reverse order.
        ServerSessionTest::SetUp();
        m_data = login(QStringLiteral("SYS"));
        m_lines.addField(QStringLiteral("HPID"), zq::FieldType::Integer);
        m_lines.addField(QStringLiteral("SL"), zq::FieldType::Float);
        m_lines.addField(QStringLiteral("DJ"), zq::FieldType::Float);
        // The dataset is opened with its three fields but no records, so each grid built on it has
        // columns and no data rows.
        m_lines.open();
    }
    void TearDown() override
    {
        // The login data is released before the base teardown ends the session it came from.
        m_data.reset();
        ServerSessionTest::TearDown();
    }
    // A detail grid like a document's: three columns with their own widths.
    void makeGrid(DataGrid &grid)
    {
        QList<GridColumn> columns;
        const struct {
            const char *field, *title;
            int width;
        } defs[] = {{"HPID", "货品", 120}, {"SL", "数量", 70}, {"DJ", "单价", 80}};
        for (const auto &d : defs) {
            GridColumn c;
            c.fieldName = QLatin1String(d.field);
            c.title = QString::fromUtf8(d.title);
            c.width = d.width;
            columns << c;
        }
        // The dataset is bound before the columns are set, so each column's fieldName refers to a
        // field of m_lines.
        grid.setDataSet(&m_lines);
        grid.setColumns(columns);
    }
    int storedRows(const QString &table)
    {
        // The table key is bound as a parameter, so a quote inside it is matched as an ordinary
        // character.
        return zq::session::QueryValue(
                   QStringLiteral("select count(*) from TableColumns where TableName = ?"), {table})
            .toInt();
    }
    std::unique_ptr<zq::session::TData> m_data;
    ClientDataSet m_lines;
};

// A fatal ASSERT here returns only from this helper, so the calling test keeps running after a
// missing button is reported.
void click(QWidget &view, const char *name)
{
    auto *b = view.findChild<QPushButton *>(QLatin1String(name));
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

TEST_F(TableColumnsEditTest, TheStoredLayoutIsAppliedAndRestoreRemovesIt)
{
    const QString table = QStringLiteral("frmPur'In"); // a quote in the key is just a character
    DataGrid grid;
    makeGrid(grid);
    grid.show();
    {
        TfrmTableColumnsEdit part;
        part.FCaptionText = QStringLiteral("格式");
        part.FTableName = table;
        part.FGrid = &grid;
        ComEditView view(part);
        view.show();
        EXPECT_EQ(view.windowTitle(), QStringLiteral("格式"));
        // isVisibleTo(&view) checks whether the widget would show within the view, which does not
        // depend on how the window itself is shown.
        for (const char *hidden : {"btnPrior_New", "btnNext_New", "btnInsert_New"})
            EXPECT_FALSE(view.findChild<QPushButton *>(QLatin1String(hidden))->isVisibleTo(&view)) << hidden;
        EXPECT_FALSE(view.findChild<QWidget *>(QStringLiteral("RzDBEdit_ID"))->isVisibleTo(&view));
        ClientDataSet &ds = *part.FDataSet;
        // With nothing stored for this key yet, the editor builds one record per grid column,
        // which gives three records.
        ASSERT_EQ(ds.recordCount(), 3);
        // The editor's grid is bound to the same dataset, so an edit made in either one reaches
        // the other.
        EXPECT_EQ(part.layoutGrid()->dataSet(), &ds);
        // Narrow the quantity, hide the price.
        ASSERT_TRUE(ds.locate(QStringLiteral("ColumnName"), QStringLiteral("数量")));
        ds.edit();
        ds.fieldByName(QStringLiteral("Width")).setAsInteger(40);
        ds.post();
        ASSERT_TRUE(ds.locate(QStringLiteral("ColumnName"), QStringLiteral("单价")));
        ds.edit();
        ds.fieldByName(QStringLiteral("IsShow")).setAsBoolean(false);
        ds.post();
        // ScriptedMessages records each message box instead of blocking on a modal dialog, so it
        // must exist before the click.
        ScriptedMessages messages;
        click(view, "btnOk_New");
        ASSERT_EQ(messages->shown().size(), 1);
        EXPECT_EQ(messages->last().text, QStringLiteral("格式设置成功，请关闭单据重新打开！"));
        EXPECT_EQ(messages->last().title, QStringLiteral("格式设置成功"));
        // OK closes the editor after saving.
        EXPECT_FALSE(view.isVisible());
    }
    // All three columns are stored, including the hidden one.
    EXPECT_EQ(storedRows(table), 3);

    // Opened again, the editor shows the stored layout rather than the grid's; a width typed
    // into its grid is saved as well.
    {
        TfrmTableColumnsEdit part;
        part.FTableName = table;
        part.FGrid = &grid;
        ComEditView view(part);
        view.show();
        ClientDataSet &ds = *part.FDataSet;
        // Still three records: the stored layout is loaded, not appended to the grid's columns.
        ASSERT_EQ(ds.recordCount(), 3);
        ASSERT_TRUE(ds.locate(QStringLiteral("ColumnName"), QStringLiteral("数量")));
        EXPECT_EQ(ds.fieldByName(QStringLiteral("Width")).asInteger(), 40);
        ASSERT_TRUE(ds.locate(QStringLiteral("ColumnName"), QStringLiteral("货品")));
        DataGrid *layout = part.layoutGrid();
        // recNo is 1-based while model rows are 0-based; column 1 is the one saved as Width, as
        // the stored 150 shows.
        const QModelIndex width = layout->model()->index(ds.recNo() - 1, 1);
        ASSERT_TRUE(layout->model()->setData(width, 150, Qt::EditRole));
        ScriptedMessages messages;
        click(view, "btnOk_New");
        EXPECT_FALSE(view.isVisible());
    }
    // The second save replaces the earlier rows for this key, so the count stays at three.
    EXPECT_EQ(storedRows(table), 3);
    EXPECT_EQ(zq::session::QueryValue(
                  QStringLiteral("select Width from TableColumns where TableName = ? and ColumnName = ?"),
                  {table, QStringLiteral("货品")})
                  .toInt(),
              150);

    // The grid's owner applies the layout the next time the grid is shown.
    DataGrid again;
    makeGrid(again);
    EXPECT_EQ(zq::masterdata::applyTableColumns(again, table), 3);
    // Traced against makeGrid: quantity goes from 70 to 40, price is hidden, goods goes from 120
    // to 150.
    EXPECT_EQ(again.columnAt(1).width, 40);
    EXPECT_FALSE(again.columnAt(2).visible);
    EXPECT_TRUE(again.columnAt(0).visible);
    EXPECT_EQ(again.columnAt(0).width, 150);
    // Another grid's layout is not touched.
    DataGrid other;
    makeGrid(other);
    // "frmPur" is a prefix of the stored key but matches nothing, because the key is compared
    // whole.
    EXPECT_EQ(zq::masterdata::applyTableColumns(other, QStringLiteral("frmPur")), 0);

    // "恢复": No keeps the layout, Yes removes it and closes.
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        TfrmTableColumnsEdit part;
        part.FTableName = table;
        part.FGrid = &grid;
        ComEditView view(part);
        view.show();
        // The scripted answer is given to the confirmation box that "恢复" shows.
        ScriptedMessages messages({answer});
        click(view, "btnRestore");
        EXPECT_EQ(messages->shown().first().text, QStringLiteral("确定要恢复到默认的格式吗？"));
        if (answer == QMessageBox::No) {
            EXPECT_EQ(storedRows(table), 3);
            EXPECT_TRUE(view.isVisible());
            // On No the editor stays open, so it is closed here before the next pass.
            view.reject();
            continue;
        }
        // On Yes there are two messages: the confirmation, then the notice of success.
        ASSERT_EQ(messages->shown().size(), 2);
        EXPECT_EQ(messages->last().text, QStringLiteral("已恢复到默认格式，请关闭单据重新打开！"));
        EXPECT_EQ(messages->last().title, QStringLiteral("格式恢复成功"));
        EXPECT_FALSE(view.isVisible());
    }
    EXPECT_EQ(storedRows(table), 0);
    // The shared dataset is back on its whole table for the next user.
    EXPECT_TRUE(m_data->ds(QStringLiteral("TableColumns")).commandText().isEmpty());
}
