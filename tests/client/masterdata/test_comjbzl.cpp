// The list base: layout by caption, statistics, footers, status tabs, SQL-text export, delete
// and picker mode, over the real server and real widgets offscreen.

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/global.h"
#include "client/data/systemfunctionright.h"
#include "client/masterdata/comjbzlview.h"
#include "client/masterdata/frmarea.h"
#include "client/masterdata/frmcomjbzl.h"
#include "client/masterdata/frmfindpublic.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridexport.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/stdbtree.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMultiHash>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using zq::dataset::ClientDataSet;
using zq::masterdata::ComJbzlView;
using zq::masterdata::TfrmComJbzl;
using zq::widgets::GridColumn;
using zq::widgets::ScriptedMessages;

namespace
{

// Builds a grid column from a Latin-1 field name and a UTF-8 title, so the Chinese titles in the
// cases reach the grid intact; the width is 80 unless a case gives one.
GridColumn column(const char *field, const char *title, int width = 80)
{
    GridColumn c;
    c.fieldName = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    return c;
}

// A list over the areas of the account set.
class AreaList : public TfrmComJbzl
{
public:
    // The caption is the only thing that varies between AreaList cases: "地区资料" and "选择地区" lay out
    // as master lists, and "地区登记表" lays out as a register.
    explicit AreaList(const QString &caption = QStringLiteral("地区资料")) { Caption = caption; }
    // Table name, dataset name and columns are set before the base FormCreate runs, because the
    // base uses them there; the Bare list, which sets neither, gets two messages instead.
    void FormCreate() override
    {
        FTableName = QStringLiteral("DQ");
        DataSetName = QStringLiteral("Dq");
        Columns = {column("ID", "编号"), column("MC", "地区名称", 160)};
        TfrmComJbzl::FormCreate();
    }
    // Records the status filter in force each time the list opens, before the base opens it, so
    // the status-tab case can compare the whole sequence of openings, including the first one at
    // show.
    void OpenDataSet() override
    {
        openedWith << FStatusFilter;
        TfrmComJbzl::OpenDataSet();
    }
    // One entry per OpenDataSet call, in call order; an empty string stands for an opening with no
    // status filter.
    QStringList openedWith;
};

// A list over a local dataset with known numbers (statistics and footers need no server).
class AmountList : public TfrmComJbzl
{
public:
    // Points the part at a dataset it owns instead of one from the session, so statistics and
    // footers run on three known rows. JE carries the display format "#,0.00", which is why its
    // sum reads "1,234.50"; DJ is defined but never filled, so it stays null in every row.
    AmountList(const QString &caption, QList<GridColumn> columns)
    {
        Caption = caption;
        FTableName = QStringLiteral("TEST");
        m_columns = std::move(columns);
        m_dataSet = &m_local;
        m_local.addField(QStringLiteral("MC"), zq::FieldType::Text, 20);
        m_local.addField(QStringLiteral("SL"), zq::FieldType::Integer);
        m_local.addField(QStringLiteral("JE"), zq::FieldType::Float)
            .setDisplayFormat(QStringLiteral("#,0.00"));
        m_local.addField(QStringLiteral("DJ"), zq::FieldType::Float);
    }
    void FormCreate() override
    {
        Columns = m_columns;
        TfrmComJbzl::FormCreate();
    }
    // The base opens first and the rows are appended afterwards, with change logging off so they
    // are not pending changes. Sums traced: SL is 1 + 2 + 3 = 6 and JE is 1000.25 + 200.25 + 34 =
    // 1234.50. SetButton runs again once the rows are in and the cursor is on the first one.
    void OpenDataSet() override
    {
        TfrmComJbzl::OpenDataSet();
        m_local.setLogChanges(false);
        const struct {
            const char *mc;
            int sl;
            double je;
        } rows[] = {{"甲", 1, 1000.25}, {"乙", 2, 200.25}, {"丙", 3, 34}};
        for (const auto &r : rows)
            m_local.appendRecord({{"MC", QString::fromUtf8(r.mc)}, {"SL", r.sl}, {"JE", r.je}});
        m_local.first();
        SetButton();
    }

private:
    // Handed to the base through m_dataSet, so it has to live as long as the part; being a member
    // of the part ensures that.
    ClientDataSet m_local;
    // Held until FormCreate, because that is where Columns is assigned, the same step in which
    // AreaList assigns its own.
    QList<GridColumn> m_columns;
};

// Every case runs logged in as SYS; m_data is the session data whose datasets the checks inspect,
// for example whether "Dq" is closed again after the view closes.
class ComJbzlTest : public ServerSessionTest
{
protected:
    void SetUp() override
    {
        ServerSessionTest::SetUp();
        m_data = login(QStringLiteral("SYS"));
    }
    // m_data is released before the base tear-down, reversing the order of SetUp.
    void TearDown() override
    {
        m_data.reset();
        ServerSessionTest::TearDown();
    }
    // A deleted row yields an empty string, which the delete case relies on to see that area 901
    // is gone from the server.
    QString areaName(qint64 id)
    {
        return zq::session::QueryValue(QStringLiteral("select MC from DQ where ID = ?"), {id}).toString();
    }
    std::unique_ptr<zq::session::TData> m_data;
};

// Looks a child widget up by object name; when it is missing, the failed expectation carries that
// name.
QWidget *button(QWidget &view, const char *name)
{
    auto *w = view.findChild<QWidget *>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

} // namespace

TEST_F(ComJbzlTest, TheCaptionDecidesTheLayoutOfMasterListsAndRegisters)
{
    struct Case {
        const char *caption;
        bool master;
    };
    // Two captions that lay out as master lists and one that lays out as a register. Each check
    // compares against c.master, so the layouts are opposites: delete and SQL-text export appear
    // only in master lists, TabStatus and Panel1 only in registers, and the modify button reads
    // "编辑" or "打开".
    for (const Case &c : {Case{"地区资料", true}, Case{"选择地区", true}, Case{"地区登记表", false}}) {
        SCOPED_TRACE(c.caption);
        ScriptedMessages messages;
        ComJbzlView view(std::make_unique<AreaList>(QString::fromUtf8(c.caption)));
        view.show();
        EXPECT_EQ(view.action(QStringLiteral("aDel"))->isVisible(), c.master);
        EXPECT_EQ(static_cast<QToolButton *>(button(view, "btnModify"))->text(),
                  c.master ? QStringLiteral("编辑") : QStringLiteral("打开"));
        EXPECT_EQ(button(view, "TabStatus")->isVisibleTo(&view), !c.master);
        EXPECT_EQ(button(view, "Panel1")->isVisibleTo(&view), !c.master);
        EXPECT_EQ(view.findChild<QAction *>(QStringLiteral("pmnText"))->isVisible(), c.master);
        EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QString::fromUtf8(c.caption));
        EXPECT_FALSE(view.action(QStringLiteral("aSelectExit"))->isVisible());
        EXPECT_TRUE(messages->shown().isEmpty());
        // Showing the view has already opened the area dataset, so the grid holds the server's
        // rows before any command runs.
        EXPECT_GT(view.grid()->model()->rowCount(), 0);
        EXPECT_TRUE(view.action(QStringLiteral("aSearch"))->isEnabled());
        EXPECT_TRUE(view.action(QStringLiteral("aAll"))->isEnabled());
        EXPECT_TRUE(view.findChild<QAction *>(QStringLiteral("pmnExcel"))->isEnabled());
        EXPECT_FALSE(view.tree()->isVisibleTo(&view));
        // Rejecting the view is what closes the dataset; the next case opens it again from
        // scratch.
        view.reject();
        EXPECT_FALSE(m_data->ds(QStringLiteral("Dq")).isActive()); // closing gives the dataset back closed
    }
}

