/*
 * Holds the state behind the group-rights screen: the user-group dataset, a tree of function nodes
 * marked with the chosen group's granted rows, and the function items of the selected node.
 * FormShow opens the groups, and each move to another group rebuilds the tree. Selecting a node
 * fills Items from the item catalogue, ticked by the node's comma-separated grants. Tick changes
 * set ApplyEnabled until aApplyExecute rewrites the group's rows in one batch. Before a selection,
 * expansion, node tick or save, WriteBackItems copies the item ticks into the selected node's
 * funcItems; views learn of changes through the on... callbacks.
 */
#include "client/admin/popedompart.h"

#include "client/admin/frmusergroupedit.h"
#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/masterdata/comeditview.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasetscope.h"
#include "platform/remote/remoteconnection.h"
#include "platform/widgets/cursorguard.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/reconciledialog.h"
#include "wire/remoteerror.h"

namespace zq::admin
{

using zq::dataset::ClientDataSet;
using zq::widgets::messages;

namespace
{

// Company code used as the first key of every Sys_GroupFuncRight read, delete and insert in this
// file.
const QString kCompany = QStringLiteral("ZQ");

// Example: "A, B,,C" gives {"A","B","C"}. Empty pieces are dropped before trimming.
QStringList splitCodes(const QString &funcItems)
{
    QStringList out;
    for (const QString &c : funcItems.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << c.trimmed();
    return out;
}

// Hangs every row under the row whose key is its parent key (rows are in key order).
template <typename Row, typename KeyOf, typename ParentOf>
void linkTree(std::vector<Row> &rows, KeyOf key, ParentOf parentKey)
{
    // Rows are linked by index, so the vector must not be reordered afterwards. A parent key that
    // is empty, unknown or equal to the row's own key leaves the row unlinked. With duplicate
    // keys, the last row wins, because insert overwrites.
    QHash<QString, int> byKey;
    for (int i = 0; i < int(rows.size()); ++i)
        byKey.insert(key(rows[i]), i);
    for (int i = 0; i < int(rows.size()); ++i) {
        const QString p = parentKey(rows[i]);
        const int parent = p.isEmpty() ? -1 : byKey.value(p, -1);
        if (parent >= 0 && parent != i) {
            rows[i].parent = parent;
            rows[parent].children << i;
        }
    }
}

} // namespace

TPopedomPart::TPopedomPart() = default;
TPopedomPart::~TPopedomPart() = default;

void TPopedomPart::FormShow()
{
    // Without a session instance nothing is set up, and m_groups stays null.
    zq::session::TData *data = zq::session::TData::instance();
    if (!data)
        return;
    m_groups = &data->ds(QStringLiteral("AppUserGroup"));
    m_scope = std::make_unique<zq::dataset::DataSetScope>(*m_groups);
    // A reconcile handler that is already installed is kept; only an empty slot gets the dialog
    // handler.
    if (!m_groups->events().onReconcileError)
        m_groups->events().onReconcileError = zq::widgets::reconcileDialogHandler(FView);
    // Each move in the group list goes through GroupChanged; openGroupEdit installs this again
    // after its dialog.
    m_groups->events().afterScroll = [this](ClientDataSet &) { GroupChanged(); };
    zq::widgets::CursorGuard hourglass;
    // Closing and reopening refetches the list from the server, and every row is fetched before
    // listeners are told.
    m_groups->close();
    m_groups->open();
    m_groups->fetchAll();
    if (onGroupsChanged)
        onGroupsChanged();
    // Builds the tree for the current row even if no scroll event fired. If one did fire,
    // GroupChanged's early return skips a second build.
    GroupChanged();
}

void TPopedomPart::FormClose()
{
    m_scope.reset();
    m_groups = nullptr;
}

void TPopedomPart::GroupChanged()
{
    // An inactive or empty list gives an empty name, which builds a tree with nothing ticked.
    const QString name = m_groups && m_groups->isActive() && !m_groups->isEmpty()
                             ? m_groups->fieldByName(QStringLiteral("gName")).asString()
                             : QString();
    // The same group with a built tree needs nothing. To force a rebuild, callers clear FGroupName
    // and Nodes first, as openGroupEdit and aDeleteGroupExecute do.
    if (name == FGroupName && !Nodes.empty())
        return;
    FGroupName = name;
    zq::widgets::CursorGuard hourglass;
    BuildTree();
}

void TPopedomPart::loadItemCatalogue()
{
    // The catalogue does not depend on the group, so it is read once and kept.
    if (m_catalogueLoaded)
        return;
    ClientDataSet &q = zq::session::AcquireTempDataSet();
    q.setCommandText(QStringLiteral("select ObjectType, FuncItemNo, FuncItemName, PrevItemNo, FuncItemDesc "
                                    "from Sys_FuncItem order by ObjectType, IndexNo"));
    q.setParams({});
    q.open();
    q.fetchAll();
    for (int r = 0; r < q.recordCount(); ++r) {
        FuncItem item;
        item.code = q.valueAt(r, 1).toString();
        item.name = q.valueAt(r, 2).toString();
        item.prevCode = q.valueAt(r, 3).toString();
        item.desc = q.valueAt(r, 4).toString();
        // Items are grouped by ObjectType and keep IndexNo order within each type, which is the
        // order Items later shows.
        m_catalogue[q.valueAt(r, 0).toString()].push_back(item);
    }
    q.close();
    // Each object type is linked separately, so PrevItemNo finds parents only within the same
    // type.
    for (auto &items : m_catalogue)
        linkTree(
            items, [](const FuncItem &i) { return i.code; }, [](const FuncItem &i) { return i.prevCode; });
    m_catalogueLoaded = true;
}

QStringList TPopedomPart::itemCodes(const QString &objectType) const
{
    QStringList out;
    // An unknown type gives an empty list, so tickDown then writes an empty grant string.
    for (const FuncItem &i : m_catalogue.value(objectType))
        out << i.code;
    return out;
}

int TPopedomPart::findNode(const QString &objectName) const
{
    for (int i = 0; i < int(Nodes.size()); ++i) {
        if (Nodes[i].objectName == objectName)
            return i;
    }
    return -1;
}

void TPopedomPart::BuildTree()
{
    // The catalogue comes first, because fillItems and tickDown read it.
    loadItemCatalogue();
    Nodes.clear();
    Items.clear();
    // Old indices mean nothing after the clear, so the selection is reset together with the nodes
    // and items.
    SelectedNode = -1;
    ClientDataSet &q = zq::session::AcquireTempDataSet();
    q.setCommandText(QStringLiteral(
        "select T.FuncNodeNo, T.FuncNodeName, T.PrevNodeNo, T.ObjectType, T.ObjectName, R.FuncItems, "
        "R.UserGroupNo from Sys_FuncTree_erp T left join Sys_GroupFuncRight R on R.FuncNodeNo = T.FuncNodeNo "
        "and R.CompanyCode = ? and R.UserGroupNo = ? order by T.FuncNodeNo"));
    // The left join keeps every tree node. R.UserGroupNo is non-null only where the group has a
    // rights row, and that is how ticked is set below.
    q.setParams({kCompany, FGroupName});
    q.open();
    q.fetchAll();
    for (int r = 0; r < q.recordCount(); ++r) {
        FuncNode n;
        n.no = q.valueAt(r, 0).toString();
        n.name = q.valueAt(r, 1).toString();
        n.prevNo = q.valueAt(r, 2).toString();
        n.objectType = q.valueAt(r, 3).toString();
        n.objectName = q.valueAt(r, 4).toString();
        n.funcItems = q.valueAt(r, 5).toString();
        // With no group chosen, every node is unticked whatever the join returned.
        n.ticked = !FGroupName.isEmpty() && !q.valueAt(r, 6).isNull();
        Nodes.push_back(n);
    }
    q.close();
    linkTree(
        Nodes, [](const FuncNode &n) { return n.no; }, [](const FuncNode &n) { return n.prevNo; });
    // A freshly read tree has nothing to save.
    ApplyEnabled = false;
    if (onTreeRebuilt)
        onTreeRebuilt();
    notifyItems();
}

void TPopedomPart::fillItems(int node)
{
    Items.clear();
    // An unticked node shows no items at all rather than a list of unticked ones. An out-of-range
    // node such as -1 also leaves the list empty.
    if (node < 0 || node >= int(Nodes.size()) || !Nodes[node].ticked)
        return;
    const QStringList granted = splitCodes(Nodes[node].funcItems);
    // Items is a copy of the catalogue entry, so ticking items never changes the catalogue.
    // Example: funcItems "Add,Del" over the items Add, Edit and Del ticks Add and Del.
    Items = m_catalogue.value(Nodes[node].objectType);
    for (FuncItem &i : Items)
        i.ticked = granted.contains(i.code);
}

void TPopedomPart::SelectNode(int node)
{
    // Choosing the node already selected skips the write-back and keeps the current Items.
    if (node == SelectedNode)
        return;
    // The ticks given to the node left behind are its own; without this they would be lost
    // unless a branch were opened or the rights saved first.
    WriteBackItems();
    SelectedNode = node;
    fillItems(node);
    notifyItems();
}

QList<int> TPopedomPart::ExpandNode(int node)
{
    // The write-back happens even for an invalid node. Siblings are every other node with the same
    // parent value.
    WriteBackItems();
    QList<int> siblings;
    if (node < 0 || node >= int(Nodes.size()))
        return siblings;
    const int parent = Nodes[node].parent;
    for (int i = 0; i < int(Nodes.size()); ++i) {
        if (i != node && Nodes[i].parent == parent)
            siblings << i;
    }
    return siblings;
}

void TPopedomPart::WriteBackItems()
{
    // Nothing is written while Items is empty, so a node without shown items keeps the funcItems
    // it had.
    if (SelectedNode < 0 || SelectedNode >= int(Nodes.size()) || Items.empty())
        return;
    QStringList codes;
    for (const FuncItem &i : Items) {
        if (i.ticked)
            codes << i.code;
    }
    // Example: Add (ticked), Edit, Del (ticked) writes "Add,Del"; with no ticked item the string
    // is empty.
    Nodes[SelectedNode].funcItems = codes.join(QLatin1Char(','));
}

void TPopedomPart::tickDown(int node, bool ticked)
{
    FuncNode &n = Nodes[node];
    n.ticked = ticked;
    // Only leaves with an object type get grants. Ticking grants every catalogue item of the type,
    // unticking clears them, and inner nodes keep their funcItems.
    if (n.children.isEmpty() && !n.objectType.isEmpty()) {
        n.funcItems = ticked ? itemCodes(n.objectType).join(QLatin1Char(',')) : QString();
        if (node == SelectedNode)
            fillItems(node); // all ticked, or none shown
    }
    for (int child : n.children)
        tickDown(child, ticked);
}

void TPopedomPart::SetNodeTicked(int node, bool ticked)
{
    if (node < 0 || node >= int(Nodes.size()))
        return;
    // The selected node's item ticks are saved first. If that node lies in the branch, tickDown
    // then replaces them with all items or none.
    WriteBackItems();
    tickDown(node, ticked);
    // Up the tree: a ticked node ticks its parents; the last unticked child unticks its parent.
    for (int p = Nodes[node].parent; p >= 0; p = Nodes[p].parent) {
        // Ticking stops at the first ancestor already ticked and leaves the ones above it as they
        // are.
        if (ticked) {
            if (Nodes[p].ticked)
                break;
            Nodes[p].ticked = true;
        } else {
            bool any = false;
            for (int c : Nodes[p].children)
                any = any || Nodes[c].ticked;
            if (any || !Nodes[p].ticked)
                break;
            Nodes[p].ticked = false;
        }
    }
    // Items are refilled because the walk up or tickDown may have changed the selected node's
    // ticked state or grants.
    if (SelectedNode >= 0)
        fillItems(SelectedNode);
    ApplyEnabled = true;
    notifyNodes();
    notifyItems();
}

void TPopedomPart::SetItemTicked(int item, bool ticked)
{
    if (item < 0 || item >= int(Items.size()))
        return;
    // Unticking an item clears its whole subtree. Ticking sets the item and each ancestor up to
    // its root, leaving its children alone.
    std::function<void(int)> down = [&](int i) {
        Items[i].ticked = false;
        for (int c : Items[i].children)
            down(c);
    };
    if (ticked) {
        for (int i = item; i >= 0; i = Items[i].parent)
            Items[i].ticked = true;
    } else {
        down(item);
    }
    // Item ticks live only in Items until the next WriteBackItems.
    ApplyEnabled = true;
    notifyItems();
}

void TPopedomPart::aApplyExecute()
{
    // Without a group nothing is saved, and ApplyEnabled stays as it was.
    if (FGroupName.isEmpty())
        return;
    // The selected node's pending item ticks must reach its funcItems before rows are built from
    // Nodes.
    WriteBackItems();
    zq::session::TData *data = zq::session::TData::instance();
    const QString today = zq::session::ServerDate();
    // All rows of the group go and come in one batch: a failure leaves the rows as they were,
    // never a group with half its rights.
    QList<zq::wire::BatchStep> steps;
    zq::wire::BatchStep clear;
    clear.provider = QStringLiteral("pTmp");
    clear.commandText =
        QStringLiteral("delete from Sys_GroupFuncRight where CompanyCode = ? and UserGroupNo = ?");
    clear.params = {kCompany, FGroupName};
    steps << clear;
    // Only ticked nodes with an object name get a row. Ticked nodes without one are not stored, so
    // the next BuildTree reads them unticked.
    for (const FuncNode &n : Nodes) {
        if (!n.ticked || n.objectName.isEmpty())
            continue;
        zq::wire::BatchStep row;
        row.provider = QStringLiteral("pTmp");
        row.commandText =
            QStringLiteral("insert into Sys_GroupFuncRight (CompanyCode, UserGroupNo, FuncNodeNo, "
                           "ObjectName, FuncItems, RightDate) values (?, ?, ?, ?, ?, ?)");
        row.params = {kCompany, FGroupName, n.no, n.objectName, n.funcItems, today};
        steps << row;
    }
    zq::widgets::CursorGuard hourglass;
    // A failing batch throws out of here before ApplyEnabled is cleared, so the save stays
    // available.
    data->cn().applyBatch(steps);
    ApplyEnabled = false;
    notifyNodes();
}

void TPopedomPart::openGroupEdit(const QString &mode)
{
    if (!m_groups)
        return;
    // FSaved counts only when the dialog returned 1. The mode "A" or "M" is passed through to the
    // dialog.
    TfrmUserGroupEdit dialog;
    dialog.FEditMode = mode;
    dialog.FDataSet = m_groups;
    const bool saved = zq::masterdata::execEditDialog(dialog, FView) == 1 && dialog.FSaved;
    // The handlers of the dialog are gone; the list's are back.
    m_groups->events().afterScroll = [this](ClientDataSet &) { GroupChanged(); };
    if (!saved)
        return;
    // The name is kept to find the row again after the refetch. Clearing FGroupName and Nodes then
    // forces GroupChanged to rebuild even when the same name is selected again.
    const QString keep = m_groups->fieldByName(QStringLiteral("gName")).asString();
    m_groups->close();
    m_groups->open();
    m_groups->fetchAll();
    m_groups->locate(QStringLiteral("gName"), keep);
    if (onGroupsChanged)
        onGroupsChanged();
    FGroupName.clear();
    Nodes.clear();
    GroupChanged();
}

void TPopedomPart::aAddGroupExecute()
{
    openGroupEdit(QStringLiteral("A"));
}

void TPopedomPart::aModifyGroupExecute()
{
    if (canModifyGroup())
        openGroupEdit(QStringLiteral("M"));
}

bool TPopedomPart::canModifyGroup() const
{
    return m_groups && m_groups->isActive() && !m_groups->isEmpty();
}

void TPopedomPart::aDeleteGroupExecute()
{
    if (!canModifyGroup())
        return;
    const QString name = m_groups->fieldByName(QStringLiteral("gName")).asString();
    // A true result from CheckReferenced ends the delete before the question is asked.
    if (zq::session::CheckReferenced(QStringLiteral("YHZ"), name))
        return;
    if (messages().question(QStringLiteral("确定要删除此用户组别吗?"), QStringLiteral("资料删除"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No, FView) != QMessageBox::Yes)
        return;
    // The group, and its rights with it, in one batch that checks again that no user joined it.
    zq::wire::BatchStep stillFree;
    // The guard is the first step, so the server checks the references again before the row and
    // its rights go.
    stillFree.guardText = zq::session::ReferenceGuardSql(QStringLiteral("YHZ"), name);
    stillFree.guardMessage = zq::session::ReferenceMessage(QStringLiteral("YHZ"));
    stillFree.guardCode = zq::wire::ErrorCode::ReferenceInUse;
    // The row is removed locally so that changeSet() carries the delete. cancelUpdates undoes it
    // on failure, and mergeChangeLog keeps it on success.
    m_groups->remove();
    zq::wire::BatchStep row;
    row.provider = m_groups->providerName();
    row.changes = m_groups->changeSet();
    zq::wire::BatchStep rights;
    rights.provider = QStringLiteral("pTmp");
    rights.commandText =
        QStringLiteral("delete from Sys_GroupFuncRight where CompanyCode = ? and UserGroupNo = ?");
    rights.params = {kCompany, name};
    try {
        m_groups->connection()->applyBatch({stillFree, row, rights});
    } catch (const zq::wire::RemoteError &e) {
        m_groups->cancelUpdates();
        // Only a reference failure becomes a warning; any other error is rethrown once the local
        // delete is undone.
        if (e.code() != zq::wire::ErrorCode::ReferenceInUse)
            throw;
        messages().warning(e.message(), QStringLiteral("资料删除失败"), FView);
        return;
    }
    m_groups->mergeChangeLog();
    if (onGroupsChanged)
        onGroupsChanged();
    // Clearing forces GroupChanged to build the tree for whatever row is current now.
    FGroupName.clear();
    Nodes.clear();
    GroupChanged();
}

void TPopedomPart::notifyNodes()
{
    // Both notifiers do nothing when their callback is unset.
    if (onNodesChanged)
        onNodesChanged();
}

void TPopedomPart::notifyItems()
{
    if (onItemsChanged)
        onItemsChanged();
}

} // namespace zq::admin
