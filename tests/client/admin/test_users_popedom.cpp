// "权限分配": the function tree's tick rules, saving a group's rights, and the group commands
// (add, rename carrying users and rights, delete refused while referenced), against a real
// server and with the real window offscreen.
#include "client/admin/frmpopedom.h"
#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/sessioninfo.h"
#include "client/masterdata/comeditview.h"
#include "client/masterdata/frmcomedit.h"
#include "client/session/mainwindow/frmmain.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messageservice.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using zq::admin::TfrmPopedom;
using zq::admin::TPopedomPart;
using zq::dataset::ClientDataSet;
using zq::masterdata::ComEditView;
using zq::session::QueryValue;
using zq::widgets::messages;

namespace
{

// Fixture that seeds groups, users and rights rows through adminSql and reads the rights table
// back; the helpers that only touch the window or run server queries are static.
class PopedomTest : public SysSessionTest
{
protected:
    // A group of department 1 with rights to the given objects (all items) and a user in it.
    void makeGroup(const QString &group, const QString &user, qint64 userId, const QStringList &objects)
    {
        // gMemo holds the department as text; the add-group test below shows bmid 4 stored as
        // gMemo "4", so both columns are set to 1 here.
        adminSql(
            QStringLiteral("insert into AppUserGroup (gName, gMemo, bmid) values ('%1', '1', 1)").arg(group));
        // An empty user name makes a group with no members, and userId is then unused.
        if (!user.isEmpty())
            adminSql(
                QStringLiteral("insert into AppUser (ID, uCode, uName, uPassword, gName) values (%1, '%2', "
                               "'%2', '', '%3')")
                    .arg(userId)
                    .arg(user, group));
        // Each object name adds one row for every function-tree node carrying that ObjectName,
        // copying its FuncNodeNo, with FuncItems 'Insert'; a name absent from Sys_FuncTree_erp
        // adds nothing.
        for (const QString &o : objects)
            adminSql(
                QStringLiteral("insert into Sys_GroupFuncRight (CompanyCode, UserGroupNo, FuncNodeNo, "
                               "ObjectName, FuncItems, RightDate) select 'ZQ', '%1', FuncNodeNo, ObjectName, "
                               "'Insert', '2026-01-01' from Sys_FuncTree_erp where ObjectName = '%2'")
                    .arg(group, o));
    }
    // Counts every rights row of the group, whatever the node or object, so saves, renames and
    // deletes can be checked by row count.
    static int rows(const QString &group)
    {
        return QueryValue(QStringLiteral("select count(*) from Sys_GroupFuncRight where UserGroupNo = ?"),
                          {group})
            .toInt();
    }
    // Opens the window on a group.
    static void chooseGroup(TfrmPopedom &w, const QString &group)
    {
        // Moving the window's group dataset onto the row is what switches the window; the
        // FGroupName check confirms the window followed that row.
        ClientDataSet *groups = w.part().groups();
        ASSERT_NE(groups, nullptr);
        ASSERT_TRUE(groups->locate(QStringLiteral("gName"), group)) << group.toStdString();
        ASSERT_EQ(w.part().FGroupName, group);
    }
    // A node with children that are leaves with an object type (a sub-menu of windows).
    static int branchWithLeaves(const TPopedomPart &p)
    {
        // Returns the first node whose children are all leaves with an object type, or -1 if there
        // is none; a sub-menu holding a further sub-menu does not qualify.
        for (int i = 0; i < int(p.Nodes.size()); ++i) {
            const auto &n = p.Nodes[i];
            // With a single leaf the first untick would also be the last, so the test could not
            // see the branch stay ticked in between.
            if (n.children.size() < 2)
                continue;
            bool leaves = true;
            for (int c : n.children)
                leaves = leaves && p.Nodes[c].children.isEmpty() && !p.Nodes[c].objectType.isEmpty();
            if (leaves)
                return i;
        }
        return -1;
    }
};

} // namespace

