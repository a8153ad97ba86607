#pragma once

#include <QDialog>
#include <QHash>
#include <memory>

class QAction;
class QIcon;
class QKeySequence;
class QLabel;
class QMenu;
class QTabBar;
class QToolBar;
class QToolButton;
class QFrame;

namespace zq::widgets
{
class DataGrid;
class TstDBTree;
} // namespace zq::widgets

namespace zq::masterdata
{

class TfrmComJbzl;

// The thin view of a list window: the toolbar (captions under the pictures), the picture band
// with the caption, the grid with the optional category tree on its left, the status tabs
// and the pop-up menus. Every command runs its operation of the part through runAction. The
// view owns its part.
class ComJbzlView : public QDialog
{
    Q_OBJECT
public:
    explicit ComJbzlView(std::unique_ptr<TfrmComJbzl> part, QWidget *parent = nullptr);
    ~ComJbzlView() override;

    TfrmComJbzl &part() { return *m_part; }
    zq::widgets::DataGrid *grid() const { return m_grid; }
    QAction *action(const QString &name) const { return m_actions.value(name); }
    // The category tree (stDBTree1), hidden unless the list uses a tree.
    zq::widgets::TstDBTree *tree() const { return m_tree; }
    // Brings buttons, captions and visibility in line with the part.
    void syncState();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *addAction(const char *name, const QString &menuText, const QString &toolText, const QIcon &icon,
                       const QKeySequence &shortcut, const std::function<void()> &run);
    void run(const std::function<void()> &action);

    std::unique_ptr<TfrmComJbzl> m_part;
    QHash<QString, QAction *> m_actions;
    QToolBar *m_toolBar;
    QFrame *m_band;
    QLabel *m_label;
    zq::widgets::DataGrid *m_grid;
    zq::widgets::TstDBTree *m_tree;
    QTabBar *m_tabs;
    QMenu *m_popup;
    QMenu *m_popOut;
    QAction *m_pmnExcel;
    QAction *m_pmnText;
    QToolButton *m_btnModify = nullptr;
    QToolButton *m_btnSelectExit = nullptr;
    QToolButton *m_btnExit = nullptr;
    bool m_shown = false;
    bool m_closing = false;
};

} // namespace zq::masterdata