TEST_F(ComJbzlTest, AMasterListWithoutTableOrDataSetSaysSoAndStillOpens)
{
    // Sets only a caption, with no table name and no dataset, to see what the base does when both
    // are missing.
    class Bare : public TfrmComJbzl
    {
    public:
        Bare() { Caption = QStringLiteral("测试资料"); }
    };
    ScriptedMessages messages;
    ComJbzlView view(std::make_unique<Bare>());
    view.show();
    // Both messages come while showing, in this order: first the export warning about the missing
    // table, then the error about the missing dataset. Neither stops the view from becoming
    // visible.
    ASSERT_EQ(messages->shown().size(), 2);
    EXPECT_EQ(messages->shown().at(0).text, QStringLiteral("没有指定数据表的名称,数据不能导出为文本文件！"));
    EXPECT_EQ(messages->shown().at(1).text, QStringLiteral("没有设置数据集！"));
    EXPECT_EQ(messages->shown().at(1).title, QStringLiteral("出错提示"));
    EXPECT_EQ(messages->shown().at(1).kind, zq::widgets::MessageKind::Error);
    EXPECT_TRUE(view.isVisible());
}

TEST_F(ComJbzlTest, StatisticsCountTheRowsAndSumTheShownNumericColumns)
{
    // A numeric column hidden in the grid, to show that statistics sum only the columns that are
    // shown.
    GridColumn hiddenPrice = column("DJ", "单价");
    hiddenPrice.visible = false;
    struct Case {
        QList<GridColumn> columns;
        QString text;
    };
    // Traced against the three rows: names alone give just the count; adding 数量 and 金额 gives the
    // sums 6 and 1,234.50, the "|" in the 金额 title is not shown, and the hidden 单价 is left out; a
    // shown 单价 whose values are all null reports 0. Lines are separated by an empty line with CRLF
    // endings.
    const Case cases[] = {
        {{column("MC", "名称")}, QStringLiteral("总记录数 : 3")},
        {{column("MC", "名称"), column("SL", "数量"), column("JE", "金|额"), hiddenPrice},
         QStringLiteral("总记录数 : 3\r\n\r\n数量 : 6\r\n\r\n金额 : 1,234.50")},
        // A null sum shows as 0.
        {{column("MC", "名称"), column("DJ", "单价")}, QStringLiteral("总记录数 : 3\r\n\r\n单价 : 0")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ComJbzlView view(std::make_unique<AmountList>(QStringLiteral("测试资料"), c.columns));
        // Made visible on the part before the view is built and shown, so the view's aTotal action
        // can be triggered.
        view.part().action(QStringLiteral("aTotal")).visible = true;
        ScriptedMessages messages;
        view.show();
        // The cursor is moved off the first row, so the check after the statistics shows that
        // counting returns the cursor to where it was.
        view.part().dataSet()->setRecNo(2);
        view.action(QStringLiteral("aTotal"))->trigger();
        ASSERT_EQ(messages->shown().size(), 1);
        EXPECT_EQ(messages->last().text, c.text);
        EXPECT_EQ(messages->last().title, QStringLiteral("资料统计"));
        EXPECT_EQ(view.part().dataSet()->recNo(), 2); // back where it was
    }
}

TEST_F(ComJbzlTest, RegistersTotalTheirAmountsInTheFooter)
{
    // A caption containing "资料" lays out as a master list with no footer; the other lays out as a
    // register whose footer labels column 0 "合计" and totals JE in its display format.
    for (const QString &caption : {QStringLiteral("测试登记表"), QStringLiteral("测试资料")}) {
        ComJbzlView view(std::make_unique<AmountList>(
            caption, QList<GridColumn>{column("MC", "名称"), column("JE", "金额")}));
        view.show();
        const bool register_ = !caption.contains(QStringLiteral("资料"));
        EXPECT_EQ(view.grid()->isFooterVisible(), register_);
        if (register_) {
            EXPECT_EQ(view.grid()->footerText(0), QStringLiteral("合计"));
            EXPECT_EQ(view.grid()->footerText(1), QStringLiteral("1,234.50"));
        }
    }
}

TEST_F(ComJbzlTest, StatusTabsSetTheFilterAndReopen)
{
    // The status filters are built from the company's audit level count, so the company settings
    // are loaded before the list opens.
    zq::session::TGlobal global; // the company's audit level count
    global.rights().LoadCompanySettings();
    ComJbzlView view(std::make_unique<AreaList>(QStringLiteral("地区登记表")));
    view.show();
    auto &list = static_cast<AreaList &>(view.part());
    const QString n = QString::number(zq::session::SystemRights().fAuditNum);
    auto *tabs = view.findChild<QTabBar *>(QStringLiteral("TabStatus"));
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("草稿"));
    // The first opening, at show, had no filter. Tab 1 ("草稿") opens with uFlag different from the
    // count, tab 2 with uFlag equal to it, and going back to tab 0 opens with no filter again:
    // four openings in all.
    tabs->setCurrentIndex(1);
    tabs->setCurrentIndex(2);
    tabs->setCurrentIndex(0);
    EXPECT_EQ(list.openedWith, (QStringList{QString(), QStringLiteral(" and uFlag <>") + n,
                                            QStringLiteral(" and uFlag=") + n, QString()}));
}

