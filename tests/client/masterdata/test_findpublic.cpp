/*
 * Tests the public finder three ways. First, findRow over a dataset view, with options for column,
 * case and whole value. Second, the finder window, opened modally over a grid by findInGrid and
 * showGridFinder. Third, findRowFetching over a server dataset that holds only its first packet of
 * rows. Window tests register a whenModal callback before the call that opens the dialog. The
 * callback fills the controls through fill and presses buttons through click. The test then checks
 * the dataset's current row and the messages that ScriptedMessages recorded.
 */
#include "client/data/datahelpers.h"
#include "client/masterdata/frmfindpublic.h"
#include "client/masterdata/gridcolumns.h"
#include "client/support/sessionfixture.h"
#include "findfiltertestdata.h"
#include "platform/widgets/messageservice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using zq::dataset::ClientDataSet;
using zq::masterdata::TfrmFindPublic;
using zq::widgets::DataGrid;
using zq::widgets::ScriptedMessages;

namespace
{

// The text the finder shows when nothing matches; tests compare the last recorded message with it.
const QString kNotFound = QStringLiteral("数据没找到，请重新输入条件!");

QString currentId(const ClientDataSet &ds)
{
    // Rows are named by their ID read as text, so checks do not depend on row positions.
    return ds.fieldByName(QStringLiteral("ID")).asString();
}

void click(QWidget *w, const char *name)
{
    auto *button = w->findChild<QPushButton *>(QLatin1String(name));
    // A fatal assertion returns only from this helper, so a missing button skips the click but the
    // calling test goes on.
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

// Fills the finder as a user does.
void fill(QWidget *w, const QString &text, const QString &column, bool down = false, bool whole = false,
          bool matchCase = false)
{
    w->findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(text);
    w->findChild<QComboBox *>(QStringLiteral("edtCaption"))->setCurrentText(column);
    // Index 0 searches all data; index 1 searches down from the current row, as the downward tests
    // rely on.
    w->findChild<QComboBox *>(QStringLiteral("edtDirection"))->setCurrentIndex(down ? 1 : 0);
    w->findChild<QCheckBox *>(QStringLiteral("checkAll"))->setChecked(whole);
    w->findChild<QCheckBox *>(QStringLiteral("chkUpCase"))->setChecked(matchCase);
}

struct Fixture {
    // Members are destroyed in reverse order, so the grid goes before the dataset it points at.
    std::unique_ptr<ClientDataSet> ds = zq::test::findFilterDataSet();
    DataGrid grid;
    ScriptedMessages messages;
    Fixture()
    {
        grid.setDataSet(ds.get());
        zq::test::setFindFilterColumns(grid);
        // The hidden PIC column still appears in the finder's column list, as the window test
        // counts it last.
        grid.setColumnVisible(grid.findColumn(QStringLiteral("PIC")), false);
    }
    // Opens the finder over the grid and runs act in it; returns whether it was still open.
    bool find(const std::function<void(TfrmFindPublic *)> &act)
    {
        bool open = false;
        // The callback runs inside the modal loop of findInGrid, which returns only after the
        // window closes, so capturing open by reference is sound.
        whenModal<TfrmFindPublic>([act, &open](TfrmFindPublic *w) {
            act(w);
            open = w->isVisible();
            // Rejecting a window that is still open ends the modal loop; without it findInGrid
            // would never return.
            if (open)
                w->reject();
        });
        TfrmFindPublic::findInGrid(grid, nullptr);
        return open;
    }
};

} // namespace

TEST(FindPublicSearch, MatchesByColumnCaseAndWholeValue)
{
    auto ds = zq::test::findFilterDataSet();
    struct Case {
        const char *name;
        QString field;
        QString text;
        int start;
        bool whole;
        bool matchCase;
        int row; // -1: none
    };
    // start is the first row index searched; "contains, from row 2" expects 2 instead of 1 because
    // row 1 lies before the start.
    const std::vector<Case> cases = {
        {"contains, any case", "BH", "ab", 0, false, false, 1},
        {"contains, from row 2", "BH", "ab", 2, false, false, 2},
        {"match case", "BH", "AB", 0, false, true, 2},
        {"match case lower", "BH", "b05", 0, false, true, 4},
        {"match case differs", "BH", "B05", 0, false, true, -1},
        {"whole value", "BH", "ab", 0, true, false, -1},
        {"whole value any case", "BH", "AB02", 0, true, false, 1},
        {"whole value match case", "BH", "AB02", 0, true, true, -1},
        {"quotes", "MC", "O'Neil \"", 0, false, false, 1},
        {"percent", "MC", "50%", 0, false, false, 2},
        {"backslash and ;", "MC", "c:\\TEMP;", 0, false, false, 3},
        {"only Latin letters fold", "MC", "螺丝 m6", 0, true, false, 0},
        {"integer as text", "ID", "10", 0, false, false, 1},
        {"integer whole", "ID", "5", 0, true, false, 4},
        {"float plain text", "SL", "99.5", 0, true, false, 0},
        {"date text", "RQ", "2026-02", 0, false, false, 1},
        {"date-time text", "SJ", "23:59", 0, false, false, 2},
        {"truth value as text", "FLAG", "False", 0, true, false, 1},
        {"truth value as shown", "FLAG", "停用", 0, true, false, 1},
        {"memo", "BZ", "进口", 2, false, false, 3},
        {"past the end", "BH", "b05", 5, false, false, -1},
        {"empty text", "BH", "", 0, false, false, -1},
        {"unknown field", "NOPE", "A", 0, false, false, -1},
    };
    for (const Case &c : cases) {
        // Names the failing case in the output, since all cases share one assertion.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TfrmFindPublic::findRow(*ds, c.field, c.text, c.start, c.whole, c.matchCase), c.row);
    }
    // The view counts: a filtered-out row is not found.
    ds->setFilter([](const zq::dataset::Record &r) { return r.value(QStringLiteral("ID")).toInt() != 100; });
    ds->setFiltered(true);
    EXPECT_EQ(TfrmFindPublic::findRow(*ds, QStringLiteral("BH"), QStringLiteral("ab"), 0, false, false), 1);
    EXPECT_EQ(currentId(*ds), QStringLiteral("99"));
}

TEST(FindPublicWindow, FindClosesOnAMatchAndNextStepsThroughMatches)
{
    Fixture f;
    const bool open = f.find([](TfrmFindPublic *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("万能查找"));
        auto *columns = w->findChild<QComboBox *>(QStringLiteral("edtCaption"));
        // Every column in column order, the hidden picture too; the first chosen.
        EXPECT_EQ(columns->count(), 10);
        EXPECT_EQ(columns->itemText(9), QStringLiteral("图片"));
        EXPECT_EQ(columns->currentIndex(), 0);
        EXPECT_EQ(w->findChild<QComboBox *>(QStringLiteral("edtDirection"))->currentText(),
                  QStringLiteral("全部数据"));
        fill(w, QStringLiteral("ab"), QStringLiteral("编号"));
        click(w, "btOk");
    });
    // A match found through btOk closes the window, so it was no longer visible.
    EXPECT_FALSE(open);
    EXPECT_EQ(currentId(*f.ds), QStringLiteral("100"));
    EXPECT_TRUE(f.messages->shown().isEmpty());

