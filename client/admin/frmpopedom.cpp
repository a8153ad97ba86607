#include "client/admin/frmpopedom.h"

#include "client/masterdata/gridcolumns.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/cursorguard.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/visualsystem.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace zq::admin
{

using namespace zq::widgets;
using zq::masterdata::gridColumn;

namespace
{

QTreeWidget *checkTree(QWidget *parent, const char *name, const QString &title)
{
    auto *t = new QTreeWidget(parent);
    t->setObjectName(QLatin1String(name));
    t->setHeaderLabel(title);
    t->setColumnCount(1);
    t->header()->setStretchLastSection(true);
    t->setUniformRowHeights(true);
    return t;
}

Qt::CheckState checkState(bool ticked)
{
    return ticked ? Qt::Checked : Qt::Unchecked;
}

} // namespace

TfrmPopedom::TfrmPopedom(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPopedom"));
    setWindowTitle(QStringLiteral("权限分配"));
    m_part.FView = this;

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->setIconSize(QSize(look::kToolbarIconSize, look::kToolbarIconSize));
    toolBar->setMovable(false);
    QAction *add = addCommand("aAddGroup", QStringLiteral("增加用户组 "), icon(StandardAction::New),
                              QKeySequence(Qt::Key_Insert), [this] { m_part.aAddGroupExecute(); });
    QAction *modify = addCommand("aModifyGroup", QStringLiteral("修改用户组  "), icon(StandardAction::Edit),
                                 QKeySequence(), [this] { m_part.aModifyGroupExecute(); });
    QAction *remove =
        addCommand("aDeleteGroup", QStringLiteral("删除用户组"), icon(StandardAction::Delete),
                   QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { m_part.aDeleteGroupExecute(); });
    QAction *back = addCommand("aExit", QStringLiteral(" 返回 "), icon(StandardAction::Exit),
                               QKeySequence(Qt::Key_Escape), [this] { reject(); });
    toolBar->addActions({add, modify, remove});
    toolBar->addSeparator();
    toolBar->addAction(back);

    auto *menus = new QMenuBar(this);
    menus->setObjectName(QStringLiteral("MainMenu1"));
    QMenu *file = menus->addMenu(QStringLiteral("文件(&F)"));
    file->addAction(back);
    QMenu *edit = menus->addMenu(QStringLiteral("编辑(&E)"));
    auto menuEntry = [this, edit](const QString &text, QAction *command) {
        QAction *a = edit->addAction(command->icon(), text);
        connect(a, &QAction::triggered, command, &QAction::trigger);
        connect(command, &QAction::changed, a, [a, command] { a->setEnabled(command->isEnabled()); });
    };
    menuEntry(QStringLiteral("增加"), add);
    menuEntry(QStringLiteral("修改"), modify);
    menuEntry(QStringLiteral("删除"), remove);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    m_grid->setTitleColor(zq::masterdata::listTitleColor());
    m_grid->setColumns({gridColumn("gName", "用户组", 110), gridColumn("mc", "所属部门", 110)});
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_grid->addActions({add, modify, remove});

    m_tree = checkTree(this, "tvFunc", QStringLiteral("功能"));
    m_items = checkTree(this, "tvItems", QStringLiteral("功能项"));
    m_tree->installEventFilter(this);

    auto *split = new QSplitter(this);
    split->setObjectName(QStringLiteral("Splitter1"));
    split->addWidget(m_grid);
    split->addWidget(m_tree);
    split->addWidget(m_items);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setStretchFactor(2, 2);
    split->setSizes({240, 360, 260});
    split->setChildrenCollapsible(false);

    m_apply = new QPushButton(icon(StandardAction::Save), QStringLiteral("应用[&A]"), this);
    m_apply->setObjectName(QStringLiteral("btnApply"));
    m_close = new QPushButton(icon(StandardAction::Close), QStringLiteral("关闭"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton *b : {m_apply, m_close}) {
        b->setAutoDefault(false);
        b->setMinimumHeight(look::kButtonHeight);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_close);

    auto *body = new QVBoxLayout;
    useWindowMargins(body);
    body->addWidget(split, 1);
    body->addLayout(buttons);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->setMenuBar(menus);
    top->addWidget(toolBar);
    top->addLayout(body, 1);
    resize(900, 600);

    connect(m_apply, &QPushButton::clicked, this, [this] { run([this] { m_part.aApplyExecute(); }); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) {
        if (m_updating)
            return; // a change the window makes itself
        const int node = nodeOf(item);
        const bool ticked = item->checkState(0) == Qt::Checked;
        // itemChanged comes for any change of the item (its font, its colour): only a new tick counts.
        if (node < 0 || node >= int(m_part.Nodes.size()) || m_part.Nodes[node].ticked == ticked)
            return;
        run([this, node, ticked] { m_part.SetNodeTicked(node, ticked); });
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
                if (m_updating)
                    return;
                markSelected(current, previous);
                const int node = nodeOf(current);
                run([this, node] { m_part.SelectNode(node); });
            });
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (m_updating)
            return;
        const int node = nodeOf(item);
        QList<int> siblings;
        run([&] { siblings = m_part.ExpandNode(node); });
        m_updating = true;
        for (int s : siblings) {
            if (QTreeWidgetItem *i = nodeItem(s))
                i->setExpanded(false);
        }
        m_updating = false;
    });
    connect(m_items, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) {
        if (m_updating)
            return;
        const int index = item->data(0, Qt::UserRole).toInt();
        const bool ticked = item->checkState(0) == Qt::Checked;
        if (index < 0 || index >= int(m_part.Items.size()) || m_part.Items[index].ticked == ticked)
            return;
        run([this, index, ticked] { m_part.SetItemTicked(index, ticked); });
    });

    m_part.onTreeRebuilt = [this] { rebuildTree(); };
    m_part.onNodesChanged = [this] { refreshTicks(); };
    m_part.onItemsChanged = [this] { rebuildItems(); };
    m_part.onGroupsChanged = [this] { syncButtons(); };
    syncButtons();
}