// A new group with no rights starts with every node unticked; ticking one branch must spread down
// to its leaves and up to the root, and unticking must undo it only when the last leaf goes.
TEST_F(PopedomTest, TickingABranchGivesEveryLeafAllItemsAndTheLastUntickedLeafUnticksIt)
{
    makeGroup(QStringLiteral("勾选组"), {}, 0, {});
    TfrmPopedom w;
    w.show();
    chooseGroup(w, QStringLiteral("勾选组"));
    TPopedomPart &p = w.part();
    for (const auto &n : p.Nodes)
        ASSERT_FALSE(n.ticked) << n.name.toStdString();
    const int branch = branchWithLeaves(p);
    ASSERT_GE(branch, 0);
    // Follows parent links until parent is negative, giving the top node above the branch.
    const int root = [&] {
        int r = branch;
        while (p.Nodes[r].parent >= 0)
            r = p.Nodes[r].parent;
        return r;
    }();

    // Ticked in the window, as a user clicks its box.
    w.nodeItem(branch)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(p.Nodes[branch].ticked);
    EXPECT_TRUE(p.Nodes[root].ticked); // up to the root
    for (int c : p.Nodes[branch].children) {
        EXPECT_TRUE(p.Nodes[c].ticked);
        // A leaf ticked through its parent gets every code of its object type, comma-joined in
        // itemCodes order.
        EXPECT_EQ(p.Nodes[c].funcItems, p.itemCodes(p.Nodes[c].objectType).join(QLatin1Char(',')));
        EXPECT_EQ(w.nodeItem(c)->checkState(0), Qt::Checked);
    }
    // Any change to the ticks enables apply.
    EXPECT_TRUE(w.findChild<QPushButton *>(QStringLiteral("btnApply"))->isEnabled());

    // Unticking the leaves one by one: the branch stays ticked until the last one goes.
    const QList<int> leaves = p.Nodes[branch].children;
    for (int i = 0; i < leaves.size(); ++i) {
        w.nodeItem(leaves[i])->setCheckState(0, Qt::Unchecked);
        EXPECT_TRUE(p.Nodes[leaves[i]].funcItems.isEmpty());
        // The branch must still be ticked while i + 1 < size and must drop at the last leaf; with
        // three leaves it stays ticked after i = 0 and 1 and is cleared after i = 2.
        EXPECT_EQ(p.Nodes[branch].ticked, i + 1 < leaves.size()) << i;
    }
    EXPECT_EQ(w.nodeItem(branch)->checkState(0), Qt::Unchecked);

    // "Y" ticks and "N" unticks the selected node.
    w.functionTree()->setFocus();
    w.functionTree()->setCurrentItem(w.nodeItem(leaves[0]));
    QTest::keyClick(w.functionTree(), Qt::Key_Y);
    EXPECT_TRUE(p.Nodes[leaves[0]].ticked);
    EXPECT_TRUE(p.Nodes[branch].ticked);
    QTest::keyClick(w.functionTree(), Qt::Key_N);
    EXPECT_FALSE(p.Nodes[leaves[0]].ticked);
}

