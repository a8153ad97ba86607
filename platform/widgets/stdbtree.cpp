/*
 * Keeps a QTreeWidget whose nodes are the rows of a ClientDataSet, linked by a key field and a
 * parent-key field. rebuild makes the whole tree, and the dataset's row signals patch it node by
 * node. m_byKey maps a lower-cased key to the first node holding it, and m_byRow maps a bookmark
 * to its node. A node whose parent key names no node, or whose link would close a cycle, sits at
 * the top as an orphan until a matching key appears. With StrongLink, a renamed key queues
 * parent-key rewrites for its children and a delete queues its descendants; runCascade carries
 * these out after the dataset's final whole-record notice, with m_cascading muting the tree's
 * reactions to its own edits. m_syncing keeps selection changes the tree makes itself from moving
 * the dataset or reaching the owner.
 */
#include "platform/widgets/stdbtree.h"

#include "platform/widgets/actionrunner.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/messageservice.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSet>
#include <algorithm>
#include <vector>

namespace zq::widgets
{

using zq::dataset::ClientDataSet;

// One data node: the row's key, parent key, sort keys and user data, and the row it shows.
class TstDBTree::Node : public QTreeWidgetItem
{
public:
    // The item type UserType + 1 is how keyOf and its siblings tell data nodes from the root item
    // and the invisible root, whose type differs.
    Node() : QTreeWidgetItem(QTreeWidgetItem::UserType + 1) {}
    QString key;
    QString parentKey;
    QString sortKey;    // of the sort field
    // Built by sortKeyText, so numeric keys compare in numeric order as text. For example, 7
    // becomes "         7" and 12 becomes "        12", so 7 sorts first.
    QString keySortKey; // of the key, padded like the sort key
    QVariant userData;
    // Zero means no row: onRowChanged and runCascade treat a zero bookmark as nothing to act on.
    ClientDataSet::Bookmark bookmark = 0;
    bool orphan = false; // its parent key names no node, or the link would close a cycle
};

namespace
{

// Lower-casing makes m_byKey lookups case-insensitive, matching the Qt::CaseInsensitive
// comparisons of keys elsewhere.
QString foldKey(const QString &key)
{
    return key.toLower();
}

// A null value gives an empty string, which the tree reads as no key or no parent. A date gets the
// fixed yyyy-MM-dd form.
QString valueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString();
}

} // namespace

TstDBTree::TstDBTree(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    // Built-in sorting is off because siblings are ordered by lessThan, through sortChildrenOf and
    // insertSorted.
    setSortingEnabled(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setExpandsOnDoubleClick(true);
    // A change of the current item may locate the dataset row and always reaches
    // onCurrentItemChanged; expanding and collapsing refresh the folder icons.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) { onCurrentItemChanged(current); });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) { onItemExpanded(item); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) { updateIcons(item); });
}

TstDBTree::~TstDBTree()
{
    // The dataset connections are cut as soon as this object's own destruction starts, so no
    // dataset signal reaches its handlers afterwards.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
}

QString TstDBTree::rootText()
{
    return QStringLiteral("全部");
}

void TstDBTree::setDataInfo(const TDataInfo &info)
{
    m_info = info;
    // Naming a sort field switches the sort type to SortByField.
    if (!m_info.sortField.isEmpty())
        m_sortType = TTreeSortType::SortByField;
    rebuild();
}

void TstDBTree::setOptions(TTreeOptions options)
{
    m_options = options;
    // AllowDrag turns on dragging, dropping and the indicator together. InternalMove keeps drags
    // inside this tree, and dropEvent turns a drop into an edit of the parent-key field.
    setDragEnabled(options.testFlag(TTreeOption::AllowDrag));
    setAcceptDrops(options.testFlag(TTreeOption::AllowDrag));
    setDropIndicatorShown(options.testFlag(TTreeOption::AllowDrag));
    setDragDropMode(options.testFlag(TTreeOption::AllowDrag) ? QAbstractItemView::InternalMove
                                                             : QAbstractItemView::NoDragDrop);
    rebuild();
}

void TstDBTree::setSortType(TTreeSortType type)
{
    m_sortType = type;
    // Leaving SortByField forgets the sort field. A later SortByField with no field set leaves
    // m_sortIndex at -1, so lessThan falls back to the key order.
    if (type != TTreeSortType::SortByField)
        m_info.sortField.clear();
    rebuild();
}

void TstDBTree::setDataSet(ClientDataSet *dataSet)
{
    // The old dataset's connections are cut first, so only one set of handlers is ever live.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        m_connections << connect(dataSet, &ClientDataSet::layoutChanged, this, [this] { onLayoutChanged(); })
                      << connect(dataSet, &ClientDataSet::rowChanged, this,
                                 [this](int row) { onRowChanged(row); })
                      << connect(dataSet, &ClientDataSet::rowsInserted, this,
                                 [this](int first, int last) { onRowsInserted(first, last); })
                      << connect(dataSet, &ClientDataSet::rowsAboutToBeRemoved, this,
                                 [this](int first, int last) { onRowsAboutToBeRemoved(first, last); })
                      << connect(dataSet, &ClientDataSet::scrolled, this,
                                 [this](int row) { onScrolled(row); })
                      << connect(dataSet, &ClientDataSet::aboutToPost, this, [this] { onAboutToPost(); })
                      << connect(dataSet, &ClientDataSet::stateChanged, this, [this] { onStateChanged(); })
                      << connect(dataSet, &ClientDataSet::dataChanged, this,
                                 [this](const zq::dataset::Field *field) { onDataChanged(field); });
    }
    // The queued rewrites and deletes hold bookmarks of the previous dataset, so they are dropped
    // before the new one is built.
    m_postingRow = 0;
    m_pendingRewrites.clear();
    m_pendingDeletes.clear();
    m_selectionNoted = false;
    rebuild();
}

