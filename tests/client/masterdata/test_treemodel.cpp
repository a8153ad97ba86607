/*
 * Tests the tree-shaped master-data windows (item categories, departments and options) and the
 * category picker against a server session logged in as SYS. Each test opens a window on its part
 * through openWindow, drives it with trigger and set, and then checks both the tree and the tables
 * through scalar. ScriptedMessages captures every message shown and supplies scripted answers, so
 * a question must be scripted before the action that asks it. Refusals come from two sources: the
 * client checks of the part and, when UncheckedItemTypes skips those checks, the database itself.
 * Rows a test adds use codes from 9000 up and are deleted again within the same test.
 */
#include "client/data/datahelpers.h"
#include "client/data/global.h"
#include "client/data/windowregistry.h"
#include "client/masterdata/departfrm.h"
#include "client/masterdata/itemtypefrm.h"
#include "client/masterdata/masterdatawindows.h"
#include "client/masterdata/pub_projectfrm.h"
#include "client/masterdata/searchitemtypefrm.h"
#include "client/masterdata/treemodelfrm.h"
#include "client/support/sessionfixture.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dblineedit.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/pagecontrol.h"
#include "platform/widgets/stdbtree.h"

#include <QAction>
#include <QApplication>
#include <QTest>

using namespace zq::masterdata;
using zq::dataset::ClientDataSet;
using zq::widgets::MessageService;
using zq::widgets::ScriptedMessages;