TEST_F(ComJbzlTest, DeleteAsksAndRemovesTheRowOnTheServer)
{
    // A row of its own, so the deletion touches none of the demo areas.
    adminSql(QStringLiteral("insert into DQ (ID, MC) values (901, '待删地区')"));
    ComJbzlView view(std::make_unique<AreaList>());
    view.show();
    ClientDataSet &ds = *view.part().dataSet();
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), 901));
    {
        // Answering No leaves the row on the server; the question's default button is No, so
        // pressing Enter on it does not delete.
        ScriptedMessages messages({QMessageBox::No});
        view.action(QStringLiteral("aDel"))->trigger();
        ASSERT_EQ(messages->shown().size(), 1);
        EXPECT_EQ(messages->last().text, QStringLiteral("确定要删除此项资料吗?"));
        EXPECT_EQ(messages->last().title, QStringLiteral("资料删除"));
        EXPECT_EQ(messages->last().defaultButton, QMessageBox::No);
        EXPECT_EQ(areaName(901), QStringLiteral("待删地区"));
    }
    {
        // Yes deletes the row on the server and drops it from the client dataset, leaving no
        // change waiting to be applied.
        ScriptedMessages messages({QMessageBox::Yes});
        view.action(QStringLiteral("aDel"))->trigger();
        EXPECT_EQ(areaName(901), QString());
        EXPECT_FALSE(ds.locate(QStringLiteral("ID"), 901));
        EXPECT_EQ(ds.changeCount(), 0);
    }
}