// ---- building --------------------------------------------------------------------------------

bool TstDBTree::fieldsUsable() const
{
    // The tree is built only when the key field, the parent field and every display field resolve.
    // Otherwise it stays empty, and most handlers return early.
    return m_keyIndex >= 0 && m_parentIndex >= 0 && !m_displayIndexes.isEmpty();
}

void TstDBTree::clearTree()
{
    // clear() changes the current item; m_syncing keeps that from locating a row or signalling the
    // owner. The caller's flag is restored afterwards.
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    m_byKey.clear();
    m_byRow.clear();
    m_root = nullptr;
    clear();
    m_syncing = wasSyncing;
}

// The display fields' texts are joined by single spaces, for example "01 Sales" for a code and a
// name.
QString TstDBTree::displayText(int row) const
{
    QStringList parts;
    parts.reserve(m_displayIndexes.size());
    for (int index : m_displayIndexes)
        parts << m_dataSet->displayTextAt(row, index);
    return parts.join(QLatin1Char(' '));
}

void TstDBTree::fillNode(Node *node, int row) const
{
    const ClientDataSet &ds = *m_dataSet;
    const QVariant key = ds.valueAt(row, m_keyIndex);
    node->key = valueText(key);
    node->keySortKey = sortKeyText(key, ds.field(m_keyIndex)->dataType());
    node->parentKey = valueText(ds.valueAt(row, m_parentIndex));
    node->sortKey = m_sortIndex >= 0
                        ? sortKeyText(ds.valueAt(row, m_sortIndex), ds.field(m_sortIndex)->dataType())
                        : QString();
    node->bookmark = ds.bookmarkAt(row);
    node->setText(0, displayText(row));
    // The optional m_onAddData callback computes each node's user data, which userDataOf returns
    // later.
    if (m_onAddData)
        node->userData = m_onAddData(ds, row);
}

TstDBTree::Node *TstDBTree::makeNode(int row) const
{
    auto *node = new Node;
    fillNode(node, row);
    return node;
}