namespace
{

// Runs a query through the session helper and returns its value; the params fill the ?
// placeholders in order, so names and codes need no quoting in the SQL.
QVariant scalar(const QString &sql, const QVariantList &params = {})
{
    return zq::session::QueryValue(sql, params);
}

// The whole tree as "text(child,child)", the root included.
QString shape(const QTreeWidgetItem *node)
{
    // A leaf gives its text alone, with no parentheses. A node with children gives its text
    // followed by its children in tree order, each handled the same way: a root 全部 with one child
    // 销售部, which has two children, gives "全部(销售部(销售一部,销售二部))".
    QString s = node->text(0);
    if (node->childCount() > 0) {
        QStringList parts;
        for (int i = 0; i < node->childCount(); ++i)
            parts << shape(node->child(i));
        s += QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return s;
}

// An item-category window whose client-side checks can be skipped, so the database's own
// refusals (guard step, unique key) are what a test meets, as with another user's change that
// lands between the check and the save.
class UncheckedItemTypes : public TItemTypeFrm
{
public:
    // True from construction, so both overridden checks are skipped until a test sets this to
    // false; the last step of TheDatabaseRefusesWhatSlipsPastTheClientChecks does that to delete
    // through the usual path.
    bool skipChecks = true;

protected:
    // While skipping, no client-side reference or child check runs, so the delete reaches the
    // database and only its own refusal can stop it.
    void checkDelete(const QVariant &key) override
    {
        if (!skipChecks)
            TItemTypeFrm::checkDelete(key);
    }
    // While skipping, duplicate and empty-field checks are bypassed, so a code already in the
    // table is sent on and meets the unique key.
    void checkRecord(ClientDataSet &ds) override
    {
        if (!skipChecks)
            TItemTypeFrm::checkRecord(ds);
    }
};

// Fixture with a logged-in session per test; windows opened here read and write through that
// session.
class TreeWindowTest : public ServerSessionTest
{
protected:
    void SetUp() override
    {
        ServerSessionTest::SetUp();
        // The session stays alive for the whole test; ASSERT_TRUE ends SetUp, and with it the
        // test, if the login fails.
        m_data = login(QStringLiteral("SYS"));
        ASSERT_TRUE(m_data);
    }
    void TearDown() override
    {
        // Released before the base teardown runs, so no session outlives the server fixture it was
        // opened against.
        m_data.reset();
        ServerSessionTest::TearDown();
    }

    // Shows the window and makes it the active window, so key clicks and the focusWidget checks
    // reach it; EXPECT rather than ASSERT lets the window still be returned if activation times
    // out.
    static std::unique_ptr<TTreeModelFrm> openWindow(std::unique_ptr<TreeModelPart> part)
    {
        auto w = std::make_unique<TTreeModelFrm>(std::move(part));
        w->show();
        QApplication::setActiveWindow(w.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    // A missing or disabled action fails here instead of doing nothing silently; being ASSERTs in
    // a helper, they end only this helper, and the test carries on.
    static void trigger(TTreeModelFrm &w, const char *action)
    {
        QAction *a = w.action(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
    }
    static void set(TTreeModelFrm &w, const char *field, const QVariant &value)
    {
        // edit() is called only when the data set is not already editing, so several set calls in
        // a row share one edit, and a row being inserted is not switched to editing.
        ClientDataSet &ds = w.part().dataSet();
        if (!ds.isEditing())
            ds.edit();
        ds.fieldByName(QString::fromLatin1(field)).setValue(value);
    }

    std::unique_ptr<zq::session::TData> m_data;
};

} // namespace

// The root 全部 heads the tree, key "1" is 原材料, and the browse page (index 0) starts with save
// disabled.
TEST_F(TreeWindowTest, ItemCategoriesShowTheDemoTreeAndAddUnderTheSelectedNode)
{
    ScriptedMessages messages;
    auto w = openWindow(std::make_unique<TItemTypeFrm>());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("货品类别"));
    ASSERT_NE(w->tree()->rootNode(), nullptr);
    EXPECT_EQ(w->tree()->rootNode()->text(0), QStringLiteral("全部"));
    const QTreeWidgetItem *raw = w->tree()->nodeOfKey(QStringLiteral("1"));
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->text(0), QStringLiteral("原材料"));
    // Its children are the rows naming it as parent, ordered by name.
    QStringList children, expected;
    // The expected children are the rows whose ParentCode is 1, sorted by name, so the tree must
    // list siblings in that same sorted order.
    for (int i = 0; i < raw->childCount(); ++i)
        children << raw->child(i)->text(0);
    ClientDataSet &q = zq::session::AcquireTempDataSet();
    q.setCommandText(QStringLiteral("select TypeName from Pub_ItemType where ParentCode = 1"));
    q.open();
    for (int row = 0; row < q.recordCount(); ++row)
        expected << q.valueAt(row, 0).toString();
    q.close();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(children, expected);
    // One node for every row of Pub_ItemType.
    EXPECT_EQ(w->tree()->nodeCount(), scalar(QStringLiteral("select count(*) from Pub_ItemType")).toInt());
    EXPECT_EQ(w->pages()->currentIndex(), 0);
    EXPECT_FALSE(w->action(QStringLiteral("acSave"))->isEnabled());

    // New under the selected category: the parent comes from the tree.
    ASSERT_TRUE(w->tree()->selectKey(QStringLiteral("1")));
    // Insert switches to the details page (index 1), enables save, and disables insert, delete,
    // search, all, print and the Excel export until the row is saved or cancelled.
    trigger(*w, "acInsert");
    EXPECT_EQ(w->pages()->currentIndex(), 1);
    EXPECT_TRUE(w->action(QStringLiteral("acSave"))->isEnabled());
    EXPECT_FALSE(w->action(QStringLiteral("acInsert"))->isEnabled());
    EXPECT_FALSE(w->action(QStringLiteral("acDelete"))->isEnabled());
    for (const char *name : {"acSearch", "acAll", "acPrint", "pmnExcel"})
        EXPECT_FALSE(w->action(QString::fromLatin1(name))->isEnabled()) << name;
    // Both the parent's code and its caption are taken from the node selected before insert.
    EXPECT_EQ(w->part().dataSet().fieldByName(QStringLiteral("ParentCode")).asInteger(), 1);
    EXPECT_EQ(w->part().dataSet().fieldByName(QStringLiteral("ParentName")).asString(),
              QStringLiteral("原材料"));
    // The code is typed into its editor rather than set on the field, so the editor's own write to
    // the data set is what is saved.
    auto *code = qobject_cast<zq::widgets::DbLineEdit *>(w->editorOf(QStringLiteral("ItemType")));
    ASSERT_NE(code, nullptr);
    code->setFocus();
    QTest::keyClicks(code, QStringLiteral("9015"));
    set(*w, "TypeName", QStringLiteral("紧固件's \"100%\""));
    trigger(*w, "acSave");
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select ParentCode from Pub_ItemType where ItemType = 9015")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select TypeName from Pub_ItemType where ItemType = 9015")).toString(),
              QStringLiteral("紧固件's \"100%\""));
    ASSERT_NE(w->tree()->nodeOfKey(QStringLiteral("9015")), nullptr);
    // After the save, the new node sits under node 1 without the tree being opened again.
    EXPECT_EQ(w->tree()->nodeOfKey(QStringLiteral("9015"))->parent(),
              w->tree()->nodeOfKey(QStringLiteral("1")));
    EXPECT_FALSE(w->part().hasChanges());

    // It can be moved with the parent picker's result, and deleted again.
    w->tree()->selectKey(QStringLiteral("9015"));
    // Moves the row as a parent picker's result would, by key and caption; the save then
    // re-parents the node in the tree.
    w->part().setParent(QStringLiteral("2"), QStringLiteral("产成品"));
    trigger(*w, "acSave");
    EXPECT_EQ(scalar(QStringLiteral("select ParentCode from Pub_ItemType where ItemType = 9015")).toInt(), 2);
    EXPECT_EQ(w->tree()->nodeOfKey(QStringLiteral("9015"))->parent(),
              w->tree()->nodeOfKey(QStringLiteral("2")));
    // Yes answers the delete question; its default button is No, so a bare Enter would keep the
    // row.
    messages->script({QMessageBox::Yes});
    w->tree()->selectKey(QStringLiteral("9015"));
    trigger(*w, "acDelete");
    EXPECT_EQ(messages->last().text, QStringLiteral("确定要删除吗?"));
    EXPECT_EQ(messages->last().title, QStringLiteral("资料删除"));
    EXPECT_EQ(messages->last().defaultButton, QMessageBox::No);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Pub_ItemType where ItemType = 9015")).toInt(), 0);
    EXPECT_EQ(w->tree()->nodeOfKey(QStringLiteral("9015")), nullptr);
}