TEST_F(ComJbzlTest, DeleteOnAnEmptyListSaysChooseARow)
{
    ComJbzlView view(
        std::make_unique<AmountList>(QStringLiteral("测试资料"), QList<GridColumn>{column("MC", "名称")}));
    view.show();
    // emptyDataSet leaves the dataset open with no rows; aDelExecute is then called directly
    // rather than through the action, and it reports the empty selection instead of asking.
    view.part().dataSet()->emptyDataSet();
    ScriptedMessages messages;
    view.part().aDelExecute();
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_EQ(messages->last().text, QStringLiteral("请选择左边网格内一条记录！"));
    EXPECT_EQ(messages->last().title, QStringLiteral("资料删除"));
}

TEST_F(ComJbzlTest, SqlTextExportWritesTheWholeTableWithQuotesDoubled)
{
    // Padded with spaces and containing a single quote, so one written line shows both the
    // trimming and the doubling of quotes.
    adminSql(QStringLiteral("insert into DQ (ID, MC) values (902, ' O''Brien ')"));
    ComJbzlView view(std::make_unique<AreaList>());
    view.show();
    const QString file = m_dir.filePath(QStringLiteral("areas"));
    QString suggested;
    // Replaces the file chooser, so no dialog opens; it records the suggested name, which is the
    // caption, and returns a path without an extension, to which the export adds ".txt".
    view.part().chooseTextFile = [&](QWidget *, const QString &name) {
        suggested = name;
        return file;
    };
    ScriptedMessages messages;
    view.findChild<QAction *>(QStringLiteral("pmnText"))->trigger();
    EXPECT_TRUE(messages->shown().isEmpty());
    EXPECT_EQ(suggested, QStringLiteral("地区资料"));
    QFile written(file + QStringLiteral(".txt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Lines are CRLF-separated: one "delete from DQ" line, then one insert line per row on the
    // server, so there are as many lines as rows plus one. In the expected line the value is
    // trimmed to O'Brien with its quote doubled, and a space follows the closing bracket.
    const QStringList lines =
        QString::fromUtf8(written.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.first(), QStringLiteral("delete from DQ"));
    const int rows = zq::session::QueryValue(QStringLiteral("select count(*) from DQ")).toInt();
    EXPECT_EQ(lines.size(), rows + 1);
    EXPECT_TRUE(lines.contains(QStringLiteral("insert into DQ(ID,MC) Values(902,'O''Brien') ")));
}

TEST_F(ComJbzlTest, SqlTextExportIsRefusedOutsideMasterListsAndForEmptyLists)
{
    struct Case {
        const char *caption;
        bool empty;
        bool noTable;
        const char *message;
    };
    // One refusal per case: a register caption, a master list whose table name is cleared before
    // show, and a master list whose filter hides every row. In none of them is the file chooser
    // reached.
    const Case cases[] = {{"地区登记表", false, false, "只有基础资料才能导出为文本文件！"},
                          {"地区资料", false, true, "没有指定数据表的名称,数据不能导出为文本文件！"},
                          {"地区资料", true, false, "没有数据,不能导出！"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // Collects the messages shown while the list opens, such as the missing-table warning, so
        // the inner scripted messages see only the message from the export.
        ScriptedMessages shown; // the missing table is also said when the list opens
        ComJbzlView view(std::make_unique<AreaList>(QString::fromUtf8(c.caption)));
        if (c.noTable)
            view.part().FTableName.clear();
        view.show();
        if (c.empty) {
            view.part().dataSet()->setFilter([](const zq::dataset::Record &) { return false; });
            view.part().dataSet()->setFiltered(true);
        }
        bool asked = false;
        view.part().chooseTextFile = [&](QWidget *, const QString &) {
            asked = true;
            return QString();
        };
        ScriptedMessages messages;
        view.part().pmnTextClick();
        ASSERT_EQ(messages->shown().size(), 1);
        EXPECT_EQ(messages->last().text, QString::fromUtf8(c.message));
        EXPECT_FALSE(asked);
        // The filter is lifted again before the view is destroyed.
        view.part().dataSet()->setFiltered(false);
    }
}

TEST_F(ComJbzlTest, APickerChosenByDoubleClickReturnsTheRowUnderTheCursor)
{
    ComJbzlView view(std::make_unique<AreaList>(QStringLiteral("选择地区")));
    // Select mode is set before show, because it changes which actions and captions the view lays
    // out.
    view.part().SetSelectMode(true);
    view.show();
    EXPECT_TRUE(view.action(QStringLiteral("aSelectExit"))->isVisible());
    EXPECT_EQ(static_cast<QToolButton *>(button(view, "btnSelectExit"))->text(), QStringLiteral("选中退出"));
    EXPECT_EQ(static_cast<QToolButton *>(button(view, "btnExit"))->text(), QStringLiteral("取消退出"));

    ClientDataSet &ds = *view.part().dataSet();
    ASSERT_GE(ds.recordCount(), 2);
    // The values of grid row 1 are read first, so the choice can be compared with the row under
    // the cursor rather than with whichever row was current.
    const QString id = ds.displayTextAt(1, ds.fieldByName(QStringLiteral("ID")).index());
    const QString name = ds.displayTextAt(1, ds.fieldByName(QStringLiteral("MC")).index());
    QWidget *viewport = view.grid()->viewport();
    const QRect cell = view.grid()->visualRect(view.grid()->model()->index(1, 1));
    // The single click makes row 1 current, and the double click then chooses it: the view closes
    // accepted, holding that row's ID and name.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(view.part().FSelected);
    EXPECT_EQ(view.part().FSelectedId, id);
    EXPECT_EQ(view.part().FSelectedName, name);
    EXPECT_EQ(view.result(), QDialog::Accepted);
    EXPECT_FALSE(view.isVisible());
}

TEST_F(ComJbzlTest, CancellingAPickerChoosesNothing)
{
    ComJbzlView view(std::make_unique<AreaList>(QStringLiteral("选择地区")));
    view.part().SetSelectMode(true);
    view.show();
    // The exit button, captioned "取消退出" in picker mode, leaves FSelected false and the ID empty,
    // and the dialog ends rejected.
    QTest::mouseClick(button(view, "btnExit"), Qt::LeftButton);
    EXPECT_FALSE(view.part().FSelected);
    EXPECT_TRUE(view.part().FSelectedId.isEmpty());
    EXPECT_EQ(view.result(), QDialog::Rejected);
    EXPECT_FALSE(view.isVisible());
}

TEST_F(ComJbzlTest, FindFilterAndExportWorkOnTheListGrid)
{
    ComJbzlView view(std::make_unique<AreaList>());
    view.show();
    bool found = false;
    // whenModal runs the handler when a modal dialog of that class appears; each handler rejects
    // its dialog so that the triggering action returns.
    whenModal<zq::masterdata::TfrmFindPublic>([&found](zq::masterdata::TfrmFindPublic *finder) {
        found = true;
        finder->reject();
    });
    view.action(QStringLiteral("aSearch"))->trigger();
    EXPECT_TRUE(found);

    bool filtered = false;
    whenModal<QDialog>([&filtered, &view](QDialog *filter) {
        // The list's own dialog is not counted as the filter dialog.
        filtered = filter != &view;
        filter->reject();
    });
    view.action(QStringLiteral("aAll"))->trigger();
    EXPECT_TRUE(filtered);

    const QString file = m_dir.filePath(QStringLiteral("areas.csv"));
    // The save-dialog hook picks the second export filter and the target file, so no dialog is
    // shown; it is cleared right after the export. The written file has one header line with the
    // column titles and one line per row.
    zq::widgets::setSaveDialogHook([&file](QFileDialog &dialog) {
        dialog.selectNameFilter(zq::widgets::exportFilters().at(1));
        dialog.selectFile(file);
        return true;
    });
    view.findChild<QAction *>(QStringLiteral("pmnExcel"))->trigger();
    zq::widgets::setSaveDialogHook({});
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("地区名称")));
    EXPECT_EQ(text.count(QLatin1Char('\n')), view.part().dataSet()->recordCount() + 1);
}

TEST_F(ComJbzlTest, TheCategoryTreeFiltersTheList)
{
    // A list with the item-category tree: selecting a node asks for the rows under it.
    class TreeList : public AreaList
    {
    public:
        TreeList() : AreaList(QStringLiteral("货品登记表")) {}
        // Turns the tree on and gives it the session's ItemType dataset, opened here, as its
        // source.
        void SetTreeParam() override
        {
            UseTree = true;
            FTreeDataSet = &zq::session::TData::instance()->ds(QStringLiteral("ItemType"));
            FTreeDataSet->open();
        }
        // Only records what the base asks for: the selected node's key, or "*" when all rows are
        // wanted.
        void FilterByTreeNode(bool all) override
        {
            asked << (all ? QStringLiteral("*") : tree()->selectedKey());
        }
        QStringList asked;
    };
    ComJbzlView view(std::make_unique<TreeList>());
    view.show();
    auto &list = static_cast<TreeList &>(view.part());
    ASSERT_TRUE(view.tree()->isVisibleTo(&view));
    EXPECT_EQ(view.tree()->width(), 177);
    ASSERT_GT(view.tree()->nodeCount(), 0);
    // Selecting the first child of the root asks for that child's key; selecting the root
    // afterwards asks for all rows.
    const QString key = zq::widgets::TstDBTree::keyOf(view.tree()->rootNode()->child(0));
    view.tree()->selectKey(key);
    view.tree()->selectRoot();
    EXPECT_EQ(list.asked, (QStringList{key, QStringLiteral("*")}));
    view.reject();
    // Closing the view also closes the tree's dataset, even though SetTreeParam opened it.
    EXPECT_FALSE(m_data->ds(QStringLiteral("ItemType")).isActive());
}

TEST_F(ComJbzlTest, KeysOnTheGridAndPrintPreview)
{
    ComJbzlView view(std::make_unique<AreaList>());
    view.show();
    {
        // Delete on the grid asks to delete the row.
        ScriptedMessages messages({QMessageBox::No});
        // Delete on the focused grid asks the same question as the delete action.
        QTest::keyClick(view.grid(), Qt::Key_Delete);
        ASSERT_EQ(messages->shown().size(), 1);
        EXPECT_EQ(messages->last().text, QStringLiteral("确定要删除此项资料吗?"));
    }
    // Ctrl+F on the grid opens the finder.
    bool found = false;
    whenModal<zq::masterdata::TfrmFindPublic>([&found](zq::masterdata::TfrmFindPublic *finder) {
        found = true;
        finder->reject();
    });
    QTest::keyClick(view.grid(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(found);
    // Print shows the grid in the print preview.
    QString previewTitle;
    whenModal<QDialog>([&previewTitle, &view](QDialog *preview) {
        if (preview != &view)
            previewTitle = preview->metaObject()->className();
        preview->reject();
    });
    view.action(QStringLiteral("aPrint"))->trigger();
    EXPECT_EQ(previewTitle, QStringLiteral("QPrintPreviewDialog"));
}

TEST_F(ComJbzlTest, TheToolbarReadsInOrderAndEveryShortcutRunsItsCommand)
{
    // The real area list with its edit dialog; statistics and refresh shown for the keys.
    auto part = std::make_unique<zq::masterdata::TfrmArea>();
    // The real area list with its edit dialog is used here instead of AreaList; statistics and
    // refresh are made visible on the part, so their keys, F6 and F5, have commands to run.
    part->action(QStringLiteral("aTotal")).visible = true;
    part->action(QStringLiteral("aRefresh")).visible = true;
    ComJbzlView view(std::move(part));
    view.show();
    view.activateWindow();
    // The view has to be the active window, because window shortcuts only fire in the active
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));

    // The toolbar, left to right, with captions under the pictures.
    QStringList captions;
    // Only visible buttons with a caption are listed, in the order findChildren returns them,
    // which the expectation takes as left to right.
    for (QToolButton *b :
         view.findChild<QWidget *>(QStringLiteral("ToolBar1"))->findChildren<QToolButton *>())
        if (b->isVisibleTo(&view) && !b->text().isEmpty())
            captions << b->objectName() + QLatin1Char('=') + b->text();
    EXPECT_EQ(captions,
              (QStringList{"btnModify=编辑", "btnNew=增加", "btnDel=删除", "btnSearch=查找", "btnAll=过滤",
                           "btnPrint=打印", "btnTotal=统计", "btnExcel=导出", "btnExit=退出"}));
    for (QToolButton *b : view.findChildren<QToolButton *>()) {
        if (b->isVisibleTo(&view) && b->objectName().startsWith(QLatin1String("btn"))) {
            EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << b->objectName().toStdString();
        }
    }

    // The pop-up menu of the grid and the export menu.
    auto menuOf = [&view](const char *name) {
        // Lists a menu's entries by their text, with "-" for each separator.
        QStringList entries;
        for (const QAction *a : view.findChild<QMenu *>(QLatin1String(name))->actions())
            entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return entries;
    };
    EXPECT_EQ(menuOf("PopupMenu1"),
              (QStringList{"增加(&A)", "打开(&M)", "删除(&D)", "统计(&T)", "刷新(&R)", "-", "查找", "过滤"}));
    EXPECT_EQ(menuOf("PopOut"), (QStringList{"导出为Excel", "导出为SQL文本"}));

    ClientDataSet &ds = *view.part().dataSet();
    ASSERT_GE(ds.recordCount(), 2);
    // Row 2 is made current and its name kept, so once the edit dialog opened by Enter is
    // cancelled, the same row can be checked as unchanged.
    ds.setRecNo(2);
    const QString current = ds.fieldByName(QStringLiteral("MC")).asString();
    view.grid()->setFocus();

    // What a key opened: the class of the modal window, its caption; closed at once.
    auto press = [&view](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Presses one key on the grid and returns "class/caption" of the modal dialog it opened,
        // or an empty string if none opened. Each dialog is rejected at once; afterwards the view
        // is activated again and the grid refocused, because the next key needs both.
        QString opened;
        whenModal<QDialog>([&opened, &view](QDialog *d) {
            if (d == &view)
                return;
            opened = QString::fromLatin1(d->metaObject()->className()) + QLatin1Char('/') + d->windowTitle();
            d->reject();
        });
        QTest::keyClick(view.grid(), Qt::Key(key), mods);
        QApplication::processEvents();
        // The list is the active window again, as the desktop makes it after a dialog.
        view.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
        view.grid()->setFocus();
        return opened;
    };
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QString opened; // start of "class/caption"
    };
    // Enter edits and Insert adds, both in the area edit dialog with its own caption for each; F3
    // and Ctrl+F open the finder, Ctrl+A the filter, and Ctrl+P the print preview. Only the start
    // of the result is compared.
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, QStringLiteral("zq::masterdata::ComEditView/地区基础资料修改")},
        {Qt::Key_Insert, Qt::NoModifier, QStringLiteral("zq::masterdata::ComEditView/地区基础资料增加")},
        {Qt::Key_F3, Qt::NoModifier, QStringLiteral("zq::masterdata::TfrmFindPublic/")},
        {Qt::Key_F, Qt::ControlModifier, QStringLiteral("zq::masterdata::TfrmFindPublic/")},
        {Qt::Key_A, Qt::ControlModifier, QStringLiteral("zq::masterdata::TKingFilter/")},
        {Qt::Key_P, Qt::ControlModifier, QStringLiteral("QPrintPreviewDialog/")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.opened.toStdString());
        ScriptedMessages messages;
        const QString opened = press(c.key, c.mods);
        EXPECT_TRUE(opened.startsWith(c.opened)) << opened.toStdString();
        EXPECT_TRUE(messages->shown().isEmpty())
            << messages->shownTexts().join(QLatin1Char('|')).toStdString();
        // Cancelling each dialog leaves no pending change and takes the dataset out of edit state.
        EXPECT_EQ(ds.changeCount(), 0);
        EXPECT_FALSE(ds.isEditing());
    }
    // The dialog opened by Enter edited the current row, and cancelling left it there.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("MC")).asString(), current);
    {
        ScriptedMessages messages({QMessageBox::No});
        // Ctrl+Delete asks the same delete question, and No leaves the row in place.
        QTest::keyClick(view.grid(), Qt::Key_Delete, Qt::ControlModifier);
        ASSERT_EQ(messages->shown().size(), 1);
        EXPECT_EQ(messages->last().text, QStringLiteral("确定要删除此项资料吗?"));
    }
    {
        ScriptedMessages messages;
        QTest::keyClick(view.grid(), Qt::Key_F6);
        ASSERT_EQ(messages->shown().size(), 1);
        EXPECT_EQ(messages->last().title, QStringLiteral("资料统计"));
        // The expected text is the count line alone, with no sum lines.
        EXPECT_EQ(messages->last().text, QStringLiteral("总记录数 : ") + QString::number(ds.recordCount()));
    }
    // F5 fetches rows another user added meanwhile.
    const int before = ds.recordCount();
    // A row added on the server behind the view's back appears after F5, so the count is one more
    // than before.
    adminSql(QStringLiteral("insert into DQ (ID, MC) values (903, '刷新地区')"));
    QTest::keyClick(view.grid(), Qt::Key_F5);
    EXPECT_EQ(ds.recordCount(), before + 1);
    // Esc closes the list and gives the dataset back closed.
    QTest::keyClick(view.grid(), Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.result(), QDialog::Rejected);
    // After Esc the view is hidden and rejected, and the area dataset is closed.
    EXPECT_FALSE(ds.isActive());
}

