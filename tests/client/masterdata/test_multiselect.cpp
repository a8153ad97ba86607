/*
 * Tests the multi-select window for ticking warehouses, customers or suppliers. Loading a kind
 * lists a leading "所有(0)" entry plus one "name(id)" entry per table row, and ticks the IDs of a
 * previous selection given as "(3,7)". Ticking "所有" unticks every other entry, and ticking any
 * other entry unticks "所有". Confirming yields the IDs as a parenthesised comma list and the names
 * joined by commas. The fixture's helpers flip a row's check state as a click would, and find a
 * row by the ID it holds. The last test drives the window through a button-edit selector: its
 * object name picks the kind, and its text and tooltip carry the names and the IDs.
 */
#include "client/data/datahelpers.h"
#include "client/masterdata/multiselectfrm.h"
#include "client/support/sessionfixture.h"
#include "findfiltertestdata.h"
#include "platform/widgets/checklist.h"
#include "platform/widgets/dbbuttonedit.h"
#include "platform/widgets/messageservice.h"

#include <QPushButton>
#include <QTest>

using zq::masterdata::MultiSelectPart;
using zq::masterdata::TMultiSelectFrm;
using zq::widgets::ScriptedMessages;

namespace
{

class MultiSelectTest : public SysSessionTest
{
protected:
    // The user's click on an entry's check box.
    static void click(TMultiSelectFrm &w, int row)
    {
        // Changes the item's state directly instead of sending a mouse event. The exclusion checks
        // below rely on the window reacting to this change as it does to a real click.
        QListWidgetItem *item = w.list()->item(row);
        // Checked becomes unchecked; any other state, partial included, becomes checked.
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    // Rows come back in ascending order, so the expected lists below are written low to high.
    static QList<int> checkedRows(TMultiSelectFrm &w) { return w.list()->checkedRows(); }
    // Returns the first row whose item carries the ID as user data, or whose entry in the part's
    // item list has that ID.
    static int rowOfId(TMultiSelectFrm &w, qint64 id)
    {
        for (int row = 0; row < w.list()->count(); ++row)
            if (w.list()->item(row)->data(Qt::UserRole).toLongLong() == id ||
                w.part().items().at(row).id == id)
                return row;
        // -1 means no row holds the ID; callers assert the row is not negative before using it.
        return -1;
    }
};

} // namespace

TEST_F(MultiSelectTest, KindsListTheirRowsAndCheckThePreviousIds)
{
    struct Case {
        const char *kind;
        QString caption;
        QString table;
    };
    // The kinds are spelled in three different letter cases, and each still gets its caption, so
    // the kind is matched without regard to case.
    const Case cases[] = {{"STOCK", QStringLiteral("请选择仓库"), QStringLiteral("CK")},
                          {"cust", QStringLiteral("请选择客户"), QStringLiteral("KH")},
                          {"Gys", QStringLiteral("请选择供应商"), QStringLiteral("GYS")}};
    for (const Case &c : cases) {
        TMultiSelectFrm w;
        // Before any kind is loaded, the only entry is "所有" with ID 0.
        EXPECT_EQ(w.list()->count(), 1);
        EXPECT_EQ(w.list()->item(0)->text(), QStringLiteral("所有(0)"));
        // The previous IDs are given before LoadChoices, which is where they get ticked.
        w.setSelectedIds(QStringLiteral("(3,7)"));
        w.LoadChoices(QString::fromLatin1(c.kind));
        EXPECT_EQ(w.windowTitle(), c.caption) << c.kind;
        const int rows = zq::session::QueryValue(QStringLiteral("select count(*) from ") + c.table).toInt();
        // One entry per table row, plus "所有" at row 0.
        EXPECT_EQ(w.list()->count(), rows + 1) << c.kind;
        const QString name3 =
            zq::session::QueryValue(QStringLiteral("select MC from %1 where ID = 3").arg(c.table)).toString();
        // Expects ID 3 at row 3, so it relies on the test data holding IDs from 1 upward in order.
        // The entry text is the name followed by the ID in parentheses.
        ASSERT_EQ(w.list()->item(3)->text(), name3 + QStringLiteral("(3)")) << c.kind;
        QList<int> expected{3};
        // An ID missing from the table ticks nothing: with only 5 rows, "(3,7)" ticks row 3 alone.
        if (rows >= 7)
            expected << 7;
        EXPECT_EQ(checkedRows(w), expected) << c.kind;
    }

    // No previous list, an empty one, or "所有" alone: nothing checked (the list starts afresh).
    for (const QString &previous : {QString(), QStringLiteral("()"), QStringLiteral("(0)")}) {
        TMultiSelectFrm w;
        w.setSelectedIds(previous);
        w.LoadChoices(QStringLiteral("STOCK"));
        EXPECT_EQ(checkedRows(w), QList<int>{}) << previous.toStdString();
    }
}

TEST_F(MultiSelectTest, AllExcludesTheOthersAndResultsAreIdsAndNames)
{
    TMultiSelectFrm w;
    w.LoadChoices(QStringLiteral("STOCK"));
    // Rows 1 and 3 are ticked together, since neither is "所有".
    click(w, 1);
    click(w, 3);
    EXPECT_EQ(checkedRows(w), (QList<int>{1, 3}));
    // Ticking "所有" clears rows 1 and 3 and leaves only row 0.
    click(w, 0);
    EXPECT_EQ(checkedRows(w), QList<int>{0});
    w.confirm();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(w.confirmed());
    // "所有" alone confirms as ID 0 with the name "所有".
    EXPECT_EQ(w.selectedIds(), QStringLiteral("(0)"));
    EXPECT_EQ(w.selectedNames(), QStringLiteral("所有"));

    // Another entry unchecks "所有"; unchecking changes nothing else.
    TMultiSelectFrm again;
    again.LoadChoices(QStringLiteral("STOCK"));
    click(again, 0);
    // Ticking row 2 unticks "所有", which was ticked just before.
    click(again, 2);
    click(again, 3);
    EXPECT_EQ(checkedRows(again), (QList<int>{2, 3}));
    // Unticking row 3 leaves row 2, and "所有" does not come back.
    click(again, 3);
    EXPECT_EQ(checkedRows(again), QList<int>{2});
    click(again, 1);
    again.confirm();
    // The IDs follow row order and the names are joined with a bare comma; 原料仓 and 成品仓 are the
    // test data's warehouses 1 and 2.
    EXPECT_EQ(again.selectedIds(), QStringLiteral("(1,2)"));
    EXPECT_EQ(again.selectedNames(), QStringLiteral("原料仓,成品仓"));
}

TEST_F(MultiSelectTest, IdsComeFromTheRowsNotFromTheText)
{
    // The name holds parentheses, a comma, a digit and a quote, written doubled in the SQL.
    // Reading IDs back out of the "name(id)" text would misparse it.
    adminSql(QStringLiteral("insert into GYS (ID, BH, MC) values (9001, 'T9001', '华(东)3,''号''')"));
    TMultiSelectFrm w;
    w.setSelectedIds(QStringLiteral("(9001)"));
    w.LoadChoices(QStringLiteral("GYS"));
    // The row is found by its ID, because the new supplier's position in the list is not fixed.
    const int row = rowOfId(w, 9001);
    ASSERT_GE(row, 0);
    EXPECT_EQ(checkedRows(w), QList<int>{row});
    w.confirm();
    EXPECT_EQ(w.selectedIds(), QStringLiteral("(9001)"));
    // The name is joined as stored: its own comma and parentheses are not escaped.
    EXPECT_EQ(w.selectedNames(), QStringLiteral("华(东)3,'号'"));
    adminSql(QStringLiteral("delete from GYS where ID = 9001"));
}

TEST_F(MultiSelectTest, NothingCheckedShowsTheCaptionAndStays)
{
    ScriptedMessages messages;
    TMultiSelectFrm w;
    // Row 1 starts ticked from the previous "(1)", so the click below unticks it and nothing stays
    // ticked.
    w.setSelectedIds(QStringLiteral("(1)"));
    w.LoadChoices(QStringLiteral("CUST"));
    click(w, 1);
    w.show();
    w.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    // Exactly one information message is shown, and its text is the window's caption.
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_EQ(messages->last().text, QStringLiteral("请选择客户"));
    EXPECT_EQ(messages->last().title, QStringLiteral("信息"));
    // The refused OK leaves the window open.
    EXPECT_TRUE(w.isVisible());
    w.findChild<QPushButton *>(QStringLiteral("btnExit"))->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
    // The caller's selector takes the (empty) results of the confirmed window.
    EXPECT_TRUE(w.confirmed());
    EXPECT_EQ(w.selectedIds(), QString());
    EXPECT_EQ(w.selectedNames(), QString());

    // Unknown kinds list nothing but "所有".
    MultiSelectPart part;
    // An unknown kind gets the generic caption and only the "所有" item.
    EXPECT_EQ(part.LoadChoices(QStringLiteral("XYZ")), QStringLiteral("请选择"));
    EXPECT_EQ(part.items().size(), 1);
}

TEST_F(MultiSelectTest, SelectorsTakeNamesAsTextAndIdsAsHint)
{
    // The kind comes from the selector's object name after the prefix, in any case. "kh" maps to
    // CUST, and HP maps to no kind.
    EXPECT_EQ(TMultiSelectFrm::kindOfSelector(QStringLiteral("RzButtonEdit_Stock")), QStringLiteral("STOCK"));
    EXPECT_EQ(TMultiSelectFrm::kindOfSelector(QStringLiteral("rzbuttonedit_kh")), QStringLiteral("CUST"));
    EXPECT_EQ(TMultiSelectFrm::kindOfSelector(QStringLiteral("RzButtonEdit_GYS")), QStringLiteral("GYS"));
    EXPECT_EQ(TMultiSelectFrm::kindOfSelector(QStringLiteral("RzButtonEdit_HP")), QString());

    ScriptedMessages messages;
    zq::widgets::DbButtonEdit selector;
    selector.setObjectName(QStringLiteral("RzButtonEdit_Stock"));
    // Two warehouses chosen: their names shown, their IDs in the hint.
    whenModal<TMultiSelectFrm>([](TMultiSelectFrm *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("请选择仓库"));
        // The selector has no hint yet, so nothing starts ticked.
        EXPECT_TRUE(w->list()->checkedRows().isEmpty());
        click(*w, 1);
        click(*w, 2);
        w->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    TMultiSelectFrm::selectInto(selector);
    EXPECT_EQ(selector.text(), QStringLiteral("原料仓,成品仓"));
    EXPECT_EQ(selector.toolTip(), QStringLiteral("(1,2)"));

    // Opened again: the hint's IDs are checked; 退出 changes nothing.
    whenModal<TMultiSelectFrm>([](TMultiSelectFrm *w) {
        // The tooltip "(1,2)" from the last confirm ticks rows 1 and 2 again.
        EXPECT_EQ(w->list()->checkedRows(), (QList<int>{1, 2}));
        w->findChild<QPushButton *>(QStringLiteral("btnExit"))->click();
    });
    TMultiSelectFrm::selectInto(selector);
    EXPECT_EQ(selector.text(), QStringLiteral("原料仓,成品仓"));
    EXPECT_EQ(selector.toolTip(), QStringLiteral("(1,2)"));

    // 确定 with nothing checked, then 退出: the selector is left empty, text and hint.
    whenModal<TMultiSelectFrm>([](TMultiSelectFrm *w) {
        // Both rows start ticked from the hint, so these clicks untick them and OK is refused.
        click(*w, 1);
        click(*w, 2);
        w->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        EXPECT_TRUE(w->isVisible());
        w->findChild<QPushButton *>(QStringLiteral("btnExit"))->click();
    });
    TMultiSelectFrm::selectInto(selector);
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_EQ(messages->last().text, QStringLiteral("请选择仓库"));
    // Exit after a confirmed but empty OK still hands the empty results over, unlike the plain
    // Exit above, which kept the old values.
    EXPECT_EQ(selector.text(), QString());
    EXPECT_EQ(selector.toolTip(), QString());

    // "所有" alone: no restriction.
    whenModal<TMultiSelectFrm>([](TMultiSelectFrm *w) {
        click(*w, 0);
        w->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    TMultiSelectFrm::selectInto(selector);
    EXPECT_EQ(selector.text(), QStringLiteral("所有"));
    EXPECT_EQ(selector.toolTip(), QStringLiteral("(0)"));

    // A selector of no known kind opens nothing.
    zq::widgets::DbButtonEdit other;
    other.setObjectName(QStringLiteral("RzButtonEdit_HP"));
    // A name with no kind makes selectInto return without showing any window.
    EXPECT_FALSE(zq::test::opensAWindow([&other] { TMultiSelectFrm::selectInto(other); }));
}