TEST_F(PopedomTest, ItemTicksFollowTheSelectedNodeAndAreSaved)
{
    // The receipt gets a single row with FuncItems 'Insert', so exactly one item should come up
    // ticked.
    makeGroup(QStringLiteral("单据组"), {}, 0, {QStringLiteral("mnuCgsh")});
    // As this window writes them: the sub-menu above the receipt holds a row too.
    adminSql(
        QStringLiteral("insert into Sys_GroupFuncRight (CompanyCode, UserGroupNo, FuncNodeNo, ObjectName, "
                       "FuncItems, RightDate) select 'ZQ', '单据组', P.FuncNodeNo, P.ObjectName, '', "
                       "'2026-01-01' from Sys_FuncTree_erp P inner join Sys_FuncTree_erp T on "
                       "T.PrevNodeNo = P.FuncNodeNo where T.ObjectName = 'mnuCgsh'"));
    TfrmPopedom w;
    w.show();
    chooseGroup(w, QStringLiteral("单据组"));
    TPopedomPart &p = w.part();
    const int receipt = p.findNode(QStringLiteral("mnuCgsh"));
    ASSERT_GE(receipt, 0);
    // Loading turns each rights row into a ticked node and copies its FuncItems into the node.
    EXPECT_TRUE(p.Nodes[receipt].ticked);
    EXPECT_EQ(p.Nodes[receipt].funcItems, QStringLiteral("Insert"));

    // Selected: the item tree shows every item of its type, ticked where granted, "name: desc".
    w.functionTree()->setCurrentItem(w.nodeItem(receipt));
    ASSERT_EQ(p.SelectedNode, receipt);
    const QStringList codes = p.itemCodes(p.Nodes[receipt].objectType);
    ASSERT_EQ(w.itemTree()->topLevelItemCount(), codes.size());
    EXPECT_EQ(w.itemTree()->topLevelItem(0)->text(0), QStringLiteral("新增: 新增单据"));
    for (int i = 0; i < codes.size(); ++i)
        EXPECT_EQ(w.itemTree()->topLevelItem(i)->checkState(0),
                  codes[i] == QLatin1String("Insert") ? Qt::Checked : Qt::Unchecked)
            << codes[i].toStdString();

    // Tick 打印 and 删除 in the item tree; another node selected keeps them with the receipt.
    for (int i = 0; i < codes.size(); ++i) {
        if (codes[i] == QLatin1String("Print") || codes[i] == QLatin1String("Delete"))
            w.itemTree()->topLevelItem(i)->setCheckState(0, Qt::Checked);
    }
    // Selecting another node stores the item ticks back into the receipt before the item tree is
    // rebuilt.
    const int other = p.findNode(QStringLiteral("mnuCgdd"));
    ASSERT_GE(other, 0);
    w.functionTree()->setCurrentItem(w.nodeItem(other));
    // mnuCgdd has no rights row, so it is unticked and shows no items.
    EXPECT_TRUE(p.Items.empty()); // an unticked node shows no items
    // The stored list follows itemCodes order, not the order of ticking: Insert first, then Delete
    // and Print where they fall among the codes.
    EXPECT_EQ(p.Nodes[receipt].funcItems, QStringLiteral("Insert,Delete,Print"));

    // Saving writes the rows and disables apply until the next change.
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btnApply")), Qt::LeftButton);
    EXPECT_FALSE(w.findChild<QPushButton *>(QStringLiteral("btnApply"))->isEnabled());
    EXPECT_EQ(QueryValue(QStringLiteral("select FuncItems from Sys_GroupFuncRight where UserGroupNo = ? and "
                                        "ObjectName = 'mnuCgsh'"),
                         {QStringLiteral("单据组")})
                  .toString(),
              QStringLiteral("Insert,Delete,Print"));
    // One row per ticked node with an object name: the receipt and the sub-menus above it.
    int expected = 0;
    // Ticked nodes with an empty objectName get no row, so the expected count is taken from the
    // model rather than fixed.
    for (const auto &n : p.Nodes)
        expected += n.ticked && !n.objectName.isEmpty() ? 1 : 0;
    EXPECT_EQ(rows(QStringLiteral("单据组")), expected);
    // Saving stamps every row with the server date, so even the seeded rows with a fixed date must
    // come back with today's; min shows none kept its old date.
    EXPECT_EQ(
        QueryValue(QStringLiteral("select min(RightDate) from Sys_GroupFuncRight where UserGroupNo = ?"),
                   {QStringLiteral("单据组")})
            .toString(),
        zq::session::ServerDate());
}

TEST_F(PopedomTest, AGroupSavedWithoutTicksSeesEveryMnuEntryDisabled)
{
    // Three objects give the group rights, and user QK01 (ID 931) lets the result be checked by
    // logging in.
    makeGroup(QStringLiteral("清空组"), QStringLiteral("QK01"), 931,
              {QStringLiteral("mnuCgsh"), QStringLiteral("mnuKh"), QStringLiteral("mnuHp")});
    {
        // The window lives in its own scope, so it is destroyed before the login and main window
        // below.
        TfrmPopedom w;
        w.show();
        chooseGroup(w, QStringLiteral("清空组"));
        TPopedomPart &p = w.part();
        // Unticking every ticked node (the rows name the windows but not the sub-menus above them).
        for (int i = 0; i < int(p.Nodes.size()); ++i) {
            // An untick can clear ancestors as well, as the first test shows, so ticked is read
            // afresh at each index instead of collecting the nodes first.
            if (p.Nodes[i].ticked)
                w.nodeItem(i)->setCheckState(0, Qt::Unchecked);
        }
        for (const auto &n : p.Nodes)
            EXPECT_FALSE(n.ticked) << n.name.toStdString();
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btnApply")), Qt::LeftButton);
    }
    // Saving with nothing ticked removes all of the group's rows rather than keeping the old ones.
    EXPECT_EQ(rows(QStringLiteral("清空组")), 0);

    auto data = login(QStringLiteral("QK01"));
    zq::session::TfrmMain main(*data);
    int governed = 0;
    // Every action whose objectName starts with "mnu" and that menuAction finds must be disabled;
    // requiring more than 20 keeps the loop from passing with nothing to check.
    for (QAction *a : main.findChildren<QAction *>()) {
        const QString name = a->objectName();
        if (!name.startsWith(QLatin1String("mnu")) || !main.menuAction(name))
            continue;
        ++governed;
        EXPECT_FALSE(main.menuAction(name)->isEnabled()) << name.toStdString();
    }
    EXPECT_GT(governed, 20);
    // Password_mnu does not start with "mnu", so the loop skips it, and it stays enabled for a
    // user with no rights.
    EXPECT_TRUE(main.menuAction(QStringLiteral("Password_mnu"))->isEnabled());
}