TfrmPopedom::~TfrmPopedom()
{
    m_part.onTreeRebuilt = nullptr;
    m_part.onNodesChanged = nullptr;
    m_part.onItemsChanged = nullptr;
    m_part.onGroupsChanged = nullptr;
    m_grid->setDataSet(nullptr);
    m_part.FormClose();
}

QAction *TfrmPopedom::addCommand(const char *name, const QString &text, const QIcon &picture,
                                 const QKeySequence &key, const std::function<void()> &operation)
{
    auto *a = new QAction(picture, text, this);
    a->setObjectName(QLatin1String(name));
    a->setIconText(text.trimmed());
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    QWidget::addAction(a);
    connect(a, &QAction::triggered, this, [this, operation] { run(operation); });
    m_actions.insert(QLatin1String(name), a);
    return a;
}

void TfrmPopedom::run(const std::function<void()> &action)
{
    runAction(this, action, windowTitle());
    syncButtons();
}

void TfrmPopedom::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    run([this] {
        m_part.FormShow();
        m_grid->setDataSet(m_part.groups());
    });
}

QTreeWidgetItem *TfrmPopedom::nodeItem(int node) const
{
    return node >= 0 && node < int(m_nodeItems.size()) ? m_nodeItems[node] : nullptr;
}

int TfrmPopedom::nodeOf(const QTreeWidgetItem *item) const
{
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void TfrmPopedom::rebuildTree()
{
    CursorGuard hourglass;
    m_updating = true;
    m_tree->clear();
    m_nodeItems.assign(m_part.Nodes.size(), nullptr);
    for (int i = 0; i < int(m_part.Nodes.size()); ++i) {
        const TPopedomPart::FuncNode &n = m_part.Nodes[i];
        auto *item = new QTreeWidgetItem;
        item->setText(0, n.name);
        item->setData(0, Qt::UserRole, i);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, checkState(n.ticked));
        m_nodeItems[i] = item;
    }
    for (int i = 0; i < int(m_part.Nodes.size()); ++i) {
        const int parent = m_part.Nodes[i].parent;
        if (parent >= 0)
            m_nodeItems[parent]->addChild(m_nodeItems[i]);
        else
            m_tree->addTopLevelItem(m_nodeItems[i]);
    }
    m_updating = false;
    syncButtons();
}