// Each refused save must show exactly one message, keep the row in editing, and put focus on the
// editor named in the case.
TEST_F(TreeWindowTest, ItemCategoryRefusals)
{
    ScriptedMessages messages;
    auto w = openWindow(std::make_unique<TItemTypeFrm>());
    struct Case {
        const char *name;
        QVariant code;
        QString typeName;
        QString message;
        QString focus;
    };
    const Case cases[] = {
        {"no code", QVariant(), QStringLiteral("甲"), QStringLiteral("字段 [类型代码] 不能为空！"),
         QStringLiteral("edItemType")},
        {"no name", 9071, QString(), QStringLiteral("字段 [类型名称] 不能为空！"),
         QStringLiteral("edTypeName")},
        {"another category's code", 11, QStringLiteral("乙"),
         QStringLiteral("已有同名类型代码，请重新设置类型代码"), QStringLiteral("edItemType")},
    };
    for (const Case &c : cases) {
        // Cleared for every case so the count of one checks that this case alone showed a single
        // message.
        messages->clearShown();
        w->tree()->selectRoot();
        trigger(*w, "acInsert");
        set(*w, "ItemType", c.code);
        set(*w, "TypeName", c.typeName);
        trigger(*w, "acSave");
        ASSERT_EQ(messages->shown().size(), 1) << c.name;
        EXPECT_EQ(messages->last().text, c.message) << c.name;
        EXPECT_TRUE(w->part().isEditing()) << c.name;
        EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                  c.focus)
            << c.name;
        // Cancel discards the refused row, leaving no pending change before the next case.
        trigger(*w, "asCancelDS");
        EXPECT_FALSE(w->part().hasChanges()) << c.name;
    }
    // None of the refused names reached the table.
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from Pub_ItemType where TypeName in ('甲', '乙')")).toInt(),
        0);

    // Keeping one's own code is no duplicate; taking another category's code is.
    w->tree()->selectKey(QStringLiteral("13"));
    ASSERT_EQ(w->part().dataSet().fieldByName(QStringLiteral("ItemType")).asInteger(), 13);
    messages->clearShown();
    set(*w, "TypeName", QStringLiteral("包装物"));
    // Saving a row under its own code is not taken for a duplicate of itself.
    trigger(*w, "acSave");
    EXPECT_TRUE(messages->shown().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select TypeName from Pub_ItemType where ItemType = 13")).toString(),
              QStringLiteral("包装物"));
    set(*w, "ItemType", 14);
    trigger(*w, "acSave");
    EXPECT_EQ(messages->last().text, QStringLiteral("已有同名类型代码，请重新设置类型代码"));
    trigger(*w, "asCancelDS");
    // A category that items use keeps its code: the items would lose their category.
    set(*w, "ItemType", 9072);
    trigger(*w, "acSave");
    EXPECT_EQ(messages->last().text, QStringLiteral("该代码已被引用，不能修改！"));
    trigger(*w, "asCancelDS");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Pub_ItemType where ItemType = 13")).toInt(), 1);

    // A category with sub-categories, and one that items use, cannot be deleted.
    messages->clearShown();
    // Category 1 has sub-categories, which is checked before references, and it gets its own
    // title.
    w->tree()->selectKey(QStringLiteral("1"));
    trigger(*w, "acDelete");
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_EQ(messages->last().text, QStringLiteral("存在子节点，不能删除！"));
    EXPECT_EQ(messages->last().title, QStringLiteral("删除出错"));
    w->tree()->selectKey(QStringLiteral("11"));
    trigger(*w, "acDelete");
    EXPECT_EQ(messages->last().text, QStringLiteral("该数据已被引用,不能删除！"));
    EXPECT_EQ(messages->last().title, QStringLiteral("资料删除失败"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Pub_ItemType where ItemType in (1, 11)")).toInt(),
              2);

    // The selection stays while a row is edited.
    w->tree()->expandAll();
    w->tree()->selectKey(QStringLiteral("11"));
    w->part().dataSet().edit();
    messages->clearShown();
    const QRect rect = w->tree()->visualItemRect(w->tree()->nodeOfKey(QStringLiteral("2")));
    QTest::mouseClick(w->tree()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(messages->last().text, QStringLiteral("数据处于编辑状态，不能移动节点！"));
    EXPECT_EQ(w->tree()->selectedKey(), QStringLiteral("11"));

    // "返回" with an edit pending asks; No stays.
    set(*w, "TypeName", QStringLiteral("钢材料"));
    // No to the exit question keeps the window open with the edit pending; the cancel then drops
    // it.
    messages->script({QMessageBox::No});
    trigger(*w, "acReturn");
    EXPECT_EQ(messages->last().text, QStringLiteral("确定要退出吗?"));
    EXPECT_TRUE(w->isVisible());
    trigger(*w, "asCancelDS");
}

// With the client checks skipped, the database refuses alone, and its refusals are shown with
// their own message kinds.
TEST_F(TreeWindowTest, TheDatabaseRefusesWhatSlipsPastTheClientChecks)
{
    ScriptedMessages messages;
    auto part = std::make_unique<UncheckedItemTypes>();
    UncheckedItemTypes *unchecked = part.get();
    auto w = openWindow(std::move(part));

    // A reference that the client check did not see: the guard step refuses the delete and
    // nothing of it stays.
    const QString leaf =
        scalar(QStringLiteral(
                   "select top 1 T.ItemType from Pub_ItemType T where exists (select 1 from HP H where "
                   "H.HPLBID = T.ItemType) and not exists (select 1 from Pub_ItemType C where "
                   "C.ParentCode = T.ItemType) order by T.ItemType"))
            .toString();
    ASSERT_FALSE(leaf.isEmpty());
    messages->script({QMessageBox::Yes});
    ASSERT_TRUE(w->tree()->selectKey(leaf));
    trigger(*w, "acDelete");
    // The database refusal is shown as an error with the same text as the client check, and both
    // the row and its node remain.
    EXPECT_EQ(messages->last().kind, zq::widgets::MessageKind::Error);
    EXPECT_EQ(messages->last().text, QStringLiteral("该数据已被引用,不能删除！"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Pub_ItemType where ItemType = ?"), {leaf}).toInt(),
              1);
    EXPECT_NE(w->tree()->nodeOfKey(leaf), nullptr);
    EXPECT_FALSE(w->part().hasChanges());

    // A code another user saved meanwhile: the unique key refuses it, the row is edited
    // again with its old (empty) code and nothing half-saved.
    messages->clearShown();
    w->tree()->selectRoot();
    trigger(*w, "acInsert");
    set(*w, "ItemType", 21);
    set(*w, "TypeName", QStringLiteral("重复的类别"));
    // Code 21 already belongs to 电动工具; with no duplicate check on the client, the unique key
    // refuses the insert.
    trigger(*w, "acSave");
    ASSERT_FALSE(messages->shown().isEmpty());
    // The first message is of the reconcile kind, and the row stays in insert with its code back
    // to empty, ready to be corrected.
    EXPECT_EQ(messages->shown().first().kind, zq::widgets::MessageKind::Reconcile);
    EXPECT_TRUE(messages->shown().first().text.contains(QStringLiteral("已存在")))
        << messages->shown().first().text.toStdString();
    EXPECT_TRUE(w->part().isEditing());
    EXPECT_TRUE(w->part().dataSet().fieldByName(QStringLiteral("ItemType")).isNull());
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from Pub_ItemType where TypeName = '重复的类别'")).toInt(), 0);
    // Corrected, it saves.
    set(*w, "ItemType", 9073);
    messages->clearShown();
    trigger(*w, "acSave");
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select TypeName from Pub_ItemType where ItemType = 9073")).toString(),
              QStringLiteral("重复的类别"));
    // The refused insert left the existing category 21 untouched.
    EXPECT_EQ(scalar(QStringLiteral("select TypeName from Pub_ItemType where ItemType = 21")).toString(),
              QStringLiteral("电动工具"));
    EXPECT_FALSE(w->part().hasChanges());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Pub_ItemType where ItemType = 9073")).toInt(), 1);
    // The checks are switched back on before the cleanup, so the delete of 9073 takes the usual
    // path.
    unchecked->skipChecks = false;
    messages->script({QMessageBox::Yes});
    w->tree()->selectKey(QStringLiteral("9073"));
    trigger(*w, "acDelete");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Pub_ItemType where ItemType = 9073")).toInt(), 0);
}

TEST_F(TreeWindowTest, DepartmentsShowTheUsersScopeAndProtectReferencedRows)
{
    ScriptedMessages messages;
    zq::session::TGlobal global;
    // With the user's scope set to departments 4, 5 and 6, the tree shows only those three under
    // the root.
    global.rights().SetDepartmentScope(QStringLiteral("4,5,6"));
    auto w = openWindow(std::make_unique<TDepartFrm>());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("部门资料"));
    EXPECT_EQ(shape(w->tree()->rootNode()), QStringLiteral("全部(销售部(销售一部,销售二部))"));

    // A department that employees belong to cannot be deleted.
    w->tree()->selectKey(QStringLiteral("5"));
    // Department 5 is referenced, so the delete is refused; the message lists the tables that may
    // refer to a department.
    trigger(*w, "acDelete");
    EXPECT_EQ(messages->last().text, QStringLiteral("部门可能被【仓库，员工，用户组】引用,不能删除！"));

    // A new department: no parent from the tree; a code that exists (even outside the scope)
    // is refused.
    w->tree()->selectKey(QStringLiteral("4"));
    trigger(*w, "acInsert");
    // Unlike item categories, a new department takes no parent from the selected node, and it
    // starts with ZT false.
    EXPECT_TRUE(w->part().dataSet().fieldByName(QStringLiteral("ParentCode")).isNull());
    EXPECT_FALSE(w->part().dataSet().fieldByName(QStringLiteral("ZT")).asBoolean());
    set(*w, "ID", 2);
    set(*w, "MC", QStringLiteral("销售三部"));
    // ID 2 lies outside the scope yet exists in BM, and it is still refused as a duplicate.
    trigger(*w, "acSave");
    EXPECT_EQ(messages->last().text, QStringLiteral("已有同名类型代码，请重新设置部门代码"));
    set(*w, "ID", 9064);
    // The parent is given as a picker's result; after the save the new node appears under
    // department 4.
    w->part().setParent(QStringLiteral("4"), QStringLiteral("销售部"));
    trigger(*w, "acSave");
    EXPECT_EQ(scalar(QStringLiteral("select ParentCode from BM where ID = 9064")).toInt(), 4);
    ASSERT_NE(w->tree()->nodeOfKey(QStringLiteral("9064")), nullptr);
    EXPECT_EQ(w->tree()->nodeOfKey(QStringLiteral("9064"))->parent(),
              w->tree()->nodeOfKey(QStringLiteral("4")));

    // Picker mode returns the department's name.
    w->setSelectMode(true);
    EXPECT_EQ(w->action(QStringLiteral("acReturn"))->text(), QStringLiteral("取消退出"));
    EXPECT_TRUE(w->action(QStringLiteral("aSelectExit"))->isVisible());
    w->tree()->selectKey(QStringLiteral("9064"));
    trigger(*w, "aSelectExit");
    EXPECT_TRUE(w->part().chosen());
    EXPECT_EQ(w->part().selectedName(), QStringLiteral("销售三部"));
    EXPECT_EQ(w->part().selectedId(), QStringLiteral("9064"));
    // The department added above is removed directly in the table.
    adminSql(QStringLiteral("delete from BM where ID = 9064"));
}

