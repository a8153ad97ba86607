#pragma once

#include "platform/dataset/clientdataset.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTreeWidget>
#include <QVariant>
#include <functional>

namespace zq::widgets
{

// Which fields of the dataset make the tree.
struct TDataInfo {
    QString keyField;      // the row's key
    QString upKeyField;    // the parent row's key; empty or unknown: top level
    QString displayFields; // ","-separated; their values joined by single blanks are the node text (empty:
                           // the key)
    QString sortField;     // orders sibling nodes (with TTreeSortType::SortByField)
};

enum class TTreeOption {
    AllowDrag = 0x01,       // drag a node onto another (or empty space) to change its parent
    StrongLink = 0x02,      // children follow in the data: a posted new key is written into their
                            // parent keys, a deleted row takes all its descendant rows with it
    AutoCheckValid = 0x04,  // report parent links that would close a cycle
    RootNode = 0x08,        // one root node "全部" holds the top level
    MutexExpand = 0x10,     // expanding a node collapses its siblings
    TraceDataChange = 0x20, // the selected node follows the dataset's current row
    TraceNodeChange = 0x40, // selecting a node moves the dataset to its row; refused while editing
};
Q_DECLARE_FLAGS(TTreeOptions, TTreeOption)

enum class TTreeSortType { SortByField, SortByText, SortByKey };

// The data-aware tree: builds a tree of nodes from the rows of any dataset with a key field and
// a parent-key field, and keeps it in step with the dataset while it lives (posted inserts and
// edits, deletes, further packets; open, close, sort, filter and refresh rebuild it). A row
// whose parent key names no row, or whose link would close a cycle, hangs under the root (an
// "orphan") and moves under its parent as soon as a row with that key is posted.
//
// With StrongLink the children follow their parent in the data as well: when the key of a row
// is changed and posted, each child row is located, its parent key set to the new key and
// posted (the child nodes stay under the renamed node); when a row is deleted, every row below
// it is located and deleted, deepest first. Both run once the dataset has finished the post or
// delete that caused them, through its ordinary edit, post and delete (so the change log holds
// them and the dataset's events see them); the dataset's current row is restored afterwards
// where it still exists. A failing child is cancelled, the cascade stops and the error is shown
// through the usual error path; children that did not follow hang under the root as orphans.
// Only rows the tree shows (the dataset's view) follow; changes made while the dataset's
// controls are disabled only rebuild the tree.
//
// Building looks keys up in a hash (case-insensitive), so thousands of rows build in a few
// milliseconds; siblings are ordered by the sort type (sort keys of numbers and dates are
// padded so that they order correctly as text).
class TstDBTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TstDBTree(QWidget *parent = nullptr);
    ~TstDBTree() override;

    // Text of the root node.
    static QString rootText();

    void setDataInfo(const TDataInfo &info); // rebuilds
    const TDataInfo &dataInfo() const { return m_info; }
    void setOptions(TTreeOptions options); // rebuilds
    TTreeOptions options() const { return m_options; }
    bool hasOption(TTreeOption option) const { return m_options.testFlag(option); }
    // By text or by key clears the sort field.
    void setSortType(TTreeSortType type);
    // SortByField only counts while the sort field is set and exists.
    TTreeSortType sortType() const { return m_sortType; }
    // Extra data kept with each node, computed from the node's row (a view row of the dataset)
    // when the node is made or its row posted.
    using AddDataFunction = std::function<QVariant(const zq::dataset::ClientDataSet &, int row)>;
    void setOnAddData(AddDataFunction onAddData) { m_onAddData = std::move(onAddData); }

    // The dataset the tree shows (not owned); nullptr detaches. Builds when it is open.
    void setDataSet(zq::dataset::ClientDataSet *dataSet);
    zq::dataset::ClientDataSet *dataSet() const { return m_dataSet; }

    // Clears and builds the tree from all rows of the dataset; selection and expanded nodes are
    // kept by key. Nothing is built while the dataset is closed or lacks the key or parent field.
    void rebuild();
    void clearTree();

    // ---- nodes ----
    QTreeWidgetItem *rootNode() const { return m_root; }
    bool isRootNode(const QTreeWidgetItem *node) const { return node && node == m_root; }
    // The key of a node ("" for the root or no node) and its parent key and sort key.
    static QString keyOf(const QTreeWidgetItem *node);
    static QString parentKeyOf(const QTreeWidgetItem *node);
    static QString sortKeyOf(const QTreeWidgetItem *node);
    static QVariant userDataOf(const QTreeWidgetItem *node);
    QTreeWidgetItem *nodeOfKey(const QString &key) const; // case-insensitive; nullptr if none
    QTreeWidgetItem *nodeOfCurrentRow() const;
    int nodeCount() const { return int(m_byKey.size()); } // data nodes (no root)
    QStringList orphanKeys() const;                       // sorted
    // Keys of a node and all its descendants (the root: every key), in tree order.
    QStringList keysOf(const QTreeWidgetItem *node) const;
    QStringList keysOfKey(const QString &key) const { return keysOf(nodeOfKey(key)); }