TEST_F(ComJbzlTest, ATreeFromTheSettingsOpensItsOwnRowsAndGivesTheSelectedKeys)
{
    // A register whose tree is named through TreeProvider after the base FormCreate, instead of
    // being set up by SetTreeParam as in the other tree case.
    class TreeList : public AreaList
    {
    public:
        TreeList() : AreaList(QStringLiteral("货品登记表")) {}
        void FormCreate() override
        {
            AreaList::FormCreate();
            TreeProvider = QStringLiteral("pItemType");
        }
    };
    // The categories under a category, from the table itself.
    QMultiHash<QString, QString> childrenOf;
    // Reads the whole category table into a parent-to-children map, together with its row count,
    // to build the expected tree.
    ClientDataSet &q = zq::session::AcquireTempDataSet();
    q.setCommandText(QStringLiteral("select ItemType, ParentCode from Pub_ItemType"));
    q.open();
    for (int row = 0; row < q.recordCount(); ++row)
        childrenOf.insert(q.valueAt(row, 1).toString(), q.valueAt(row, 0).toString());
    const int categories = q.recordCount();
    q.close();
    // Keys of a category down a number of levels. 0 gives the key alone and 1 adds its children; a
    // negative count never reaches 0 as it is decremented, so it follows every level. For example
    // under("1", 1) holds 1 and its direct children, such as 12, while under("1", -1) also adds
    // the children of 12.
    std::function<QSet<QString>(const QString &, int)> under = [&](const QString &key, int levels) {
        QSet<QString> keys{key};
        if (levels != 0)
            for (const QString &child : childrenOf.values(key))
                keys.unite(under(child, levels - 1));
        return keys;
    };
    // Splits a comma-separated key list into a set, so the order of keys does not matter in the
    // comparisons.
    auto asSet = [](const QString &joined) {
        const QStringList keys = joined.split(QLatin1Char(','), Qt::SkipEmptyParts);
        return QSet<QString>(keys.cbegin(), keys.cend());
    };

    ComJbzlView view(std::make_unique<TreeList>());
    view.show();
    TfrmComJbzl &list = view.part();
    ASSERT_TRUE(view.tree()->isVisibleTo(&view));
    // The tree holds as many nodes as the table has categories, under a root captioned 全部.
    EXPECT_EQ(view.tree()->nodeCount(), categories);
    EXPECT_EQ(view.tree()->rootNode()->text(0), QStringLiteral("全部"));
    view.tree()->selectRoot();
    // With the root selected, selectedTreeKeys returns an empty string.
    EXPECT_EQ(list.selectedTreeKeys(), QString());
    // A category with grandchildren: "原材料" (1) holds "电机及电子元件" (12) with its own.
    ASSERT_TRUE(view.tree()->selectKey(QStringLiteral("1")));
    // Makes sure category 1 really has a deeper level, so that depth 1 and unlimited depth give
    // different sets and the next checks can tell them apart.
    ASSERT_GT(under(QStringLiteral("1"), -1).size(), under(QStringLiteral("1"), 1).size());
    // The argument is the depth: 0 gives "1" alone, 1 adds its children, and with no argument
    // every level is followed.
    EXPECT_EQ(list.selectedTreeKeys(0), QStringLiteral("1"));
    EXPECT_EQ(asSet(list.selectedTreeKeys(1)), under(QStringLiteral("1"), 1));
    EXPECT_EQ(asSet(list.selectedTreeKeys()), under(QStringLiteral("1"), -1));
    view.reject();
    ASSERT_NE(list.FTreeDataSet, nullptr);
    // The tree dataset that the base opened from the provider is closed along with the view.
    EXPECT_FALSE(list.FTreeDataSet->isActive());
}

TEST_F(ComJbzlTest, Screenshots)
{
    // Holds the look used for screenshots while it is in scope.
    ScreenshotLook look;
    {
        // A plain master list.
        ComJbzlView view(std::make_unique<zq::masterdata::TfrmArea>());
        view.resize(720, 480);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        // A short wait lets pending paints finish before the grab.
        QTest::qWait(50);
        EXPECT_TRUE(view.grab().save(screenshotPath(QStringLiteral("area-list.png"))));
    }
    {
        // A register: picture band, status tabs and the "合计" footer.
        ComJbzlView view(std::make_unique<AmountList>(
            QStringLiteral("测试登记表"),
            QList<GridColumn>{column("MC", "名称", 160), column("SL", "数量"), column("JE", "金额", 100)}));
        view.resize(720, 360);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        QTest::qWait(50);
        EXPECT_TRUE(view.grab().save(screenshotPath(QStringLiteral("register-list.png"))));
    }
}