TEST_F(TreeWindowTest, OptionsAreAddedUnderACategoryWithUniqueNames)
{
    ScriptedMessages messages;
    auto w = openWindow(std::make_unique<TPub_ProjectFrm>());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("选项基本资料"));
    // The window opens with the root selected, where insert is refused.
    EXPECT_EQ(w->tree()->selectedNode(), w->tree()->rootNode());

    // Not at the root, and not on an option (third level).
    trigger(*w, "acInsert");
    EXPECT_EQ(messages->last().text, QStringLiteral("请先在左边选择基本信息类别！"));
    EXPECT_FALSE(w->part().isEditing());
    const QString nation = scalar(QStringLiteral("select ItemType from Pub_Project where TypeName = ?"),
                                  {QStringLiteral("民族")})
                               .toString();
    ASSERT_FALSE(nation.isEmpty());
    const QString han = scalar(QStringLiteral("select ItemType from Pub_Project where TypeName = ?"),
                               {QStringLiteral("汉族")})
                            .toString();
    // 汉族 is an option at the third level, and inserting under it is refused with the same message
    // as at the root.
    ASSERT_TRUE(w->tree()->selectKey(han));
    messages->clearShown();
    trigger(*w, "acInsert");
    EXPECT_EQ(messages->last().text, QStringLiteral("请先在左边选择基本信息类别！"));

    ASSERT_TRUE(w->tree()->selectKey(nation));
    trigger(*w, "acInsert");
    ASSERT_TRUE(w->part().isEditing());
    // Insert under a category gives a positive generated code and the category as parent.
    const qint64 code = w->part().dataSet().fieldByName(QStringLiteral("ItemType")).asInteger();
    EXPECT_GT(code, 0);
    EXPECT_EQ(w->part().dataSet().fieldByName(QStringLiteral("ParentCode")).asString(), nation);
    set(*w, "TypeName", QStringLiteral("汉族"));
    messages->clearShown();
    trigger(*w, "acSave");
    // A name that already exists is refused; here 汉族, which is in the same category.
    EXPECT_EQ(messages->last().text, QStringLiteral("已有同名，请重新设置名称"));
    set(*w, "TypeName", QStringLiteral("鄂温克族"));
    messages->clearShown();
    trigger(*w, "acSave");
    EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(
        scalar(QStringLiteral("select ParentCode from Pub_Project where ItemType = ?"), {code}).toString(),
        nation);
    // The option list of the category offers it now.
    QStringList options;
    // The category's option list, looked up by the category's name, includes the new option once
    // it is saved.
    zq::session::FillProjectOptions(options, QStringLiteral("民族"));
    EXPECT_TRUE(options.contains(QStringLiteral("鄂温克族")));

    // A category with options cannot be deleted; the new option can.
    w->tree()->selectKey(nation);
    // The category has options, so it is refused as having children; the new option is a leaf and
    // can be deleted.
    trigger(*w, "acDelete");
    EXPECT_EQ(messages->last().text, QStringLiteral("存在子节点，不能删除！"));
    messages->script({QMessageBox::Yes});
    w->tree()->selectKey(QString::number(code));
    trigger(*w, "acDelete");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Pub_Project where ItemType = ?"), {code}).toInt(),
              0);
}

