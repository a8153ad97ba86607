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

namespace
{

// The parent key a row of the dataset holds now ("" for null).
QString parentIn(const ClientDataSet &ds, int key)
{
    const QVariant v = ds.lookup(QStringLiteral("ItemType"), {key}, QStringLiteral("ParentCode"));
    return v.isNull() ? QString() : v.toString();
}

// The change log as an apply would send it, one "kind key field=value..." per row, sorted.
QStringList changeLog(const ClientDataSet &ds)
{
    QStringList lines;
    for (const zq::wire::RowChange &c : ds.changeSet()) {
        using Kind = zq::wire::RowChange::Kind;
        const QVariantMap &keyed = c.kind == Kind::Insert ? c.newValues : c.oldValues;
        QString line = QStringLiteral("%1 %2")
                           .arg(c.kind == Kind::Insert   ? QStringLiteral("I")
                                : c.kind == Kind::Delete ? QStringLiteral("D")
                                                         : QStringLiteral("M"))
                           .arg(keyed.value(QStringLiteral("ItemType")).toString());
        if (c.kind == Kind::Modify)
            for (auto it = c.newValues.cbegin(); it != c.newValues.cend(); ++it)
                line += QStringLiteral(" %1=%2").arg(it.key(), it.value().toString());
        lines << line;
    }
    lines.sort();
    return lines;
}

// Each node as "key<key of the node above it>", sorted: where every row hangs, whatever the order
// of siblings with equal sort keys.
QStringList links(const TstDBTree &tree)
{
    QStringList lines;
    for (const QString &key : tree.keysOf(tree.rootNode() ? tree.rootNode() : tree.invisibleRootItem()))
        if (!key.isEmpty())
            lines << key + QLatin1Char('<') + TstDBTree::keyOf(tree.nodeOfKey(key)->parent());
    lines.sort();
    return lines;
}

// The tree as incremental changes left it hangs every row where a tree built afresh from the
// dataset does.
void expectInStep(TstDBTree &tree, const char *name)
{
    const QStringList incremental = links(tree);
    const QStringList orphans = tree.orphanKeys();
    tree.rebuild();
    EXPECT_EQ(incremental, links(tree)) << name << ": the tree is out of step with the dataset";
    EXPECT_EQ(orphans, tree.orphanKeys()) << name;
}

// The dataset views the strong link must work in: rows in load order (a post changes one row
// in place) and rows sorted (a post re-lays the view out), each with and without tracing.
struct ViewCase {
    const char *name;
    QString index; // sort fields of the dataset; empty: load order
    TTreeOptions extra;
};
const ViewCase viewCases[] = {
    {"load order", {}, {}},
    {"sorted by name", QStringLiteral("TypeName"), {}},
    {"load order, tracing", {}, TTreeOptions(TTreeOption::TraceDataChange) | TTreeOption::TraceNodeChange},
    {"sorted by key, tracing", QStringLiteral("ItemType"),
     TTreeOptions(TTreeOption::TraceDataChange) | TTreeOption::TraceNodeChange},
};

TTreeOptions strong(TTreeOptions extra = {})
{
    return TTreeOptions(TTreeOption::RootNode) | TTreeOption::StrongLink | extra;
}

} // namespace