void TstDBTree::rebuild()
{
    // What the user had open and selected survives the rebuild.
    QSet<QString> expanded;
    // Expansion is recorded by folded key because every node is recreated below.
    bool rootExpanded = false;
    for (auto it = m_byKey.cbegin(); it != m_byKey.cend(); ++it)
        if (it.value()->isExpanded())
            expanded.insert(it.key());
    if (m_root)
        rootExpanded = m_root->isExpanded();
    // The selection is kept by key and compared at the end to decide whether the owner must hear
    // of a change.
    const QString oldKey = selectedKey();
    const bool hadSelection = currentItem() != nullptr;
    // A posted edit of a sorted or filtered dataset arrives as a new layout: the posted row keeps
    // its selection and expansion even when its key changed.
    const bool justPosted = m_postingRow && m_dataSet && m_dataSet->state() == ClientDataSet::State::Browse;
    // m_byRow finds the posted row by bookmark, which survives a change of its key, unlike
    // m_byKey.
    const Node *posted = justPosted ? m_byRow.value(m_postingRow) : nullptr;
    const bool postedSelected = posted && currentItem() == posted;
    const bool postedExpanded = posted && posted->isExpanded();
    // With StrongLink, the children that must follow a changed key are those of the tree as it
    // stood.
    Bookmark renamedRow = 0;
    QString renamedOldKey;
    QList<Bookmark> renamedChildren;
    if (strongLinkApplies() && justPosted)
        if (Node *node = m_byRow.value(m_postingRow)) {
            // The children's bookmarks are taken before the tree is cleared; once the new tree is
            // built they are queued for a rewrite if the key really changed.
            renamedRow = m_postingRow;
            renamedOldKey = node->key;
            for (int i = 0; i < node->childCount(); ++i)
                renamedChildren << static_cast<Node *>(node->child(i))->bookmark;
        }

    const bool wasSyncing = m_syncing;
    m_syncing = true;
    // Painting is suspended while every item is torn down and rebuilt.
    setUpdatesEnabled(false);
    clearTree();
    m_syncing = true;

    // The indexes are reset first, so an absent or inactive dataset leaves fieldsUsable false.
    m_keyIndex = m_parentIndex = m_sortIndex = -1;
    m_displayIndexes.clear();
    ClientDataSet *ds = m_dataSet;
    if (ds && ds->isActive()) {
        // Names are trimmed, and a missing field gives -1.
        const auto indexOf = [ds](const QString &name) {
            const auto *f = ds->findField(name.trimmed());
            return f ? f->index() : -1;
        };
        m_keyIndex = indexOf(m_info.keyField);
        m_parentIndex = indexOf(m_info.upKeyField);
        // An empty display list falls back to the key field. "code, name" splits on the comma with
        // each name trimmed, and SkipEmptyParts drops the empty piece in "code,,name".
        const QString display =
            m_info.displayFields.trimmed().isEmpty() ? m_info.keyField : m_info.displayFields;
        bool displayOk = true;
        for (const QString &name : display.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const int index = indexOf(name);
            if (index < 0)
                displayOk = false;
            m_displayIndexes << index;
        }
        // One unknown display field discards them all, which makes fieldsUsable false and leaves
        // the tree empty.
        if (!displayOk)
            m_displayIndexes.clear();
        if (m_sortType == TTreeSortType::SortByField && !m_info.sortField.isEmpty())
            m_sortIndex = indexOf(m_info.sortField);
    }

    if (ds && ds->isActive() && fieldsUsable()) {
        if (m_options.testFlag(TTreeOption::RootNode)) {
            // The root is a plain item with a default type, so keyOf gives it an empty key.
            m_root = new QTreeWidgetItem(QStringList{rootText()});
        }
        const int rows = ds->recordCount();
        std::vector<Node *> nodes;
        nodes.reserve(size_t(rows));
        for (int row = 0; row < rows; ++row) {
            Node *node = makeNode(row);
            nodes.push_back(node);
            m_byRow.insert(node->bookmark, node);
            // Empty keys never enter m_byKey. Among rows whose keys differ only in case, the first
            // in row order holds the key.
            if (!node->key.isEmpty()) {
                const QString k = foldKey(node->key);
                if (!m_byKey.contains(k))
                    m_byKey.insert(k, node);
            }
        }
        // Attach in descending key order; a node whose link would close a cycle over the nodes
        // already attached stays at the top level as an orphan.
        std::vector<Node *> byKey = nodes;
        // The nodes are sorted ascending and walked in reverse. For example, with B under A and A
        // under B: B comes first, and A is not attached yet, so B goes under A. Then the walk from
        // B reaches A itself, so A stays an orphan with the chain B, A.
        std::stable_sort(byKey.begin(), byKey.end(), [](const Node *a, const Node *b) {
            return a->key.compare(b->key, Qt::CaseInsensitive) < 0;
        });
        QList<QStringList> cycles;
        for (auto it = byKey.rbegin(); it != byKey.rend(); ++it) {
            Node *node = *it;
            // An empty parent key makes a top-level node, not an orphan.
            if (node->parentKey.isEmpty())
                continue;
            Node *parent = m_byKey.value(foldKey(node->parentKey));
            if (!parent) {
                node->orphan = true;
                continue;
            }
            QStringList chain;
            if (closesCycle(node, parent, &chain)) {
                node->orphan = true;
                cycles << chain;
                continue;
            }
            parent->addChild(node);
        }
        // The top level holds every node left without a parent, roots and orphans alike, still in
        // row order here.
        QList<QTreeWidgetItem *> top;
        for (Node *node : nodes)
            if (!node->parent())
                top << node;
        // Siblings in order, then everything into the widget at once.
        std::stable_sort(top.begin(), top.end(), [this](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
            return lessThan(a, b);
        });
        // addChild appended children in attach order, so each subtree is re-sorted recursively
        // before entering the widget.
        for (QTreeWidgetItem *node : std::as_const(top))
            sortChildrenOf(node, true);
        if (m_root) {
            // With RootNode, every top-level node, orphans included, goes under the single root
            // item.
            m_root->addChildren(top);
            addTopLevelItem(m_root);
            updateIcons(m_root);
        } else {
            addTopLevelItems(top);
        }
        // Icons are set after all children are in place, since they depend on the child count.
        for (Node *node : nodes)
            updateIcons(node);
        // Expansion is set only now because an item can expand only once it is in the widget.
        for (const QString &k : std::as_const(expanded))
            if (Node *node = m_byKey.value(k))
                node->setExpanded(true);
        if (m_root && rootExpanded)
            m_root->setExpanded(true);
        // The posted row is found again by bookmark; this takes precedence over restoring the
        // selection by key.
        Node *postedNow = (postedSelected || postedExpanded) ? m_byRow.value(m_postingRow) : nullptr;
        if (postedNow && postedExpanded)
            postedNow->setExpanded(true);
        if (postedNow && postedSelected)
            setCurrentItem(postedNow);
        else if (hadSelection) {
            // A selection with an empty key means the root item, or a keyless node, was current.
            // Selecting m_root picks the root, or clears the selection when there is none.
            if (oldKey.isEmpty())
                setCurrentItem(m_root);
            else if (Node *node = m_byKey.value(foldKey(oldKey)))
                setCurrentItem(node);
        }
        // Cycles are reported only after syncing is restored and painting is back on, so the
        // message box sees a finished tree.
        m_syncing = wasSyncing;
        setUpdatesEnabled(true);
        if (m_options.testFlag(TTreeOption::AutoCheckValid))
            for (const QStringList &chain : std::as_const(cycles))
                reportCycle(chain);
    } else {
        m_syncing = wasSyncing;
        setUpdatesEnabled(true);
    }
    // The children captured before the rebuild are queued only if the posted row's key changed
    // beyond case. runCascade performs the rewrite on the dataset's later whole-record notice.
    if (renamedRow)
        if (Node *node = m_byRow.value(renamedRow);
            node && node->key.compare(renamedOldKey, Qt::CaseInsensitive) != 0)
            queueRewrite(node, renamedChildren);
    // While the tree rewrites or deletes rows itself, the owner hears of the selection once, at
    // the end, when the dataset is settled.
    if (!m_cascading && (selectedKey() != oldKey || hadSelection != (currentItem() != nullptr)))
        Q_EMIT selectedNodeChanged(selectedKey());
}

// Fixed-width text makes plain string comparison follow numeric order for non-negative values. For
// example, 3.5 becomes "    3.50", and a DateTime keeps only its day, so values on the same day
// tie and keep their stable order.
QString TstDBTree::sortKeyText(const QVariant &value, zq::FieldType type)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case zq::FieldType::Integer:
    case zq::FieldType::SmallInt:
    case zq::FieldType::AutoInc:
        return QString::asprintf("%10lld", value.toLongLong());
    case zq::FieldType::Float:
    case zq::FieldType::Currency:
        return QString::asprintf("%8.2f", value.toDouble());
    case zq::FieldType::Date:
        return value.toDate().toString(QStringLiteral("yyyyMMdd"));
    case zq::FieldType::DateTime:
        return value.toDateTime().toString(QStringLiteral("yyyyMMdd"));
    default:
        return value.toString();
    }
}