TEST_F(PopedomTest, RenamingAGroupCarriesItsUsersAndRights)
{
    // The old group has two rights rows and user GM01 (ID 941); 占用组 exists only as a name that
    // clashes.
    makeGroup(QStringLiteral("旧名组"), QStringLiteral("GM01"), 941,
              {QStringLiteral("mnuCgsh"), QStringLiteral("mnuKh")});
    makeGroup(QStringLiteral("占用组"), {}, 0, {});
    // Rows of a group of the new name deleted long ago: they must not become the renamed group's.
    adminSql(
        QStringLiteral("insert into Sys_GroupFuncRight (CompanyCode, UserGroupNo, FuncNodeNo, ObjectName, "
                       "FuncItems, RightDate) select 'ZQ', '新名组', FuncNodeNo, ObjectName, 'Insert', "
                       "'2020-01-01' from Sys_FuncTree_erp where ObjectName in ('mnuCgsh', 'mnuCgdd')"));
    TfrmPopedom w;
    w.show();
    chooseGroup(w, QStringLiteral("旧名组"));

    // A name another group has: refused, nothing changes.
    messages().clearShown();
    // whenModal must be registered before the action opens the dialog; the handler edits gName in
    // the dialog's dataset and presses OK, and since a refused OK leaves the dialog open, Cancel
    // ends the modal loop.
    whenModal<ComEditView>([](ComEditView *dialog) {
        ClientDataSet &ds = *dialog->part().FDataSet;
        ds.edit();
        ds.fieldByName(QStringLiteral("gName")).setAsString(QStringLiteral("占用组"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk_New")), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnCancel_New")), Qt::LeftButton);
    });
    w.action(QStringLiteral("aModifyGroup"))->trigger();
    EXPECT_TRUE(messages().shownTexts().contains(QStringLiteral("【用户组别】不能重复，请重新输入！")))
        << messages().shownTexts().join(QLatin1Char('|')).toStdString();
    // The rights still sit under the old name, so the refused rename moved nothing.
    EXPECT_EQ(rows(QStringLiteral("旧名组")), 2);

    QString caption;
    whenModal<ComEditView>([&caption](ComEditView *dialog) {
        caption = dialog->windowTitle();
        ClientDataSet &ds = *dialog->part().FDataSet;
        ds.edit();
        ds.fieldByName(QStringLiteral("gName")).setAsString(QStringLiteral("新名组"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk_New")), Qt::LeftButton);
        // A successful OK closes the dialog, so if it is still visible the save failed; the test
        // records the messages shown and cancels so the modal loop returns.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "not saved: " << messages().shownTexts().join(QLatin1Char('|')).toStdString();
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnCancel_New")),
                              Qt::LeftButton);
        }
    });
    w.action(QStringLiteral("aModifyGroup"))->trigger();
    EXPECT_EQ(caption, QStringLiteral("用户组别"));
    // The user's gName follows the rename.
    EXPECT_EQ(QueryValue(QStringLiteral("select gName from AppUser where ID = 941")).toString(),
              QStringLiteral("新名组"));
    EXPECT_EQ(rows(QStringLiteral("旧名组")), 0);
    EXPECT_EQ(rows(QStringLiteral("新名组")), 2);
    // Without this check the count of 2 under the new name could be met by the two stale seeded
    // rows; none of them may survive, so the two rows must be the carried ones.
    EXPECT_EQ(
        QueryValue(QStringLiteral("select count(*) from Sys_GroupFuncRight where UserGroupNo = '新名组' and "
                                  "RightDate = '2020-01-01'"))
            .toInt(),
        0);
    EXPECT_EQ(QueryValue(QStringLiteral("select count(*) from AppUserGroup where gName = '旧名组'")).toInt(),
              0);
    EXPECT_EQ(w.part().FGroupName, QStringLiteral("新名组"));
    // The window stays on the group under its new name, with its ticks reloaded.
    EXPECT_TRUE(w.part().Nodes[w.part().findNode(QStringLiteral("mnuCgsh"))].ticked);

    // The user keeps the rights at the next login.
    auto data = login(QStringLiteral("GM01"));
    zq::session::TfrmMain main(*data);
    EXPECT_TRUE(main.menuAction(QStringLiteral("mnuCgsh"))->isEnabled());
    EXPECT_TRUE(main.menuAction(QStringLiteral("mnuKh"))->isEnabled());
    // mnuCgdd appeared only in the stale rows, so a disabled entry shows they were not taken over.
    EXPECT_FALSE(main.menuAction(QStringLiteral("mnuCgdd"))->isEnabled());
}