TEST(StDBTreeStrongLink, AChangedKeyIsWrittenIntoChildrenAndGrandchildren)
{
    for (const ViewCase &c : viewCases) {
        TreeFixture f(standardRows(), strong(c.extra));
        f.ds->setIndexFieldNames(c.index);
        f.tree.expandAll();
        ASSERT_TRUE(f.tree.selectKey(QStringLiteral("1")));
        QAbstractItemModelTester tester(f.tree.model(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);

        // 1 -> 11: its children 3 and 4 name 11 now; 5 under 3 keeps its parent 3.
        f.editRow(1, QStringLiteral("ItemType"), 11);
        EXPECT_EQ(parentIn(*f.ds, 3), QStringLiteral("11")) << c.name;
        EXPECT_EQ(parentIn(*f.ds, 4), QStringLiteral("11")) << c.name;
        EXPECT_EQ(parentIn(*f.ds, 5), QStringLiteral("3")) << c.name;
        EXPECT_EQ(shape(f.tree), QStringLiteral("全部(五金(螺母,螺丝(十字螺丝)),工具,扳手)")) << c.name;
        EXPECT_EQ(TstDBTree::keyOf(f.tree.nodeOfKey(QStringLiteral("3"))->parent()), QStringLiteral("11"))
            << c.name;
        EXPECT_EQ(f.tree.orphanKeys(), (QStringList{QStringLiteral("2"), QStringLiteral("6")})) << c.name;
        EXPECT_EQ(f.tree.selectedKey(), QStringLiteral("11")) << c.name;
        // The dataset is back on the row that was posted, in browse state.
        EXPECT_EQ(f.ds->fieldByName(QStringLiteral("ItemType")).asInteger(), 11) << c.name;
        EXPECT_EQ(f.ds->state(), ClientDataSet::State::Browse) << c.name;
        expectInStep(f.tree, c.name);

        // A node in the middle: 3 -> 13 takes its child 5 along; 3 itself still hangs under 11.
        f.editRow(3, QStringLiteral("ItemType"), 13);
        EXPECT_EQ(parentIn(*f.ds, 5), QStringLiteral("13")) << c.name;
        EXPECT_EQ(parentIn(*f.ds, 13), QStringLiteral("11")) << c.name;
        EXPECT_EQ(f.tree.keysOfKey(QStringLiteral("11")),
                  (QStringList{QStringLiteral("11"), QStringLiteral("4"), QStringLiteral("13"),
                               QStringLiteral("5")}))
            << c.name;
        expectInStep(f.tree, c.name);

        // What an apply would send: the two new keys and the three rewritten parent keys.
        EXPECT_EQ(
            changeLog(*f.ds),
            (QStringList{QStringLiteral("M 1 ItemType=11"), QStringLiteral("M 3 ItemType=13 ParentCode=11"),
                         QStringLiteral("M 4 ParentCode=11"), QStringLiteral("M 5 ParentCode=13")}))
            << c.name;
    }
}

TEST(StDBTreeStrongLink, ADeleteTakesEveryRowBelowWithIt)
{
    for (const ViewCase &c : viewCases) {
        TreeFixture f(standardRows(), strong(c.extra));
        f.ds->setIndexFieldNames(c.index);
        QAbstractItemModelTester tester(f.tree.model(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);

        // A leaf goes alone.
        ASSERT_TRUE(f.ds->locate(QStringLiteral("ItemType"), 4));
        f.ds->remove();
        EXPECT_EQ(f.ds->recordCount(), 5) << c.name;

        // 1 takes 3 and, two levels down, 5 with it. The owner hears only of a selection that
        // stays: never of a node the cascade is about to delete.
        ASSERT_TRUE(f.ds->locate(QStringLiteral("ItemType"), 1));
        ASSERT_TRUE(f.tree.selectKey(QStringLiteral("1")));
        QStringList told;
        QObject::connect(&f.tree, &TstDBTree::selectedNodeChanged, &f.tree,
                         [&](const QString &key) { told << key; });
        f.ds->remove();
        for (const QString &key : std::as_const(told))
            if (!key.isEmpty()) {
                EXPECT_NE(f.tree.nodeOfKey(key), nullptr) << c.name << ": told of " << key.toStdString();
            }
        EXPECT_FALSE(told.isEmpty()) << c.name;
        EXPECT_EQ(told.isEmpty() ? QString() : told.last(), f.tree.selectedKey()) << c.name;
        EXPECT_EQ(f.ds->recordCount(), 2) << c.name;
        EXPECT_EQ(shape(f.tree), QStringLiteral("全部(工具,扳手)")) << c.name;
        for (int gone : {1, 3, 4, 5})
            EXPECT_EQ(f.tree.nodeOfKey(QString::number(gone)), nullptr) << c.name << " key " << gone;
        EXPECT_EQ(changeLog(*f.ds), (QStringList{QStringLiteral("D 1"), QStringLiteral("D 3"),
                                                 QStringLiteral("D 4"), QStringLiteral("D 5")}))
            << c.name;
        // The dataset stands on a row that is left, in browse state, and the tree shows it.
        EXPECT_EQ(f.ds->state(), ClientDataSet::State::Browse) << c.name;
        ASSERT_GE(f.ds->currentRow(), 0) << c.name;
        EXPECT_NE(f.tree.nodeOfCurrentRow(), nullptr) << c.name;
        if (c.extra.testFlag(TTreeOption::TraceDataChange)) {
            EXPECT_EQ(f.tree.selectedNode(), f.tree.nodeOfCurrentRow()) << c.name;
        }
        expectInStep(f.tree, c.name);

        // Cancelling the change log brings every row back.
        f.ds->cancelUpdates();
        EXPECT_EQ(shape(f.tree), QStringLiteral("全部(五金(螺母,螺丝(十字螺丝)),工具,扳手)")) << c.name;
    }
}

TEST(StDBTreeStrongLink, TheCurrentRowIsRestoredWhenItIsLeft)
{
    // Rows in load order: deleting 3 leaves the cursor on the next row, 4, which stays.
    TreeFixture f(standardRows(), strong());
    ASSERT_TRUE(f.ds->locate(QStringLiteral("ItemType"), 3));
    f.ds->remove();
    EXPECT_EQ(f.ds->fieldByName(QStringLiteral("ItemType")).asInteger(), 4);
    EXPECT_EQ(parentIn(*f.ds, 4), QStringLiteral("1"));
    EXPECT_EQ(changeLog(*f.ds), (QStringList{QStringLiteral("D 3"), QStringLiteral("D 5")}));
}

TEST(StDBTreeStrongLink, WithoutTheOptionChildrenOnlyBecomeOrphans)
{
    for (const ViewCase &c : viewCases) {
        TreeFixture f(standardRows(), TTreeOptions(TTreeOption::RootNode) | c.extra);
        f.ds->setIndexFieldNames(c.index);

        f.editRow(1, QStringLiteral("ItemType"), 11);
        EXPECT_EQ(parentIn(*f.ds, 3), QStringLiteral("1")) << c.name;
        EXPECT_EQ(parentIn(*f.ds, 4), QStringLiteral("1")) << c.name;
        EXPECT_EQ(f.tree.orphanKeys(), (QStringList{QStringLiteral("2"), QStringLiteral("3"),
                                                    QStringLiteral("4"), QStringLiteral("6")}))
            << c.name;
        EXPECT_EQ(f.tree.nodeOfKey(QStringLiteral("11"))->childCount(), 0) << c.name;
        EXPECT_EQ(changeLog(*f.ds), QStringList{QStringLiteral("M 1 ItemType=11")}) << c.name;
        expectInStep(f.tree, c.name);

        ASSERT_TRUE(f.ds->locate(QStringLiteral("ItemType"), 3));
        f.ds->remove();
        EXPECT_EQ(f.ds->recordCount(), 5) << c.name;
        EXPECT_NE(f.tree.nodeOfKey(QStringLiteral("5")), nullptr) << c.name;
        EXPECT_TRUE(f.tree.orphanKeys().contains(QStringLiteral("5"))) << c.name;
        EXPECT_EQ(changeLog(*f.ds), (QStringList{QStringLiteral("D 3"), QStringLiteral("M 1 ItemType=11")}))
            << c.name;
        expectInStep(f.tree, c.name);
    }
}

TEST(StDBTreeStrongLink, InsertsCancelsAndOtherEditsTouchNoOtherRow)
{
    struct Case {
        const char *name;
        std::function<void(TreeFixture &)> act;
        QStringList log;
    };
    const Case cases[] = {
        {"a cancelled new row with the key of a parent",
         [](TreeFixture &f) {
             f.ds->append();
             f.ds->fieldByName(QStringLiteral("ItemType")).setValue(1);
             f.ds->fieldByName(QStringLiteral("ParentCode")).setValue(3);
             f.ds->cancel();
         },
         {}},
        {"a new row removed before it was posted",
         [](TreeFixture &f) {
             f.ds->insert();
             f.ds->fieldByName(QStringLiteral("ItemType")).setValue(3);
             f.ds->remove();
         },
         {}},
        {"a cancelled key change",
         [](TreeFixture &f) {
             ASSERT_TRUE(f.ds->locate(QStringLiteral("ItemType"), 1));
             f.ds->edit();
             f.ds->fieldByName(QStringLiteral("ItemType")).setValue(11);
             f.ds->cancel();
         },
         {}},
        {"a posted new row",
         [](TreeFixture &f) {
             f.ds->appendRecord({{QStringLiteral("ItemType"), 7},
                                 {QStringLiteral("ParentCode"), 1},
                                 {QStringLiteral("TypeName"), QStringLiteral("铁钉")},
                                 {QStringLiteral("XH"), 5}});
         },
         {QStringLiteral("I 7")}},
        {"a new name and a new parent",
         [](TreeFixture &f) {
             f.editRow(3, QStringLiteral("TypeName"), QStringLiteral("螺钉"));
             f.editRow(3, QStringLiteral("ParentCode"), 2);
         },
         {QStringLiteral("M 3 ParentCode=2 TypeName=螺钉")}},
    };
    for (const Case &c : cases) {
        TreeFixture f(standardRows(), strong());
        c.act(f);
        EXPECT_EQ(changeLog(*f.ds), c.log) << c.name;
        EXPECT_EQ(parentIn(*f.ds, 5), QStringLiteral("3")) << c.name;
        EXPECT_EQ(parentIn(*f.ds, 4), QStringLiteral("1")) << c.name;
        EXPECT_EQ(f.ds->state(), ClientDataSet::State::Browse) << c.name;
        expectInStep(f.tree, c.name);
    }
}

TEST(StDBTreeStrongLink, AChildThatRefusesItsNewParentIsCancelledAndReported)
{
    zq::widgets::ScriptedMessages messages;
    TreeFixture f(standardRows(), strong());
    // A rule of the window: 螺丝 may not move.
    f.ds->events().beforePost = [](ClientDataSet &ds) {
        if (ds.fieldByName(QStringLiteral("ItemType")).asInteger() == 3 &&
            ds.fieldByName(QStringLiteral("ParentCode")).asInteger() != 1)
            throw zq::dataset::DataSetError(QStringLiteral("螺丝不能移动"));
    };
    f.editRow(1, QStringLiteral("ItemType"), 11);

    // The key change itself stands; 4 (first in the tree) followed, 3 refused and was cancelled.
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_EQ(messages->shown().at(0).kind, zq::widgets::MessageKind::Error);
    EXPECT_EQ(messages->shown().at(0).text, QStringLiteral("螺丝不能移动"));
    EXPECT_EQ(f.ds->state(), ClientDataSet::State::Browse);
    EXPECT_EQ(parentIn(*f.ds, 4), QStringLiteral("11"));
    EXPECT_EQ(parentIn(*f.ds, 3), QStringLiteral("1"));
    EXPECT_EQ(changeLog(*f.ds),
              (QStringList{QStringLiteral("M 1 ItemType=11"), QStringLiteral("M 4 ParentCode=11")}));
    // The tree shows the data: 3 still names 1, so it waits under the root with its child.
    EXPECT_EQ(shape(f.tree), QStringLiteral("全部(五金(螺母),工具,扳手,螺丝(十字螺丝))"));
    EXPECT_EQ(f.ds->fieldByName(QStringLiteral("ItemType")).asInteger(), 11);
    expectInStep(f.tree, "refused child");

    // A delete refused below the deleted row: the cascade stops there, the rest stays in step.
    messages->clearShown();
    f.ds->events().beforePost = {};
    f.ds->events().beforeDelete = [](ClientDataSet &ds) {
        if (ds.fieldByName(QStringLiteral("ItemType")).asInteger() == 5)
            throw zq::dataset::DataSetError(QStringLiteral("十字螺丝已被引用"));
    };
    ASSERT_TRUE(f.ds->locate(QStringLiteral("ItemType"), 3));
    f.ds->remove();
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_EQ(messages->shown().at(0).text, QStringLiteral("十字螺丝已被引用"));
    EXPECT_EQ(f.tree.nodeOfKey(QStringLiteral("3")), nullptr);
    EXPECT_NE(f.tree.nodeOfKey(QStringLiteral("5")), nullptr);
    EXPECT_TRUE(f.tree.orphanKeys().contains(QStringLiteral("5")));
    expectInStep(f.tree, "refused delete");
}

TEST(StDBTreeStrongLink, TheOwnerIsNeverToldOfANodeTheCascadeDeletes)
{
    // The only child of a deleted node would be the next selection; it goes too.
    for (const ViewCase &c : viewCases) {
        TreeFixture f({{1, {}, QStringLiteral("甲"), 1},
                       {2, 1, QStringLiteral("乙"), 1},
                       {3, 2, QStringLiteral("丙"), 1}},
                      strong(c.extra));
        f.ds->setIndexFieldNames(c.index);
        f.tree.expandAll();
        ASSERT_TRUE(f.tree.selectKey(QStringLiteral("1")));
        ASSERT_TRUE(f.ds->locate(QStringLiteral("ItemType"), 1));
        QStringList told;
        QObject::connect(&f.tree, &TstDBTree::selectedNodeChanged, &f.tree,
                         [&](const QString &key) { told << key; });
        f.ds->remove();
        EXPECT_TRUE(f.ds->isEmpty()) << c.name;
        EXPECT_EQ(f.tree.nodeCount(), 0) << c.name;
        EXPECT_EQ(told, QStringList{QString()})
            << c.name << ": " << told.join(QLatin1Char(',')).toStdString();
    }
}