TEST_F(TreeWindowTest, TreePickerKindsAndChoice)
{
    struct Case {
        const char *kind;
        QString caption;
        QString key; // a node the kind's tree has
        QString text;
    };
    // Each kind sets the caption and which tree is shown; an empty kind shows item categories, and
    // the options case finds its key by name because the code is generated.
    const Case cases[] = {
        {"", QStringLiteral("选择货品类别"), QStringLiteral("22"), QStringLiteral("手动工具")},
        {"ItemType", QStringLiteral("选择上级货品类别"), QStringLiteral("11"), QStringLiteral("钢材")},
        {"DEPART", QStringLiteral("选择上级部门"), QStringLiteral("6"), QStringLiteral("销售二部")},
        {"pub_project", QStringLiteral("选择上级名称"), {}, QStringLiteral("民族")},
    };
    for (const Case &c : cases) {
        TSearchItemTypeFrm picker;
        picker.setKind(QString::fromLatin1(c.kind));
        EXPECT_EQ(picker.windowTitle(), c.caption) << c.kind;
        // After opening, the root is the selected node.
        picker.openTree();
        EXPECT_EQ(picker.tree()->selectedNode(), picker.tree()->rootNode()) << c.kind;
        QString key = c.key;
        if (key.isEmpty())
            key = scalar(QStringLiteral("select ItemType from Pub_Project where TypeName = ?"), {c.text})
                      .toString();
        ASSERT_TRUE(picker.tree()->selectKey(key)) << c.kind;
        // Choosing copies the selected node's key and caption into FChosenKey and FChosenText.
        ASSERT_TRUE(picker.choose());
        EXPECT_EQ(picker.FChosenKey, key) << c.kind;
        EXPECT_EQ(picker.FChosenText, c.text) << c.kind;
    }

    // Shown modally: a double-click on a node chooses it.
    TSearchItemTypeFrm picker;
    // The callback runs once the picker is shown modally; a double-click on node 31 chooses it and
    // accepts the dialog.
    whenModal<TSearchItemTypeFrm>([](TSearchItemTypeFrm *p) {
        QTreeWidgetItem *node = p->tree()->nodeOfKey(QStringLiteral("31"));
        p->tree()->setCurrentItem(node);
        Q_EMIT p->tree()->itemDoubleClicked(node, 0);
    });
    EXPECT_EQ(picker.exec(), QDialog::Accepted);
    EXPECT_EQ(picker.FChosenKey, QStringLiteral("31"));
    EXPECT_EQ(picker.FChosenText, QStringLiteral("五金配件"));
    // After exec returns, the picker's data set is closed.
    EXPECT_FALSE(picker.dataSet().isActive());
}