// Field order applies only when the sort field resolved; otherwise it falls back to the padded
// key. Text order compares the display text. All comparisons are case-sensitive.
bool TstDBTree::lessThan(const QTreeWidgetItem *a, const QTreeWidgetItem *b) const
{
    const auto *na = static_cast<const Node *>(a);
    const auto *nb = static_cast<const Node *>(b);
    if (m_sortType == TTreeSortType::SortByField && m_sortIndex >= 0)
        return na->sortKey.compare(nb->sortKey, Qt::CaseSensitive) < 0;
    if (m_sortType == TTreeSortType::SortByText)
        return a->text(0).compare(b->text(0), Qt::CaseSensitive) < 0;
    return na->keySortKey.compare(nb->keySortKey, Qt::CaseSensitive) < 0;
}

void TstDBTree::sortChildrenOf(QTreeWidgetItem *parent, bool recursive)
{
    if (parent->childCount() == 0)
        return;
    // Children are taken out, sorted as a list, ordered recursively, and then put back in one
    // call.
    QList<QTreeWidgetItem *> children = parent->takeChildren();
    std::stable_sort(children.begin(), children.end(),
                     [this](const QTreeWidgetItem *a, const QTreeWidgetItem *b) { return lessThan(a, b); });
    if (recursive)
        for (QTreeWidgetItem *child : std::as_const(children))
            sortChildrenOf(child, true);
    parent->addChildren(children);
}

// Siblings whose keys are [a, b, b, c] and a new b: lo ends at 3, after both b's, so equal items
// keep their arrival order.
void TstDBTree::insertSorted(QTreeWidgetItem *parent, QTreeWidgetItem *child)
{
    // Binary search for the first sibling that sorts after the child (stable: after equals).
    int lo = 0, hi = parent->childCount();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (lessThan(child, parent->child(mid)))
            hi = mid;
        else
            lo = mid + 1;
    }
    parent->insertChild(lo, child);
    // Only the parent's own icon is refreshed; it may have just stopped being a leaf.
    updateIconsUpTo(parent);
}

QTreeWidgetItem *TstDBTree::topParent() const
{
    // Parentless nodes and orphans live under the root item when there is one, otherwise at the
    // widget's top level.
    return m_root ? m_root : invisibleRootItem();
}

// The walk climbs from the proposed parent through its current ancestors, stopping at the root
// item. Meeting the node means the link would make it its own ancestor, and the keys passed so
// far, from the parent up to the node, become the chain.
bool TstDBTree::closesCycle(const QTreeWidgetItem *node, const QTreeWidgetItem *parent,
                            QStringList *chain) const
{
    QStringList keys;
    for (const QTreeWidgetItem *p = parent; p && p != m_root; p = p->parent()) {
        keys << keyOf(p);
        if (p == node) {
            if (chain)
                *chain = keys;
            return true;
        }
    }
    return false;
}

void TstDBTree::reportCycle(const QStringList &chain)
{
    // The chain B, A is shown as "B --> A".
    messages().error(chain.join(QStringLiteral(" --> ")), {}, this);
}

void TstDBTree::updateIcons(QTreeWidgetItem *node) const
{
    if (!node || node == invisibleRootItem())
        return;
    // The icons are loaded once and shared by every tree.
    static const QIcon closed = namedIcon(QStringLiteral("tree-closed"));
    static const QIcon open = namedIcon(QStringLiteral("tree-open"));
    static const QIcon leaf = namedIcon(QStringLiteral("tree-leaf"));
    // The root always shows a folder icon, even when it has no children.
    if (node->childCount() > 0 || node == m_root)
        node->setIcon(0, node->isExpanded() ? open : closed);
    else
        node->setIcon(0, leaf);
}

void TstDBTree::updateIconsUpTo(QTreeWidgetItem *node) const
{
    updateIcons(node);
}

// ---- keeping in step -------------------------------------------------------------------------

void TstDBTree::attach(Node *node)
{
    // The node must already be out of the tree: it is placed under its parent by key, or at the
    // top as an orphan when the parent is missing or the link would close a cycle.
    node->orphan = false;
    QTreeWidgetItem *target = topParent();
    if (!node->parentKey.isEmpty()) {
        Node *parent = m_byKey.value(foldKey(node->parentKey));
        QStringList chain;
        if (!parent) {
            node->orphan = true;
        } else if (closesCycle(node, parent, &chain)) {
            node->orphan = true;
            if (m_options.testFlag(TTreeOption::AutoCheckValid))
                reportCycle(chain);
        } else {
            target = parent;
        }
    }
    insertSorted(target, node);
}

void TstDBTree::adoptOrphansOf(Node *node)
{
    if (node->key.isEmpty())
        return;
    // Orphans of the top level whose parent key is this node's key move under it.
    QTreeWidgetItem *top = topParent();
    QList<Node *> waiting;
    // Matches are collected first, because moving them while looping would shift the indexes.
    for (int i = 0; i < top->childCount(); ++i) {
        auto *child = static_cast<Node *>(top->child(i));
        if (child != node && child->orphan && child->parentKey.compare(node->key, Qt::CaseInsensitive) == 0)
            waiting << child;
    }
    for (Node *orphan : std::as_const(waiting)) {
        QStringList chain;
        // The orphan may itself be an ancestor of this node, in which case it stays at the top.
        if (closesCycle(orphan, node, &chain)) {
            if (m_options.testFlag(TTreeOption::AutoCheckValid))
                reportCycle(chain);
            continue;
        }
        top->removeChild(orphan);
        orphan->orphan = false;
        insertSorted(node, orphan);
    }
    updateIcons(top);
}

