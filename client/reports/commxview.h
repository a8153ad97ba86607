#pragma once

#include "client/reports/frmcommx.h"

#include <QDialog>
#include <QHash>
#include <memory>

class QAction;
class QLabel;
class QToolBar;

namespace zq::widgets
{
class DataGrid;
}

namespace zq::reports
{

class TFrmRptModal;

// The ledger list window: the spaced title, the header lines and sums, the opening and closing
// balances, the rows in alternating colours with sums under the amounts; 打印, 查看单据 and
// 返回 on the tool bar; 栏目布局, 数据排序, 查找 and 全部 on the grid's pop-up menu. Every
// command runs one operation of the part.
class ComMxView : public QDialog
{
    Q_OBJECT
public:
    explicit ComMxView(std::unique_ptr<TfrmComMx> part, QWidget *parent = nullptr);
    ~ComMxView() override;

    TfrmComMx &part() { return *m_part; }
    zq::widgets::DataGrid *grid() const { return m_grid; }
    QAction *action(const QString &name) const { return m_actions.value(name); }
    // The text of a header label by its object name ("lblOpening", "lblClosing", "lblTotal_JEA").
    QString labelText(const QString &name) const;

    // Opens the rows and fills the header (shows errors; the window stays).
    void openRows();
    void printPreview();
    void findRows();
    void showAll();
    void columnLayout();
    void sortRows();
    void viewDocument();

    // The background of a view row: white and RGB(239, 251, 255) in turn.
    static QColor rowColor(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *addAction(const char *name, const QString &text, const QIcon &icon, const QKeySequence &key,
                       const std::function<void()> &action);
    void run(const std::function<void()> &action);
    void refreshHeader();
    zq::widgets::DataGrid *focusedGrid() const;

    std::unique_ptr<TfrmComMx> m_part;
    QLabel *m_title;
    QWidget *m_header;
    zq::widgets::DataGrid *m_grid;
    QHash<QString, QAction *> m_actions;
};

// Shows a ledger list window modally over its rows.
void ShowComMx(std::unique_ptr<TfrmComMx> part, QWidget *parent = nullptr);
// From a row of a summary report: the ledger list of the row's ID with the report's dates.
void ShowComMxOfRow(TFrmRptModal &report, int row, std::unique_ptr<TfrmComMx> part);

} // namespace zq::reports
