#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace zq::dataset
{
class ClientDataSet;
class DataSetScope;
} // namespace zq::dataset

namespace zq::admin
{

// The permission assignment of "权限分配" without display: the user groups, the function tree
// of the selected group with a tick per node, the function items of the selected node with a
// tick per item, the tick rules between them, and the saving of the group's permission rows.
// TfrmPopedom shows it.
class TPopedomPart
{
public:
    // A node of the function tree (Sys_FuncTree_erp) as the selected group holds it.
    struct FuncNode {
        QString no, name, prevNo, objectType, objectName;
        QString funcItems; // the group's item codes of the node, comma-separated
        bool ticked = false;
        int parent = -1;
        QList<int> children;
    };
    // A function item (Sys_FuncItem) of the selected node's object type.
    struct FuncItem {
        QString code, name, prevCode, desc;
        bool ticked = false;
        int parent = -1;
        QList<int> children;
        QString caption() const { return name + QStringLiteral(": ") + desc; }
    };

    TPopedomPart();
    ~TPopedomPart();
    TPopedomPart(const TPopedomPart &) = delete;
    TPopedomPart &operator=(const TPopedomPart &) = delete;

    // ---- state ----
    QString FGroupName;          // the group whose rights are shown
    std::vector<FuncNode> Nodes; // in FuncNodeNo order
    int SelectedNode = -1;
    std::vector<FuncItem> Items; // the item tree of the selected node (empty when unticked)
    bool ApplyEnabled = false;   // "应用[&A]"

    // ---- operations ----
    // Opens the group list (the shared AppUserGroup dataset) and shows its current group.
    void FormShow();
    void FormClose();
    zq::dataset::ClientDataSet *groups() const { return m_groups; }
    // The current group row changed: remember its name and rebuild the function tree.
    void GroupChanged();
    void BuildTree();
    // Selecting a node: the previous node keeps its item ticks, the item tree shows the new
    // node's items when it is ticked.
    void SelectNode(int node);
    // Expanding a node: the item ticks go back into the selected node; returns the siblings
    // of the node that are to be collapsed (one open branch per level).
    QList<int> ExpandNode(int node);
    // Ticking or unticking a node, with its items, its children and its parents.
    void SetNodeTicked(int node, bool ticked);
    // Ticking or unticking an item: unticking takes its sub-items along, ticking its parents.
    void SetItemTicked(int item, bool ticked);
    // The ticked items of the item tree become the selected node's FuncItems.
    void WriteBackItems();
    // "应用[&A]": replaces the group's permission rows by the ticked nodes, in one batch.
    void aApplyExecute();
    // Group commands: "增加用户组 ", "修改用户组  ", "删除用户组".
    void aAddGroupExecute();
    void aModifyGroupExecute();
    void aDeleteGroupExecute();
    bool canModifyGroup() const;

    // Every item code of an object type, in item order.
    QStringList itemCodes(const QString &objectType) const;
    int findNode(const QString &objectName) const;

    // ---- the view's side ----
    QWidget *FView = nullptr;
    // The whole function tree changed (new group) / ticks of nodes changed / the item tree changed.
    std::function<void()> onTreeRebuilt, onNodesChanged, onItemsChanged, onGroupsChanged;

private:
    void loadItemCatalogue();
    void fillItems(int node);
    void tickDown(int node, bool ticked);
    void openGroupEdit(const QString &mode);
    void notifyNodes();
    void notifyItems();

    zq::dataset::ClientDataSet *m_groups = nullptr;
    std::unique_ptr<zq::dataset::DataSetScope> m_scope;
    QHash<QString, std::vector<FuncItem>> m_catalogue; // by object type, in item order
    bool m_catalogueLoaded = false;
};

} // namespace zq::admin