    // ---- selection ----
    QTreeWidgetItem *selectedNode() const { return currentItem(); }
    QString selectedKey() const { return keyOf(currentItem()); }
    QString selectedText() const { return currentItem() ? currentItem()->text(0) : QString(); }
    bool selectKey(const QString &key); // false when no node has the key
    void selectRoot();                  // the root node, else the first top-level node

    // The sort key text of a value of a field type: integers right-aligned in ten places, floats
    // "%8.2f", dates "yyyyMMdd", anything else as its text.
    static QString sortKeyText(const QVariant &value, zq::FieldType type);

Q_SIGNALS:
    // The selected node changed (key "" for the root or no node).
    void selectedNodeChanged(const QString &key);
    // The user tried to move the selection while the dataset is being edited (TraceNodeChange).
    void selectionRefused();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    using Bookmark = zq::dataset::ClientDataSet::Bookmark;
    class Node;
    Node *makeNode(int row) const;
    void fillNode(Node *node, int row) const;
    QString displayText(int row) const;
    bool fieldsUsable() const;
    QTreeWidgetItem *topParent() const; // the root node, or the invisible root item
    // Whether hanging node under parent would close a cycle; fills the chain of keys.
    bool closesCycle(const QTreeWidgetItem *node, const QTreeWidgetItem *parent, QStringList *chain) const;
    void reportCycle(const QStringList &chain);
    // Puts a detached node under the node of its parent key (or under the root as an orphan).
    void attach(Node *node);
    void insertSorted(QTreeWidgetItem *parent, QTreeWidgetItem *child);
    void adoptOrphansOf(Node *node);
    void detachChildrenAsOrphans(Node *node);
    bool lessThan(const QTreeWidgetItem *a, const QTreeWidgetItem *b) const;
    void sortChildrenOf(QTreeWidgetItem *parent, bool recursive);
    void updateIcons(QTreeWidgetItem *node) const;
    void updateIconsUpTo(QTreeWidgetItem *node) const;
    void removeNode(Node *node);

    // Dataset notifications.
    void onLayoutChanged();
    void onRowChanged(int row);
    void onRowsInserted(int first, int last);
    void onRowsAboutToBeRemoved(int first, int last);
    void onScrolled(int row);
    void onAboutToPost();
    void onStateChanged();
    void onDataChanged(const zq::dataset::Field *field);
    // StrongLink: what follows a posted key change or a delete, run when the dataset is done.
    void queueRewrite(Node *renamed, const QList<Bookmark> &children);
    void queueDescendantDeletes(const Node *node);
    void runCascade();
    void reattachStrayChildren(Node *renamed);
    bool strongLinkApplies() const;
    void onCurrentItemChanged(QTreeWidgetItem *current);
    void onItemExpanded(QTreeWidgetItem *item);
    bool selectionLocked() const;
    void locateRowOf(const QString &key);

    QPointer<zq::dataset::ClientDataSet> m_dataSet;
    QList<QMetaObject::Connection> m_connections;
    TDataInfo m_info;
    TTreeOptions m_options;
    TTreeSortType m_sortType = TTreeSortType::SortByKey;
    AddDataFunction m_onAddData;

    QTreeWidgetItem *m_root = nullptr;
    QHash<QString, Node *> m_byKey;  // lower-case key -> node
    QHash<Bookmark, Node *> m_byRow; // row bookmark -> node
    int m_keyIndex = -1, m_parentIndex = -1, m_sortIndex = -1;
    QList<int> m_displayIndexes;
    bool m_syncing = false; // the tree moves the dataset or the dataset the tree

    // StrongLink bookkeeping.
    Bookmark m_postingRow = 0; // the row of the edit being posted (not an insert)
    struct Rewrite {
        Bookmark renamed = 0; // the row whose key changed
        Bookmark child = 0;   // a row that named its old key
        QString parentKey;    // the new key
    };
    QList<Rewrite> m_pendingRewrites;
    QList<Bookmark> m_pendingDeletes; // deepest first
    bool m_cascading = false;         // the tree is editing or deleting rows itself
    // The selection before a delete whose cascade is pending (told to the owner afterwards).
    bool m_selectionNoted = false;
    QString m_selectedKeyBefore;
    bool m_hadSelectionBefore = false;
};

} // namespace zq::widgets

Q_DECLARE_OPERATORS_FOR_FLAGS(zq::widgets::TTreeOptions)
