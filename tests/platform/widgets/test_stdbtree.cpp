#include "platform/widgets/messageservice.h"
#include "platform/widgets/stdbtree.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using zq::dataset::ClientDataSet;
using zq::widgets::TDataInfo;
using zq::widgets::TstDBTree;
using zq::widgets::TTreeOption;
using zq::widgets::TTreeOptions;
using zq::widgets::TTreeSortType;

namespace
{

struct Cat {
    int key;
    QVariant parent; // null: top level
    QString name;
    int xh;
};

// A category table: ItemType (key), ParentCode, TypeName, XH (an integer sort field).
std::unique_ptr<ClientDataSet> categories(const QList<Cat> &rows)
{
    using zq::wire::FieldDesc;
    zq::wire::DataPacket p;
    p.fields = {
        FieldDesc{QStringLiteral("ItemType"), zq::FieldType::Integer, 0, zq::UpdateRole::Data, false},
        FieldDesc{QStringLiteral("ParentCode"), zq::FieldType::Integer, 0, zq::UpdateRole::Data, false},
        FieldDesc{QStringLiteral("TypeName"), zq::FieldType::Text, 50, zq::UpdateRole::Data, false},
        FieldDesc{QStringLiteral("XH"), zq::FieldType::Integer, 0, zq::UpdateRole::Data, false}};
    for (const Cat &c : rows)
        p.rows << zq::wire::Row{c.key, c.parent, c.name, c.xh};
    p.eof = true;
    auto ds = std::make_unique<ClientDataSet>(QStringLiteral("ItemType"));
    ds->loadFromPacket(p);
    return ds;
}

// The standard little tree: 1 五金 {3 螺丝 {5 十字螺丝}, 4 螺母}, 2 工具, 6 扳手 whose parent 9 is missing.
QList<Cat> standardRows()
{
    return {{1, {}, QStringLiteral("五金"), 1},    {2, 0, QStringLiteral("工具"), 2},
            {3, 1, QStringLiteral("螺丝"), 10},    {4, 1, QStringLiteral("螺母"), 2},
            {5, 3, QStringLiteral("十字螺丝"), 1}, {6, 9, QStringLiteral("扳手"), 3}};
}

TDataInfo info(const QString &sortField = {})
{
    return {QStringLiteral("ItemType"), QStringLiteral("ParentCode"), QStringLiteral("TypeName"), sortField};
}

// "text(child,child)" of a node, children in tree order: the whole shape in one string.
QString shape(const QTreeWidgetItem *node)
{
    QString s = node->text(0);
    if (node->childCount() > 0) {
        QStringList parts;
        for (int i = 0; i < node->childCount(); ++i)
            parts << shape(node->child(i));
        s += QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return s;
}

QString shape(const TstDBTree &tree)
{
    QStringList parts;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        parts << shape(tree.topLevelItem(i));
    return parts.join(QLatin1Char(';'));
}

struct TreeFixture {
    std::unique_ptr<ClientDataSet> ds;
    TstDBTree tree;
    explicit TreeFixture(const QList<Cat> &rows = standardRows(),
                         TTreeOptions options = TTreeOption::RootNode,
                         const QString &sortField = QStringLiteral("XH"))
        : ds(categories(rows))
    {
        tree.setOptions(options);
        tree.setDataInfo(info(sortField));
        tree.setDataSet(ds.get());
    }
    void editRow(int key, const QString &field, const QVariant &value)
    {
        ASSERT_TRUE(ds->locate(QStringLiteral("ItemType"), key));
        ds->edit();
        ds->fieldByName(field).setValue(value);
        ds->post();
    }
};

} // namespace

TEST(StDBTree, BuildsTheHierarchyWithOrphansUnderTheRoot)
{
    TreeFixture f;
    // Siblings by the integer sort field: 4 (XH 2) before 3 (XH 10), 1 before 2 before 6.
    EXPECT_EQ(shape(f.tree), QStringLiteral("全部(五金(螺母,螺丝(十字螺丝)),工具,扳手)"));
    EXPECT_EQ(f.tree.nodeCount(), 6);
    // Key 0 of 工具 and the missing 9 of 扳手 name no row: both are orphans.
    EXPECT_EQ(f.tree.orphanKeys(), (QStringList{QStringLiteral("2"), QStringLiteral("6")}));
    EXPECT_EQ(TstDBTree::keyOf(f.tree.rootNode()), QString());
    EXPECT_EQ(f.tree.nodeOfKey(QStringLiteral("3"))->text(0), QStringLiteral("螺丝"));
    EXPECT_EQ(f.tree.keysOfKey(QStringLiteral("1")), (QStringList{QStringLiteral("1"), QStringLiteral("4"),
                                                                  QStringLiteral("3"), QStringLiteral("5")}));
    EXPECT_EQ(f.tree.keysOf(f.tree.rootNode()).size(), 6);
    EXPECT_TRUE(f.tree.keysOf(nullptr).isEmpty());
}

TEST(StDBTree, SortTypesOrderSiblings)
{
    const QList<Cat> rows = {
        {10, {}, QStringLiteral("b"), 2}, {2, {}, QStringLiteral("a"), 10}, {3, {}, QStringLiteral("B"), 1}};
    struct Case {
        const char *name;
        TTreeSortType type;
        QString expected;
    };
    const Case cases[] = {
        {"by integer field: 1 < 2 < 10 as padded text", TTreeSortType::SortByField, QStringLiteral("B;b;a")},
        {"by text: ordinal, upper case first", TTreeSortType::SortByText, QStringLiteral("B;a;b")},
        {"by key: integer keys in numeric order", TTreeSortType::SortByKey, QStringLiteral("a;B;b")},
    };
    for (const Case &c : cases) {
        TreeFixture f(rows, {}, QStringLiteral("XH"));
        if (c.type != TTreeSortType::SortByField)
            f.tree.setSortType(c.type);
        EXPECT_EQ(shape(f.tree), c.expected) << c.name;
        EXPECT_EQ(f.tree.sortType() == TTreeSortType::SortByField, !f.tree.dataInfo().sortField.isEmpty())
            << c.name;
    }
    EXPECT_EQ(TstDBTree::sortKeyText(2, zq::FieldType::Integer), QStringLiteral("         2"));
    EXPECT_EQ(TstDBTree::sortKeyText(3.14159, zq::FieldType::Float), QStringLiteral("    3.14"));
    EXPECT_EQ(TstDBTree::sortKeyText(QDate(2026, 3, 4), zq::FieldType::Date), QStringLiteral("20260304"));
}

TEST(StDBTree, DisplayFieldsJoinWithBlanksAndKeysCompareWithoutCase)
{
    using zq::wire::FieldDesc;
    zq::wire::DataPacket p;
    p.fields = {FieldDesc{QStringLiteral("BH"), zq::FieldType::Text, 10, zq::UpdateRole::Data, false},
                FieldDesc{QStringLiteral("SJ"), zq::FieldType::Text, 10, zq::UpdateRole::Data, false},
                FieldDesc{QStringLiteral("MC"), zq::FieldType::Text, 20, zq::UpdateRole::Data, false}};
    p.rows = {{QStringLiteral("ab"), QVariant(), QStringLiteral("甲")},
              {QStringLiteral("c"), QStringLiteral("AB"), QStringLiteral("乙")}};
    ClientDataSet ds;
    ds.loadFromPacket(p);
    TstDBTree tree;
    tree.setDataInfo({QStringLiteral("BH"), QStringLiteral("SJ"), QStringLiteral("BH,MC"), {}});
    tree.setDataSet(&ds);
    EXPECT_EQ(shape(tree), QStringLiteral("ab 甲(c 乙)"));
    EXPECT_EQ(tree.nodeOfKey(QStringLiteral("AB")), tree.topLevelItem(0));

    // A display field that does not exist: no tree at all.
    tree.setDataInfo({QStringLiteral("BH"), QStringLiteral("SJ"), QStringLiteral("BH,NOPE"), {}});
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    // An empty display list shows the key.
    tree.setDataInfo({QStringLiteral("BH"), QStringLiteral("SJ"), {}, {}});
    EXPECT_EQ(shape(tree), QStringLiteral("ab(c)"));
    // No parent field: nothing.
    tree.setDataInfo({QStringLiteral("BH"), QStringLiteral("PARENT"), {}, {}});
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

TEST(StDBTree, ACycleIsReportedOnceAndBothEndUnderTheRoot)
{
    zq::widgets::ScriptedMessages messages;
    const QList<Cat> rows = {{1, 2, QStringLiteral("甲"), 1}, {2, 1, QStringLiteral("乙"), 2}};
    TreeFixture f(rows, TTreeOptions(TTreeOption::RootNode) | TTreeOption::AutoCheckValid);
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_EQ(messages->shown().at(0).kind, zq::widgets::MessageKind::Error);
    EXPECT_EQ(messages->shown().at(0).text, QStringLiteral("2 --> 1"));
    EXPECT_EQ(shape(f.tree), QStringLiteral("全部(甲(乙))"));
    EXPECT_EQ(f.tree.orphanKeys(), QStringList{QStringLiteral("1")});

    // Without the option nothing is reported; the shape is the same.
    messages->clearShown();
    TreeFixture quiet(rows);
    EXPECT_TRUE(messages->shown().isEmpty());
    EXPECT_EQ(shape(quiet.tree), QStringLiteral("全部(甲(乙))"));

    // A row that names itself as parent.
    TreeFixture self({{7, 7, QStringLiteral("丙"), 1}},
                     TTreeOptions(TTreeOption::RootNode) | TTreeOption::AutoCheckValid);
    EXPECT_EQ(messages->shown().last().text, QStringLiteral("7"));
    EXPECT_EQ(shape(self.tree), QStringLiteral("全部(丙)"));
}

TEST(StDBTree, FollowsPostedInsertsEditsAndDeletes)
{
    TreeFixture f;
    QAbstractItemModelTester tester(f.tree.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    // An orphan moves under its parent as soon as a row with that key is posted.
    f.ds->append();
    EXPECT_EQ(f.tree.nodeCount(), 6) << "an unposted row is no node";
    f.ds->fieldByName(QStringLiteral("ItemType")).setValue(9);
    f.ds->fieldByName(QStringLiteral("ParentCode")).setValue(2);
    f.ds->fieldByName(QStringLiteral("TypeName")).setValue(QStringLiteral("手动工具"));
    f.ds->fieldByName(QStringLiteral("XH")).setValue(1);
    EXPECT_EQ(f.tree.nodeCount(), 6);
    f.ds->post();
    EXPECT_EQ(shape(f.tree), QStringLiteral("全部(五金(螺母,螺丝(十字螺丝)),工具(手动工具(扳手)))"));
    EXPECT_EQ(f.tree.orphanKeys(), QStringList{QStringLiteral("2")});

    // A cancelled insert leaves no trace.
    f.ds->append();
    f.ds->fieldByName(QStringLiteral("ItemType")).setValue(20);
    f.ds->cancel();
    EXPECT_EQ(f.tree.nodeCount(), 7);

    // Text and sort position follow an edit; a new parent moves the node with its children.
    f.editRow(4, QStringLiteral("XH"), 99);
    EXPECT_EQ(shape(f.tree), QStringLiteral("全部(五金(螺丝(十字螺丝),螺母),工具(手动工具(扳手)))"));
    f.editRow(3, QStringLiteral("ParentCode"), 2);
    EXPECT_EQ(shape(f.tree), QStringLiteral("全部(五金(螺母),工具(手动工具(扳手),螺丝(十字螺丝)))"));
    f.editRow(3, QStringLiteral("TypeName"), QStringLiteral("螺钉"));
    EXPECT_EQ(f.tree.nodeOfKey(QStringLiteral("3"))->text(0), QStringLiteral("螺钉"));

    // A changed key: the children wait under the root, and return when the key does.
    f.editRow(9, QStringLiteral("ItemType"), 19);
    EXPECT_EQ(shape(f.tree), QStringLiteral("全部(五金(螺母),工具(手动工具,螺钉(十字螺丝)),扳手)"));
    EXPECT_EQ(f.tree.nodeOfKey(QStringLiteral("9")), nullptr);
    f.editRow(19, QStringLiteral("ItemType"), 9);
    EXPECT_EQ(shape(f.tree), QStringLiteral("全部(五金(螺母),工具(手动工具(扳手),螺钉(十字螺丝)))"));

    // A deleted node goes; its children move under the root.
    ASSERT_TRUE(f.ds->locate(QStringLiteral("ItemType"), 3));
    f.ds->remove();
    EXPECT_EQ(shape(f.tree), QStringLiteral("全部(五金(螺母),十字螺丝,工具(手动工具(扳手)))"));
    EXPECT_EQ(f.tree.nodeOfKey(QStringLiteral("3")), nullptr);

    // Cancelling the change log rebuilds from the rows as they now stand.
    f.ds->cancelUpdates();
    EXPECT_EQ(shape(f.tree), QStringLiteral("全部(五金(螺母,螺丝(十字螺丝)),工具,扳手)"));

    // Closing clears; opening builds again.
    f.ds->close();
    EXPECT_EQ(f.tree.topLevelItemCount(), 0);
    EXPECT_EQ(f.tree.nodeCount(), 0);
}

TEST(StDBTree, RebuildKeepsSelectionAndExpansion)
{
    TreeFixture f;
    f.tree.expandAll();
    f.tree.nodeOfKey(QStringLiteral("3"))->setExpanded(false);
    ASSERT_TRUE(f.tree.selectKey(QStringLiteral("4")));
    QSignalSpy spy(&f.tree, &TstDBTree::selectedNodeChanged);
    f.ds->setIndexFieldNames(QStringLiteral("TypeName")); // a new view: rebuilt
    EXPECT_EQ(f.tree.selectedKey(), QStringLiteral("4"));
    EXPECT_EQ(f.tree.selectedText(), QStringLiteral("螺母"));
    EXPECT_TRUE(f.tree.nodeOfKey(QStringLiteral("1"))->isExpanded());
    EXPECT_FALSE(f.tree.nodeOfKey(QStringLiteral("3"))->isExpanded());
    EXPECT_TRUE(f.tree.rootNode()->isExpanded());
    EXPECT_EQ(spy.count(), 0) << "the selection did not change";
}

TEST(StDBTree, SelectionSignalsAndTracing)
{
    TreeFixture f(standardRows(), TTreeOptions(TTreeOption::RootNode) | TTreeOption::TraceNodeChange |
                                      TTreeOption::TraceDataChange);
    f.tree.expandAll();
    QSignalSpy spy(&f.tree, &TstDBTree::selectedNodeChanged);

    // Selecting a node moves the dataset to its row.
    ASSERT_TRUE(f.tree.selectKey(QStringLiteral("5")));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("5"));
    EXPECT_EQ(f.ds->fieldByName(QStringLiteral("TypeName")).asString(), QStringLiteral("十字螺丝"));

    // Moving the dataset moves the selection.
    ASSERT_TRUE(f.ds->locate(QStringLiteral("ItemType"), 2));
    EXPECT_EQ(f.tree.selectedKey(), QStringLiteral("2"));
    EXPECT_EQ(f.tree.nodeOfCurrentRow(), f.tree.nodeOfKey(QStringLiteral("2")));
    EXPECT_EQ(spy.last().at(0).toString(), QStringLiteral("2"));

    // A new key of the selected node is a selection change.
    f.editRow(2, QStringLiteral("ItemType"), 12);
    EXPECT_EQ(f.tree.selectedKey(), QStringLiteral("12"));
    EXPECT_EQ(spy.last().at(0).toString(), QStringLiteral("12"));
    f.editRow(12, QStringLiteral("ItemType"), 2);

    // The root is the empty key.
    f.tree.selectRoot();
    EXPECT_EQ(spy.last().at(0).toString(), QString());
    EXPECT_EQ(f.tree.selectedText(), QStringLiteral("全部"));

    // While the dataset is being edited a click on another node is refused.
    f.tree.resize(300, 400);
    f.tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.tree));
    f.tree.selectKey(QStringLiteral("1"));
    f.ds->edit();
    QSignalSpy refused(&f.tree, &TstDBTree::selectionRefused);
    const QRect rect = f.tree.visualItemRect(f.tree.nodeOfKey(QStringLiteral("4")));
    QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(f.tree.selectedKey(), QStringLiteral("1"));
    QTest::keyClick(&f.tree, Qt::Key_Down);
    EXPECT_EQ(refused.count(), 2);
    EXPECT_EQ(f.tree.selectedKey(), QStringLiteral("1"));
    f.ds->cancel();
    QTest::mouseClick(f.tree.viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(refused.count(), 2);
    EXPECT_EQ(f.tree.selectedKey(), QStringLiteral("4"));
    EXPECT_EQ(f.ds->fieldByName(QStringLiteral("ItemType")).asInteger(), 4);
}

TEST(StDBTree, MutexExpandCollapsesSiblings)
{
    const QList<Cat> rows = {{1, {}, QStringLiteral("甲"), 1},
                             {2, {}, QStringLiteral("乙"), 2},
                             {3, 1, QStringLiteral("甲一"), 1},
                             {4, 2, QStringLiteral("乙一"), 1}};
    TreeFixture f(rows, TTreeOptions(TTreeOption::RootNode) | TTreeOption::MutexExpand);
    f.tree.rootNode()->setExpanded(true);
    f.tree.nodeOfKey(QStringLiteral("1"))->setExpanded(true);
    QCoreApplication::processEvents();
    f.tree.nodeOfKey(QStringLiteral("2"))->setExpanded(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.tree.nodeOfKey(QStringLiteral("1"))->isExpanded());
    EXPECT_TRUE(f.tree.nodeOfKey(QStringLiteral("2"))->isExpanded());
    EXPECT_TRUE(f.tree.rootNode()->isExpanded());

    TreeFixture free(rows);
    free.tree.nodeOfKey(QStringLiteral("1"))->setExpanded(true);
    free.tree.nodeOfKey(QStringLiteral("2"))->setExpanded(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(free.tree.nodeOfKey(QStringLiteral("1"))->isExpanded());
}

TEST(StDBTree, WithoutRootNodeTheTopLevelHoldsTheNodes)
{
    TreeFixture f(standardRows(), {});
    EXPECT_EQ(f.tree.rootNode(), nullptr);
    EXPECT_EQ(shape(f.tree), QStringLiteral("五金(螺母,螺丝(十字螺丝));工具;扳手"));
    f.tree.selectRoot();
    EXPECT_EQ(f.tree.selectedKey(), QStringLiteral("1"));
    // A further packet of rows is followed too.
    f.ds->appendRows({zq::wire::Row{8, 6, QStringLiteral("活动扳手"), 1}});
    EXPECT_EQ(shape(f.tree), QStringLiteral("五金(螺母,螺丝(十字螺丝));工具;扳手(活动扳手)"));
}

TEST(StDBTree, UserDataComesFromTheNodesRow)
{
    auto ds = categories(standardRows());
    TstDBTree tree;
    tree.setOnAddData([](const ClientDataSet &d, int row) { return d.valueAt(row, 3).toInt() * 100; });
    tree.setDataInfo(info());
    tree.setDataSet(ds.get());
    EXPECT_EQ(TstDBTree::userDataOf(tree.nodeOfKey(QStringLiteral("3"))).toInt(), 1000);
    EXPECT_EQ(TstDBTree::parentKeyOf(tree.nodeOfKey(QStringLiteral("3"))), QStringLiteral("1"));
}