void TstDBTree::detachChildrenAsOrphans(Node *node)
{
    // Each child keeps its own subtree and waits at the top for its parent key to return.
    const QList<QTreeWidgetItem *> children = node->takeChildren();
    for (QTreeWidgetItem *child : children) {
        static_cast<Node *>(child)->orphan = true;
        insertSorted(topParent(), child);
    }
    updateIcons(node);
}

void TstDBTree::removeNode(Node *node)
{
    // The children are moved out first because deleting an item deletes its children with it.
    detachChildrenAsOrphans(node);
    const QString k = foldKey(node->key);
    if (m_byKey.value(k) == node) {
        m_byKey.remove(k);
        // Another row with the same key takes its place.
        for (auto it = m_byRow.cbegin(); it != m_byRow.cend(); ++it)
            if (it.value() != node && foldKey(it.value()->key) == k) {
                m_byKey.insert(k, it.value());
                break;
            }
    }
    m_byRow.remove(node->bookmark);
    // A node with no parent item sits at the widget's top level, which is the invisible root's
    // child list.
    QTreeWidgetItem *parent = node->parent() ? node->parent() : invisibleRootItem();
    parent->removeChild(node);
    updateIcons(parent);
    delete node;
}

void TstDBTree::onLayoutChanged()
{
    rebuild();
}

void TstDBTree::onRowChanged(int row)
{
    ClientDataSet *ds = m_dataSet;
    // Values typed into the edit buffer count only once they are posted.
    if (!ds || !fieldsUsable() || ds->isEditing())
        return; // values typed into the edit buffer count only once posted
    const ClientDataSet::Bookmark bookmark = ds->bookmarkAt(row);
    if (!bookmark)
        return;
    const QString selectedBefore = selectedKey();
    Node *node = m_byRow.value(bookmark);
    if (!node) {
        // A posted new row.
        node = makeNode(row);
        m_byRow.insert(bookmark, node);
        // An existing holder of the same key keeps it; the new duplicate is found only by row.
        if (!node->key.isEmpty() && !m_byKey.contains(foldKey(node->key)))
            m_byKey.insert(foldKey(node->key), node);
        attach(node);
        adoptOrphansOf(node);
    } else {
        const QString oldKey = node->key;
        const QString oldParent = node->parentKey;
        const QString oldText = node->text(0);
        const QString oldSort = node->sortKey;
        fillNode(node, row);
        // Case alone is not a key change: renaming "abc" to "ABC" keeps the children and the map
        // entry.
        const bool keyChanged = oldKey.compare(node->key, Qt::CaseInsensitive) != 0;
        if (keyChanged) {
            // The map entry is removed only if this node held it, so another holder of the old key
            // is left alone.
            if (m_byKey.value(foldKey(oldKey)) == node)
                m_byKey.remove(foldKey(oldKey));
            if (!node->key.isEmpty() && !m_byKey.contains(foldKey(node->key)))
                m_byKey.insert(foldKey(node->key), node);
            // A cascade is set up only for the row being posted from Edit state, which
            // onAboutToPost recorded.
            if (strongLinkApplies() && bookmark == m_postingRow && !node->key.isEmpty()) {
                // The children follow in the data: they stay under the node and get the new key
                // as parent key once the dataset has finished this post.
                QList<Bookmark> children;
                for (int i = 0; i < node->childCount(); ++i)
                    children << static_cast<Node *>(node->child(i))->bookmark;
                queueRewrite(node, children);
            } else {
                // The children named the old key: they wait under the root for it to return.
                detachChildrenAsOrphans(node);
            }
        }
        const bool parentChanged = oldParent.compare(node->parentKey, Qt::CaseInsensitive) != 0;
        // The node is moved only when something that decides its place or its text changed.
        if (keyChanged || parentChanged || oldText != node->text(0) || oldSort != node->sortKey) {
            const bool wasSelected = currentItem() == node;
            const bool wasExpanded = node->isExpanded();
            const bool wasSyncing = m_syncing;
            // Taking out a selected item changes the current item; m_syncing keeps that from
            // moving the dataset.
            m_syncing = true;
            QTreeWidgetItem *parent = node->parent() ? node->parent() : invisibleRootItem();
            parent->removeChild(node);
            updateIcons(parent);
            // A changed key or parent, or an orphan, is placed again by attach; otherwise the node
            // goes back under the same parent at its new sorted position.
            if (parentChanged || node->orphan || keyChanged)
                attach(node);
            else
                insertSorted(parent, node);
            node->setExpanded(wasExpanded);
            if (wasSelected)
                setCurrentItem(node);
            m_syncing = wasSyncing;
            // Orphans that named the new key now move under the node.
            if (keyChanged)
                adoptOrphansOf(node);
        }
    }
    // With TraceDataChange, the tree's selection follows the dataset's current row after the
    // change.
    if (m_options.testFlag(TTreeOption::TraceDataChange) && !m_cascading && row == ds->currentRow()) {
        const bool wasSyncing = m_syncing;
        m_syncing = true;
        setCurrentItem(node);
        m_syncing = wasSyncing;
    }
    // Also when the selected node's own key changed.
    if (!m_cascading && selectedBefore != selectedKey())
        Q_EMIT selectedNodeChanged(selectedKey());
}