TEST_F(PopedomTest, GroupsAreAddedAndDeletedUnlessAUserBelongsToThem)
{
    TfrmPopedom w;
    w.show();
    // The handler fills gName and bmid and presses OK without calling edit(), unlike the rename
    // handlers.
    whenModal<ComEditView>([](ComEditView *dialog) {
        ClientDataSet &ds = *dialog->part().FDataSet;
        ds.fieldByName(QStringLiteral("gName")).setAsString(QStringLiteral("临时组"));
        ds.fieldByName(QStringLiteral("bmid")).setAsInteger(4);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk_New")), Qt::LeftButton);
    });
    w.action(QStringLiteral("aAddGroup"))->trigger();
    // bmid 4 is stored as the text "4" in gMemo, the new group becomes current, and its mc column
    // shows BM's MC for ID 4.
    EXPECT_EQ(QueryValue(QStringLiteral("select gMemo from AppUserGroup where gName = '临时组'")).toString(),
              QStringLiteral("4"));
    EXPECT_EQ(w.part().FGroupName, QStringLiteral("临时组"));
    EXPECT_EQ(w.part().groups()->fieldByName(QStringLiteral("mc")).asString(),
              QueryValue(QStringLiteral("select MC from BM where ID = 4")).toString());

    // Referenced by a user: refused with the message, the group stays.
    chooseGroup(w, QStringLiteral("销售组"));
    messages().clearShown();
    w.action(QStringLiteral("aDeleteGroup"))->trigger();
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().last().text, QStringLiteral("用户组被【用户管理】引用,不能删除！"));
    EXPECT_EQ(QueryValue(QStringLiteral("select count(*) from AppUserGroup where gName = '销售组'")).toInt(),
              1);
    EXPECT_GT(rows(QStringLiteral("销售组")), 0);

    // Unreferenced: asked (default No), then gone with its rights.
    adminSql(
        QStringLiteral("insert into Sys_GroupFuncRight (CompanyCode, UserGroupNo, FuncNodeNo, ObjectName, "
                       "FuncItems, RightDate) values ('ZQ', '临时组', 'X1', 'mnuKh', '', '2026-01-01')"));
    chooseGroup(w, QStringLiteral("临时组"));
    messages().clearShown();
    // script queues the answer for the next question: No keeps the group, and on the second
    // trigger Yes deletes it.
    messages().script({QMessageBox::No});
    w.action(QStringLiteral("aDeleteGroup"))->trigger();
    EXPECT_EQ(messages().last().text, QStringLiteral("确定要删除此用户组别吗?"));
    EXPECT_EQ(messages().last().defaultButton, QMessageBox::No);
    EXPECT_EQ(QueryValue(QStringLiteral("select count(*) from AppUserGroup where gName = '临时组'")).toInt(),
              1);
    messages().script({QMessageBox::Yes});
    w.action(QStringLiteral("aDeleteGroup"))->trigger();
    EXPECT_EQ(QueryValue(QStringLiteral("select count(*) from AppUserGroup where gName = '临时组'")).toInt(),
              0);
    EXPECT_EQ(rows(QStringLiteral("临时组")), 0);
    // Once the group is deleted the window leaves it for another group.
    EXPECT_NE(w.part().FGroupName, QStringLiteral("临时组"));
}