void TfrmPopedom::refreshTicks()
{
    m_updating = true;
    for (int i = 0; i < int(m_nodeItems.size()) && i < int(m_part.Nodes.size()); ++i)
        m_nodeItems[i]->setCheckState(0, checkState(m_part.Nodes[i].ticked));
    m_updating = false;
    syncButtons();
}

void TfrmPopedom::rebuildItems()
{
    // The same items with other ticks (a tick of the user's, in the middle of the tree's own
    // signal): the ticks change in place, no item is deleted under the user's click.
    std::vector<QTreeWidgetItem *> shown;
    for (QTreeWidgetItemIterator it(m_items); *it; ++it)
        shown.push_back(*it);
    bool same = shown.size() == m_part.Items.size();
    for (size_t i = 0; same && i < shown.size(); ++i) {
        const int index = shown[i]->data(0, Qt::UserRole).toInt();
        same = index >= 0 && index < int(m_part.Items.size()) &&
               shown[i]->text(0) == m_part.Items[index].caption();
    }
    if (same && !shown.empty()) {
        const QScopedValueRollback quiet(m_updating, true);
        for (QTreeWidgetItem *item : shown)
            item->setCheckState(0, checkState(m_part.Items[item->data(0, Qt::UserRole).toInt()].ticked));
        syncButtons();
        return;
    }
    m_updating = true;
    m_items->clear();
    std::vector<QTreeWidgetItem *> made(m_part.Items.size(), nullptr);
    for (int i = 0; i < int(m_part.Items.size()); ++i) {
        const TPopedomPart::FuncItem &f = m_part.Items[i];
        auto *item = new QTreeWidgetItem;
        item->setText(0, f.caption());
        item->setData(0, Qt::UserRole, i);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, checkState(f.ticked));
        made[i] = item;
    }
    for (int i = 0; i < int(made.size()); ++i) {
        const int parent = m_part.Items[i].parent;
        if (parent >= 0)
            made[parent]->addChild(made[i]);
        else
            m_items->addTopLevelItem(made[i]);
    }
    m_items->expandAll();
    if (!made.empty())
        m_items->setCurrentItem(made.front());
    m_updating = false;
    syncButtons();
}

void TfrmPopedom::markSelected(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    const QScopedValueRollback quiet(m_updating, true);
    if (previous) {
        QFont f = previous->font(0);
        f.setUnderline(false);
        previous->setFont(0, f);
        previous->setForeground(0, palette().color(QPalette::Text));
    }
    if (current) {
        QFont f = current->font(0);
        f.setUnderline(true);
        current->setFont(0, f);
        current->setForeground(0, QColor(Qt::blue));
    }
}

void TfrmPopedom::syncButtons()
{
    m_apply->setEnabled(m_part.ApplyEnabled);
    const bool any = m_part.canModifyGroup();
    m_actions.value(QStringLiteral("aModifyGroup"))->setEnabled(any);
    m_actions.value(QStringLiteral("aDeleteGroup"))->setEnabled(any);
}

bool TfrmPopedom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Y || key->key() == Qt::Key_N) {
            if (QTreeWidgetItem *item = m_tree->currentItem())
                item->setCheckState(0, key->key() == Qt::Key_Y ? Qt::Checked : Qt::Unchecked);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zq::admin
