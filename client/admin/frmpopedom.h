#pragma once

#include "client/admin/popedompart.h"

#include <QDialog>
#include <QHash>
#include <vector>

class QAction;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zq::widgets
{
class DataGrid;
}

namespace zq::admin
{

// "权限分配": the user groups on the left, the function tree of the selected group in the
// middle (a tick per window) and the function items of the selected window on the right (a
// tick per right). The rules are TPopedomPart's; this view shows them.
class TfrmPopedom : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPopedom(QWidget *parent = nullptr);
    ~TfrmPopedom() override;

    TPopedomPart &part() { return m_part; }
    QAction *action(const QString &name) const { return m_actions.value(name); }
    QTreeWidget *functionTree() const { return m_tree; }
    QTreeWidget *itemTree() const { return m_items; }
    zq::widgets::DataGrid *groupGrid() const { return m_grid; }
    // The tree item of a node of the part (nullptr when none).
    QTreeWidgetItem *nodeItem(int node) const;
    int nodeOf(const QTreeWidgetItem *item) const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *addCommand(const char *name, const QString &text, const QIcon &icon, const QKeySequence &key,
                        const std::function<void()> &run);
    void run(const std::function<void()> &action);
    void rebuildTree();
    void refreshTicks();
    void rebuildItems();
    void markSelected(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void syncButtons();

    TPopedomPart m_part;
    QHash<QString, QAction *> m_actions;
    zq::widgets::DataGrid *m_grid;
    QTreeWidget *m_tree;
    QTreeWidget *m_items;
    QPushButton *m_apply;
    QPushButton *m_close;
    std::vector<QTreeWidgetItem *> m_nodeItems;
    bool m_updating = false;
    bool m_shown = false;
};

} // namespace zq::admin