TEST_F(TreeWindowTest, TheTreeWindowsAreRegistered)
{
    // After registration, each tree window can be found by its class name.
    registerMasterDataWindows();
    for (const char *name : {"TItemTypeFrm", "TDepartFrm", "TPub_ProjectFrm"})
        EXPECT_TRUE(zq::session::IsWindowClassRegistered(QString::fromLatin1(name))) << name;
}

TEST_F(TreeWindowTest, Screenshots)
{
    // Each window is created in its own block, so it is destroyed before the next one opens; the
    // short waits let layout and painting settle before the grab.
    ScreenshotLook look;
    {
        auto w = openWindow(std::make_unique<TItemTypeFrm>());
        w->resize(900, 560);
        w->tree()->selectKey(QStringLiteral("12"));
        QTest::qWait(50);
        EXPECT_TRUE(w->grab().save(screenshotPath(QStringLiteral("itemtype-list.png"))));
        // acModify is taken to switch to the details page, so the second shot shows the selected
        // category's fields.
        w->action(QStringLiteral("acModify"))->trigger();
        QTest::qWait(20);
        EXPECT_TRUE(w->grab().save(screenshotPath(QStringLiteral("itemtype-details.png"))));
    }
    {
        auto w = openWindow(std::make_unique<TDepartFrm>());
        w->resize(900, 560);
        w->tree()->selectKey(QStringLiteral("5"));
        QTest::qWait(50);
        EXPECT_TRUE(w->grab().save(screenshotPath(QStringLiteral("department.png"))));
    }
    {
        auto w = openWindow(std::make_unique<TPub_ProjectFrm>());
        w->resize(900, 560);
        QTest::qWait(50);
        EXPECT_TRUE(w->grab().save(screenshotPath(QStringLiteral("options.png"))));
    }
    {
        TSearchItemTypeFrm picker;
        picker.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&picker));
        QTest::qWait(50);
        EXPECT_TRUE(picker.grab().save(screenshotPath(QStringLiteral("category-picker.png"))));
    }
}