    // "下一个" from the current row on, the window stays; at the end: the message, the row kept.
    f.ds->first();
    // The return value is not needed here; the callback checks visibility itself between clicks.
    f.find([&f](TfrmFindPublic *w) {
        fill(w, QStringLiteral("常用"), QStringLiteral("备注"));
        click(w, "btReplace");
        EXPECT_EQ(currentId(*f.ds), QStringLiteral("102")); // the first row itself is skipped
        EXPECT_TRUE(w->isVisible());
        click(w, "btReplace");
        EXPECT_EQ(currentId(*f.ds), QStringLiteral("102"));
        // The second click finds no later match: the cursor stays on 102 and the not-found message
        // is recorded.
        EXPECT_EQ(f.messages->last().text, kNotFound);
        EXPECT_TRUE(w->isVisible());
        // An empty text does nothing.
        f.messages->clearShown();
        fill(w, QString(), QStringLiteral("备注"));
        click(w, "btReplace");
        // With empty text neither button moves the row, shows a message or closes the window.
        click(w, "btOk");
        EXPECT_TRUE(f.messages->shown().isEmpty());
        EXPECT_TRUE(w->isVisible());
    });
}

TEST(FindPublicWindow, NoMatchKeepsTheRowAndDownwardsFromTheLastRowFindsNothing)
{
    Fixture f;
    // Row 2 holds ID 101, which the no-match check expects to be kept.
    f.ds->setCurrentRow(2);
    bool open = f.find([](TfrmFindPublic *w) {
        fill(w, QStringLiteral("螺丝"), QStringLiteral("名称"), false, true);
        click(w, "btOk");
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(f.messages->last().text, kNotFound);
    EXPECT_EQ(currentId(*f.ds), QStringLiteral("101"));

    f.ds->last();
    open = f.find([](TfrmFindPublic *w) {
        fill(w, QStringLiteral("b05"), QStringLiteral("编号"), true);
        click(w, "btOk");
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(currentId(*f.ds), QStringLiteral("5"));
    // Two messages: the earlier no-match, and this downward search from the last row, which finds
    // nothing and keeps the row.
    EXPECT_EQ(f.messages->shown().size(), 2);

    // "当前行向下" from the first row skips it.
    f.ds->first();
    f.find([](TfrmFindPublic *w) {
        fill(w, QStringLiteral("a"), QStringLiteral("编号"), true);
        click(w, "btOk");
    });
    // Row 0 does not match "a" here; the downward search starts after it and lands on ID 100.
    EXPECT_EQ(currentId(*f.ds), QStringLiteral("100"));
}

TEST(FindPublicWindow, HandsBackTextAndColumnAndIgnoresAClosedDataSet)
{
    Fixture f;
    QString text = QStringLiteral("钳");
    int column = 1;
    whenModal<TfrmFindPublic>([](TfrmFindPublic *w) {
        EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("edtName"))->text(), QStringLiteral("钳"));
        EXPECT_EQ(w->findChild<QComboBox *>(QStringLiteral("edtCaption"))->currentText(),
                  QStringLiteral("名称"));
        fill(w, QStringLiteral("M6"), QStringLiteral("名称"), false, false, true);
        click(w, "btOk");
    });
    // text and column are passed by reference. They prefill the dialog, and afterwards they hold
    // what the user searched with. The grid's current column follows the chosen column.
    TfrmFindPublic::showGridFinder(f.grid, text, column, nullptr);
    EXPECT_EQ(text, QStringLiteral("M6"));
    EXPECT_EQ(column, 1);
    EXPECT_EQ(currentId(*f.ds), QStringLiteral("99"));
    EXPECT_EQ(f.grid.currentColumn(), 1);

    f.ds->close();
    // A closed dataset gives the finder nothing to search, so no window opens.
    EXPECT_FALSE(zq::test::opensAWindow([&f] { TfrmFindPublic::findInGrid(f.grid, nullptr); }));
}

namespace
{

// The demo's items read from a real server in small packets, as a list holds them at first.
class FindPublicServerTest : public SysSessionTest
{
protected:
    void SetUp() override
    {
        SysSessionTest::SetUp();
        if (HasFatalFailure())
            return;
        m_ds = std::make_unique<ClientDataSet>(QStringLiteral("Hp"));
        m_ds->setConnection(&m_data->cn());
        m_ds->setProviderName(QStringLiteral("pHp"));
        // Seven rows per packet leaves most items unfetched after open, which the test asserts
        // first.
        m_ds->setPacketRecords(7);
        m_ds->open();
        m_grid.setDataSet(m_ds.get());
        m_grid.setColumns({zq::masterdata::gridColumn("BH", "货品编号", 0),
                           zq::masterdata::gridColumn("PM", "货品名称", 0)});
    }
    void TearDown() override
    {
        // Detaching the grid before the dataset is freed keeps it from pointing at a destroyed
        // dataset.
        m_grid.setDataSet(nullptr);
        m_ds.reset();
        SysSessionTest::TearDown();
    }
    std::unique_ptr<ClientDataSet> m_ds;
    DataGrid m_grid;
};

} // namespace

TEST_F(FindPublicServerTest, RowsNotYetFetchedAreSearchedToo)
{
    ASSERT_FALSE(m_ds->allFetched());
    const int held = m_ds->recordCount();
    const QString lastCode = zq::session::QueryValue(QStringLiteral("select max(BH) from HP")).toString();
    const int items = zq::session::QueryValue(QStringLiteral("select count(*) from HP")).toInt();
    ASSERT_GT(items, held);
    // Proves the last code lies outside the packet held, so finding it needs further fetching.
    ASSERT_FALSE(zq::test::viewTexts(*m_ds, QStringLiteral("BH")).contains(lastCode));
    ScriptedMessages messages;

    // The last item, beyond the packet held: found, read on only as far as needed.
    m_ds->first();
    whenModal<TfrmFindPublic>([&lastCode](TfrmFindPublic *w) {
        fill(w, lastCode, QStringLiteral("货品编号"), false, true);
        click(w, "btOk");
    });
    TfrmFindPublic::findInGrid(m_grid, nullptr);
    EXPECT_EQ(m_ds->fieldByName(QStringLiteral("BH")).asString(), lastCode);
    // The highest code is reached only once every item is held, so the count equals the table's.
    EXPECT_EQ(m_ds->recordCount(), items);
    EXPECT_TRUE(messages->shown().isEmpty());

    // A text no item has: every row is read, the message shown, the cursor kept.
    m_ds->close();
    m_ds->open();
    m_ds->first();
    const QString firstCode = m_ds->fieldByName(QStringLiteral("BH")).asString();
    EXPECT_EQ(TfrmFindPublic::findRowFetching(*m_ds, QStringLiteral("PM"), QStringLiteral("没有这种货"), 0,
                                              false, false),
              -1);
    EXPECT_TRUE(m_ds->allFetched());
    EXPECT_EQ(m_ds->fieldByName(QStringLiteral("BH")).asString(), firstCode);
    // Read in growing packets (7, 14, 28, …), not in as many small ones as the rows need; the
    // dataset's own packet size is kept.
    int requests = 1;
    // Counts packets for sizes that double after the first. For example, with held 7 and 30 items,
    // the body raises requests to 2. Then rows grows by 7<<2 = 28 to 35, which ends the loop at 2.
    for (int rows = held; rows < items; rows += held << requests)
        ++requests;
    EXPECT_LE(m_ds->packetsRead(), requests + 1);
    // Fixed packets of 7 would need ceil(items/held) reads, for example 5 for 30 items; growing
    // packets must use fewer.
    EXPECT_LT(m_ds->packetsRead(), (items + held - 1) / held);
    // The dataset's own packet size is back to 7 after the search.
    EXPECT_EQ(m_ds->packetRecords(), 7);

    // A match inside the rows held needs no further packet.
    m_ds->close();
    m_ds->open();
    // An exact, case-matched search for the first code stops at row 0, so recordCount stays at the
    // first packet.
    EXPECT_EQ(TfrmFindPublic::findRowFetching(*m_ds, QStringLiteral("BH"), firstCode, 0, true, true), 0);
    EXPECT_EQ(m_ds->recordCount(), held);
}
