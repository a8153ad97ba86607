#pragma once

#include "client/reports/frmrptmodal.h"

#include <QDialog>
#include <QHash>
#include <memory>

class QAction;
class QDateEdit;
class QTabWidget;
class QToolBar;

namespace zq::widgets
{
class DataGrid;
}

namespace zq::reports
{

class ChartPage;

// The report window ("报表模板"): tool bar 统计, 打印, 导出Excel, 退出; the filter panel with the
// date range, the report's filter controls (by their names) and radio groups; the read-only
// result grid and, for summary reports, the chart page. Every command runs one operation of
// the part.
class RptModalView : public QDialog
{
    Q_OBJECT
public:
    explicit RptModalView(std::unique_ptr<TFrmRptModal> part, QWidget *parent = nullptr);
    ~RptModalView() override;

    TFrmRptModal &part() { return *m_part; }
    zq::widgets::DataGrid *grid() const { return m_grid; }
    ChartPage *chartPage() const { return m_chart; }
    QTabWidget *pages() const { return m_pages; }
    QAction *action(const QString &name) const { return m_actions.value(name); }

    // "统计": the filter values go to the part, the query runs, the grid and the chart follow.
    void runReport();
    // "打印": preview (the default), printer or a PDF file.
    void printPreview();
    void printToPrinter();
    bool printToPdf(const QString &fileName = {});
    // "导出Excel".
    QString exportExcel();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QAction *addAction(const char *name, const QString &text, const QIcon &icon, const QKeySequence &key,
                       const std::function<void()> &action);
    QWidget *buildFilterPanel();
    void collectFilters();
    void refreshResult();
    void run(const std::function<void()> &action);

    std::unique_ptr<TFrmRptModal> m_part;
    QToolBar *m_toolBar;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    zq::widgets::DataGrid *m_grid;
    QTabWidget *m_pages = nullptr;
    ChartPage *m_chart = nullptr;
    QHash<QString, QAction *> m_actions;
    bool m_shown = false;
};

} // namespace zq::reports