void TstDBTree::onRowsInserted(int first, int last)
{
    ClientDataSet *ds = m_dataSet;
    if (!ds || !fieldsUsable())
        return;
    for (int row = first; row <= last; ++row) {
        // The row being inserted at the cursor is skipped; rowChanged makes its node once it is
        // posted.
        if (ds->state() == ClientDataSet::State::Insert && row == ds->currentRow())
            continue; // a new row becomes a node when it is posted
        onRowChanged(row);
    }
}

void TstDBTree::onRowsAboutToBeRemoved(int first, int last)
{
    ClientDataSet *ds = m_dataSet;
    if (!ds)
        return;
    const QString before = selectedKey();
    const bool hadSelection = currentItem() != nullptr;
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    // Bookmarks are read before the rows go, while the dataset still holds them.
    for (int row = first; row <= last; ++row)
        if (Node *node = m_byRow.value(ds->bookmarkAt(row))) {
            // The rows below go with it once the dataset has finished this delete.
            if (strongLinkApplies())
                queueDescendantDeletes(node);
            removeNode(node);
        }
    m_syncing = wasSyncing;
    if (m_cascading)
        return;
    if (!m_pendingDeletes.isEmpty()) {
        // The selection may now rest on a row that goes with the cascade: the owner hears of it
        // when the cascade is done.
        if (!m_selectionNoted) {
            // Only the first delete before a cascade records the prior selection, so a run of
            // deletes compares against the state before all of them.
            m_selectionNoted = true;
            m_selectedKeyBefore = before;
            m_hadSelectionBefore = hadSelection;
        }
        return;
    }
    if (before != selectedKey() || hadSelection != (currentItem() != nullptr))
        Q_EMIT selectedNodeChanged(selectedKey());
}

void TstDBTree::onScrolled(int row)
{
    ClientDataSet *ds = m_dataSet;
    // Scrolls the tree causes itself, scrolls during a cascade and scrolls while editing do not
    // move the selection.
    if (m_syncing || m_cascading || !ds || !m_options.testFlag(TTreeOption::TraceDataChange) ||
        ds->isEditing())
        return;
    Node *node = m_byRow.value(ds->bookmarkAt(row));
    if (!node || node == currentItem())
        return;
    m_syncing = true;
    setCurrentItem(node);
    m_syncing = false;
    // onCurrentItemChanged returns early while syncing, so the owner is told here.
    Q_EMIT selectedNodeChanged(selectedKey());
}

// ---- strong link -----------------------------------------------------------------------------

bool TstDBTree::strongLinkApplies() const
{
    // Rows the tree rewrites or deletes itself never start a cascade of their own: a delete
    // queues every descendant at once.
    return m_options.testFlag(TTreeOption::StrongLink) && !m_cascading;
}

void TstDBTree::onAboutToPost()
{
    // Only an edited row can change its key; an inserted row has no children yet.
    ClientDataSet *ds = m_dataSet;
    if (m_cascading || !ds)
        return;
    // Insert state gives 0, so a newly inserted row never starts a rename cascade.
    m_postingRow = ds->state() == ClientDataSet::State::Edit ? ds->bookmark() : 0;
}

void TstDBTree::onStateChanged()
{
    // A new edit or insert starts afresh (a post refused by a check leaves the dataset editing).
    ClientDataSet *ds = m_dataSet;
    if (!m_cascading && ds && ds->isEditing())
        m_postingRow = 0;
}

void TstDBTree::onDataChanged(const zq::dataset::Field *field)
{
    // The whole record changed: the last notice of a post, cancel or delete. Every observer
    // has seen the change itself by now, so the tree may move the dataset.
    if (field || m_cascading)
        return;
    m_postingRow = 0;
    runCascade();
}

void TstDBTree::queueRewrite(Node *renamed, const QList<Bookmark> &children)
{
    for (Bookmark child : children)
        m_pendingRewrites << Rewrite{renamed->bookmark, child, renamed->key};
}

void TstDBTree::queueDescendantDeletes(const Node *node)
{
    // Deepest first: children after their own children.
    std::vector<std::pair<const QTreeWidgetItem *, int>> stack{{node, 0}};
    while (!stack.empty()) {
        // item and next are bound again on every pass because emplace_back can move the stack's
        // storage.
        auto &[item, next] = stack.back();
        if (next < item->childCount()) {
            const QTreeWidgetItem *child = item->child(next++);
            stack.emplace_back(child, 0);
            continue;
        }
        if (item != node)
            m_pendingDeletes << static_cast<const Node *>(item)->bookmark;
        stack.pop_back();
    }
}