// Shortcuts reach the window's commands from both the tree and the editors.
TEST_F(TreeWindowTest, TheKeysRunTheCommands)
{
    ScriptedMessages messages;
    auto w = openWindow(std::make_unique<TItemTypeFrm>());
    ClientDataSet &ds = w->part().dataSet();
    ASSERT_TRUE(w->tree()->selectKey(QStringLiteral("1")));
    w->tree()->setFocus();

    // Ctrl+N adds under the selected node on the details page; Ctrl+S saves.
    QTest::keyClick(w->tree(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(w->pages()->currentIndex(), 1);
    ASSERT_EQ(ds.state(), ClientDataSet::State::Insert);
    set(*w, "ItemType", 9016);
    set(*w, "TypeName", QStringLiteral("键盘类别"));
    // Esc while adding asks first; No stays.
    messages->script({QMessageBox::No});
    QTest::keyClick(w->editorOf(QStringLiteral("TypeName")), Qt::Key_Escape);
    EXPECT_EQ(messages->last().text, QStringLiteral("确定要退出吗?"));
    EXPECT_EQ(messages->last().title, QStringLiteral("退出"));
    EXPECT_TRUE(w->isVisible());
    QTest::keyClick(w->editorOf(QStringLiteral("TypeName")), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(scalar(QStringLiteral("select ParentCode from Pub_ItemType where ItemType = 9016")).toInt(), 1);
    EXPECT_FALSE(w->part().hasChanges());

    // Ctrl+Up goes to the previous row.
    ASSERT_TRUE(w->tree()->selectKey(QStringLiteral("9016")));
    const int row = ds.recNo();
    // The new row must not be the first one, so a previous row exists for Ctrl+Up to move to.
    ASSERT_GT(row, 1);
    QTest::keyClick(w->tree(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(ds.recNo(), row - 1);

    // Ctrl+D deletes the selected leaf after the question.
    ASSERT_TRUE(w->tree()->selectKey(QStringLiteral("9016")));
    messages->script({QMessageBox::Yes});
    QTest::keyClick(w->tree(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(messages->last().text, QStringLiteral("确定要删除吗?"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Pub_ItemType where ItemType = 9016")).toInt(), 0);

    // Ctrl+P shows the grid in the print preview.
    QString preview;
    // The window itself counts as a modal QDialog and is skipped; the first other modal dialog has
    // its class recorded and is rejected, so the test is not blocked.
    whenModal<QDialog>([&preview, &w](QDialog *d) {
        if (d == w.get())
            return;
        preview = QString::fromLatin1(d->metaObject()->className());
        d->reject();
    });
    QTest::keyClick(w->tree(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(preview, QStringLiteral("QPrintPreviewDialog"));

    // Esc with nothing pending closes at once.
    const int asked = messages->shown().size();
    QTest::keyClick(w->tree(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(messages->shown().size(), asked);
}
