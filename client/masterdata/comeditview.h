#pragma once

#include <QDialog>
#include <functional>

class QPushButton;

namespace zq::widgets
{
class DetailPageGrids;
class PageControl;
} // namespace zq::widgets

namespace zq::masterdata
{

class TfrmComEdit;

// The thin view of an edit dialog: on the left the pages (RzPageClient, first page
// TabSheet_JBXX "基本信息") with the controls of the dialog's field list, on the right the
// buttons 前一, 后一, 新增, 确定 and 取消. Each button runs its operation of the part through
// runAction; closing the window any other way drops the unsent changes like 取消. The part
// outlives the view.
class ComEditView : public QDialog
{
    Q_OBJECT
public:
    explicit ComEditView(TfrmComEdit &part, QWidget *parent = nullptr);
    ~ComEditView() override;

    TfrmComEdit &part() { return m_part; }
    zq::widgets::PageControl *pages() const { return m_pages; }
    // Enables previous/next from the row position.
    void updateButtons();
    void done(int result) override;
    // A further button under 取消 whose click runs the action through runAction.
    QPushButton *addSideButton(const QString &objectName, const QString &text,
                               const std::function<void()> &action);
    // The page of an index (0: 基本信息) for controls added by CreateControls.
    QWidget *page(int index) const;
    // The grids of the part's DetailGrids (nullptr when it has none).
    zq::widgets::DetailPageGrids *detailGrids() const { return m_details; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void run(const std::function<void()> &action, const QString &title);

    TfrmComEdit &m_part;
    zq::widgets::PageControl *m_pages;
    QPushButton *m_prior;
    QPushButton *m_next;
    QPushButton *m_insert;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QWidget *m_side;
    zq::widgets::DetailPageGrids *m_details = nullptr;
    bool m_shown = false;
    bool m_closing = false;
};

// Shows a part in its view, modally; returns the dialog's result.
int execEditDialog(TfrmComEdit &part, QWidget *parent);

} // namespace zq::masterdata