void TstDBTree::runCascade()
{
    // After a noted delete, the selection before that delete is the baseline for the final signal.
    const QString selectedBefore = m_selectionNoted ? m_selectedKeyBefore : selectedKey();
    const bool hadSelection = m_selectionNoted ? m_hadSelectionBefore : currentItem() != nullptr;
    m_selectionNoted = false;
    if (m_pendingRewrites.isEmpty() && m_pendingDeletes.isEmpty())
        return;
    // The queues are emptied before any dataset call, so work arriving during the cascade starts a
    // fresh batch.
    const QList<Rewrite> rewrites = std::exchange(m_pendingRewrites, {});
    const QList<Bookmark> deletes = std::exchange(m_pendingDeletes, {});
    ClientDataSet *ds = m_dataSet;
    m_cascading = true;
    // When the dataset is inactive, editing or has unusable fields, the taken requests are not
    // carried out; the tree still reattaches stray children below.
    if (ds && ds->isActive() && !ds->isEditing() && fieldsUsable()) {
        // The cursor goes back to the user's row afterwards, if that row still exists.
        const Bookmark back = ds->bookmark();
        runAction(this, [&] {
            // All queued deletes run before any parent-key rewrite.
            for (Bookmark row : deletes)
                if (ds->gotoBookmark(row))
                    ds->remove();
            for (const Rewrite &r : rewrites) {
                if (!ds->gotoBookmark(r.child))
                    continue;
                ds->edit();
                try {
                    ds->field(m_parentIndex)->setAsString(r.parentKey);
                    ds->post();
                } catch (...) {
                    if (ds->isEditing())
                        ds->cancel();
                    throw;
                }
            }
        });
        if (back && ds->bookmark() != back && ds->bookmarkValid(back))
            runAction(this, [&] { ds->gotoBookmark(back); });
    }
    // Children whose rewrite did not happen still name the old key: the tree shows them as the
    // data has them.
    QSet<Bookmark> renamed;
    for (const Rewrite &r : rewrites)
        renamed.insert(r.renamed);
    for (Bookmark row : std::as_const(renamed))
        if (Node *node = m_byRow.value(row))
            reattachStrayChildren(node);
    m_cascading = false;
    // Once the cascade is over, the tree selects the row the dataset ended on.
    if (ds && m_options.testFlag(TTreeOption::TraceDataChange))
        if (Node *node = m_byRow.value(ds->bookmark()); node && node != currentItem()) {
            m_syncing = true;
            setCurrentItem(node);
            m_syncing = false;
        }
    // The owner hears of the whole cascade once.
    if (selectedBefore != selectedKey() || hadSelection != (currentItem() != nullptr))
        Q_EMIT selectedNodeChanged(selectedKey());
}

void TstDBTree::reattachStrayChildren(Node *renamed)
{
    QList<Node *> strays;
    for (int i = 0; i < renamed->childCount(); ++i) {
        auto *child = static_cast<Node *>(renamed->child(i));
        // These are children still under the renamed node whose parent key no longer matches its
        // key; attach places them by the key they actually hold.
        if (child->parentKey.compare(renamed->key, Qt::CaseInsensitive) != 0)
            strays << child;
    }
    if (strays.isEmpty())
        return;
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    for (Node *child : std::as_const(strays)) {
        renamed->removeChild(child);
        attach(child);
    }
    updateIcons(renamed);
    m_syncing = wasSyncing;
}

// ---- nodes and selection ---------------------------------------------------------------------

QString TstDBTree::keyOf(const QTreeWidgetItem *node)
{
    // The root item and the invisible root give an empty key.
    if (!node || node->type() != QTreeWidgetItem::UserType + 1)
        return {};
    return static_cast<const Node *>(node)->key;
}

QString TstDBTree::parentKeyOf(const QTreeWidgetItem *node)
{
    if (!node || node->type() != QTreeWidgetItem::UserType + 1)
        return {};
    return static_cast<const Node *>(node)->parentKey;
}

QString TstDBTree::sortKeyOf(const QTreeWidgetItem *node)
{
    if (!node || node->type() != QTreeWidgetItem::UserType + 1)
        return {};
    return static_cast<const Node *>(node)->sortKey;
}

QVariant TstDBTree::userDataOf(const QTreeWidgetItem *node)
{
    if (!node || node->type() != QTreeWidgetItem::UserType + 1)
        return {};
    return static_cast<const Node *>(node)->userData;
}

QTreeWidgetItem *TstDBTree::nodeOfKey(const QString &key) const
{
    // Empty keys are never in m_byKey, so they never find a node.
    if (key.isEmpty())
        return nullptr;
    return m_byKey.value(foldKey(key));
}

QTreeWidgetItem *TstDBTree::nodeOfCurrentRow() const
{
    ClientDataSet *ds = m_dataSet;
    if (!ds || !ds->isActive() || ds->currentRow() < 0)
        return nullptr;
    if (Node *node = m_byRow.value(ds->bookmark()))
        return node;
    // A row with no node for its bookmark, such as one being inserted, is looked up by the key in
    // its key field.
    return m_keyIndex >= 0 ? nodeOfKey(valueText(ds->valueAt(ds->currentRow(), m_keyIndex))) : nullptr;
}

QStringList TstDBTree::orphanKeys() const
{
    QStringList keys;
    for (auto it = m_byRow.cbegin(); it != m_byRow.cend(); ++it)
        if (it.value()->orphan)
            keys << it.value()->key;
    // The result is sorted, and orphans with equal keys each appear.
    keys.sort();
    return keys;
}

QStringList TstDBTree::keysOf(const QTreeWidgetItem *node) const
{
    QStringList keys;
    if (!node)
        return keys;
    std::vector<const QTreeWidgetItem *> stack{node};
    while (!stack.empty()) {
        const QTreeWidgetItem *item = stack.back();
        stack.pop_back();
        if (item != m_root)
            keys << keyOf(item);
        // Children are pushed in reverse so the first child is popped first. This gives the node,
        // then its subtree in display order, with the root item skipped.
        for (int i = item->childCount() - 1; i >= 0; --i)
            stack.push_back(item->child(i));
    }
    return keys;
}

bool TstDBTree::selectKey(const QString &key)
{
    QTreeWidgetItem *node = nodeOfKey(key);
    if (!node)
        return false;
    // This goes through onCurrentItemChanged, so with TraceNodeChange it also moves the dataset
    // and signals the owner.
    setCurrentItem(node);
    return true;
}

