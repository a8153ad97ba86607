#pragma once

#include "client/masterdata/treemodelpart.h"

#include <QDialog>
#include <QHash>
#include <memory>

class QAction;
class QToolBar;

namespace zq::widgets
{
class DataGrid;
class PageControl;
class TstDBTree;
} // namespace zq::widgets

namespace zq::masterdata
{

// The tree code-table window: the tree at the left and, at the right, the page "列表" with the
// grid and the page "详细资料" with the edit controls of the settings. It holds no rule: each
// command runs one operation of its part (TreeModelPart) through runAction.
class TTreeModelFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TTreeModelFrm(std::unique_ptr<TreeModelPart> part, QWidget *parent = nullptr);
    ~TTreeModelFrm() override;

    TreeModelPart &part() { return *m_part; }
    zq::widgets::TstDBTree *tree() const { return m_tree; }
    zq::widgets::DataGrid *grid() const { return m_grid; }
    zq::widgets::PageControl *pages() const { return m_pages; }
    QAction *action(const QString &name) const { return m_actions.value(name); }
    QWidget *editorOf(const QString &field) const { return m_editors.value(field.toUpper()); }

    // Picker mode: "选中退出" shows and "返回" reads "取消退出".
    void setSelectMode(bool on);

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override; // Esc and the close button run "返回"

private:
    QAction *addAction(const QString &name, const QString &text, const QIcon &icon, const QKeySequence &key,
                       const std::function<void()> &operation);
    QWidget *buildDetails();
    void run(const std::function<void()> &operation);
    void updateButtons();
    void onNodeChanged(const QString &key);
    void pickParent();
    void focusField(const QString &field);
    void returnCommand();

    std::unique_ptr<TreeModelPart> m_part;
    QToolBar *m_toolBar = nullptr;
    QWidget *m_exportButton = nullptr;
    zq::widgets::TstDBTree *m_tree = nullptr;
    zq::widgets::PageControl *m_pages = nullptr;
    zq::widgets::DataGrid *m_grid = nullptr;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QWidget *> m_editors; // upper-case field name -> control
    bool m_opened = false;
    bool m_closing = false;
};

} // namespace zq::masterdata