void TstDBTree::selectRoot()
{
    if (m_root)
        setCurrentItem(m_root);
    else if (topLevelItemCount() > 0)
        setCurrentItem(topLevelItem(0));
}

bool TstDBTree::selectionLocked() const
{
    // Moving the selection would move the dataset in the middle of an edit, so user selection is
    // locked while editing with TraceNodeChange.
    return m_options.testFlag(TTreeOption::TraceNodeChange) && m_dataSet && m_dataSet->isEditing();
}

void TstDBTree::locateRowOf(const QString &key)
{
    ClientDataSet *ds = m_dataSet;
    if (!ds || !ds->isActive() || key.isEmpty())
        return;
    // Any pending edit is posted before the cursor moves.
    ds->checkBrowseMode();
    const Node *node = m_byKey.value(foldKey(key));
    // Jumping by bookmark is tried first; otherwise the row is searched by value.
    if (node && ds->gotoBookmark(node->bookmark))
        return;
    // The key text in the key field's type; a text that does not convert counts as 0.
    const zq::dataset::Field &f = *ds->field(m_keyIndex);
    QVariant value = key;
    try {
        // The text "abc" against a numeric key field fails to convert and is searched as 0.
        value = f.convert(key);
    } catch (const zq::dataset::DataSetError &) {
        value = f.isNumeric() ? QVariant(0) : QVariant(key);
    }
    ds->locate(f.fieldName(), value);
}

void TstDBTree::onCurrentItemChanged(QTreeWidgetItem *current)
{
    if (m_syncing)
        return;
    if (m_options.testFlag(TTreeOption::TraceNodeChange) && current && current != m_root) {
        m_syncing = true;
        // m_syncing keeps the scrolled signal this move causes from re-selecting a node.
        runAction(this, [&] { locateRowOf(keyOf(current)); });
        m_syncing = false;
    }
    // The root, or no item, is reported with an empty key.
    Q_EMIT selectedNodeChanged(keyOf(current));
}

void TstDBTree::onItemExpanded(QTreeWidgetItem *item)
{
    updateIcons(item);
    if (!m_options.testFlag(TTreeOption::MutexExpand))
        return;
    // The view is still inside its expand when it signals; the siblings are collapsed right
    // after it, from the event loop.
    const QPersistentModelIndex index(indexFromItem(item));
    QMetaObject::invokeMethod(
        this,
        [this, index] {
            QTreeWidgetItem *expanded = index.isValid() ? itemFromIndex(index) : nullptr;
            if (!expanded || !expanded->isExpanded())
                return;
            QTreeWidgetItem *parent = expanded->parent() ? expanded->parent() : invisibleRootItem();
            for (int i = 0; i < parent->childCount(); ++i)
                if (parent->child(i) != expanded && parent->child(i)->isExpanded())
                    parent->child(i)->setExpanded(false);
        },
        Qt::QueuedConnection);
}

// ---- user input ------------------------------------------------------------------------------

void TstDBTree::mousePressEvent(QMouseEvent *event)
{
    if (selectionLocked()) {
        QTreeWidgetItem *item = itemAt(event->position().toPoint());
        // While locked, a click on another item is swallowed and reported. A click on the current
        // item or on empty space still reaches the view.
        if (item && item != currentItem()) {
            event->accept();
            Q_EMIT selectionRefused();
            return;
        }
    }
    QTreeWidget::mousePressEvent(event);
}

void TstDBTree::keyPressEvent(QKeyEvent *event)
{
    if (selectionLocked()) {
        switch (event->key()) {
        // Only navigation keys are refused; any other key passes to the view.
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Right:
            event->accept();
            Q_EMIT selectionRefused();
            return;
        default:
            break;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

void TstDBTree::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags from this tree are accepted, with AllowDrag set and no edit under way.
    if (event->source() != this || !m_options.testFlag(TTreeOption::AllowDrag) || !m_dataSet ||
        m_dataSet->isEditing()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TstDBTree::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() != this || !m_options.testFlag(TTreeOption::AllowDrag)) {
        event->ignore();
        return;
    }
    QTreeWidget::dragMoveEvent(event);
    event->acceptProposedAction();
}

void TstDBTree::dropEvent(QDropEvent *event)
{
    // IgnoreAction keeps the view's InternalMove from moving the item itself. The move happens as
    // an edit of the parent-key field, and the tree then updates from the dataset's signals.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    ClientDataSet *ds = m_dataSet;
    // The dragged item is the current one; dynamic_cast gives null for the root item.
    auto *dragged = dynamic_cast<Node *>(currentItem());
    if (event->source() != this || !ds || !dragged || ds->isEditing())
        return;
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    // A drop on the root counts as a drop onto empty space: the node's parent key is cleared.
    if (target == m_root)
        target = nullptr;
    // Dropping onto itself, onto its present parent, or onto empty space when already at the
    // widget's top level changes nothing.
    if (target == dragged || target == dragged->parent() || (!target && !dragged->parent()))
        return;
    for (QTreeWidgetItem *p = target; p; p = p->parent())
        if (p == dragged)
            return; // onto one of its own descendants
    const QString newParent = keyOf(target);
    runAction(this, [&] {
        if (!ds->gotoBookmark(dragged->bookmark))
            return;
        ds->edit();
        try {
            zq::dataset::Field &f = *ds->field(m_parentIndex);
            // An empty target key clears the field, which makes the node top-level.
            if (newParent.isEmpty())
                f.clear();
            else
                f.setAsString(newParent);
            ds->post();
        } catch (...) {
            // The edit is cancelled before rethrowing, so the dataset is not left editing.
            ds->cancel();
            throw;
        }
    });
}

} // namespace zq::widgets
