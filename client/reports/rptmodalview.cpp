/*
 * Builds the dialog that hosts a report part: a toolbar of actions, a filter panel made from the
 * part's settings, and the result grid, with a chart beside it or on a second tab when the part
 * defines one. collectFilters copies the dates and filter texts into the part, and option choices
 * are written as they change. Run then queries, and refreshResult reloads the grid's columns, its
 * footer and the visible chart. The view owns the part, and the grid shows the part's data set, so
 * the grid must let go of it before the part is freed.
 */
#include "client/reports/rptmodalview.h"

#include "client/data/sessioninfo.h"
#include "client/masterdata/multiselectfrm.h"
#include "client/reports/chartpage.h"
#include "client/reports/reportexport.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/cursorguard.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbbuttonedit.h"
#include "platform/widgets/gridprinter.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/visualsystem.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq::reports
{

using namespace zq::widgets;

namespace
{

// A drop-down filter filled the first time it opens: "所有", then the rows of its query.
class FilterCombo : public QComboBox
{
public:
    FilterCombo(TFrmRptModal &part, const QString &name, QWidget *parent) : QComboBox(parent), m_part(part)
    {
        setObjectName(name);
        setMinimumWidth(140);
        setMaxVisibleItems(20);
    }
    // Fills only once. The text chosen before filling stays selected when it is among the choices.
    // m_filled is set inside the action after the items are added, so a fill that stops early is
    // tried again at the next open.
    void fill()
    {
        if (m_filled)
            return;
        const QString current = currentText();
        runAction(this, [this] {
            const QStringList choices = m_part.FilterChoices(objectName());
            clear();
            addItems(choices);
            m_filled = true;
        });
        const int i = findText(current);
        // Index -1 clears the selection, both when nothing was chosen before and when the old text
        // is not among the new choices.
        setCurrentIndex(current.isEmpty() ? -1 : i);
    }
    void showPopup() override
    {
        // Filling waits for the first popup, so a filter's query runs only when the user opens it.
        fill();
        QComboBox::showPopup();
    }

private:
    TFrmRptModal &m_part;
    bool m_filled = false;
};

QString filterLabel(const QString &name)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("rzbuttonedit_stock"), QStringLiteral("仓库")},
        {QStringLiteral("rzbuttonedit_kh"), QStringLiteral("客户")},
        {QStringLiteral("rzbuttonedit_gys"), QStringLiteral("供应商")},
        {QStringLiteral("rzbuttonedit_dept"), QStringLiteral("部门")},
        {QStringLiteral("combitemtype"), QStringLiteral("货品类别")},
        {QStringLiteral("combitem"), QStringLiteral("货品名称")},
        {QStringLiteral("combvendor"), QStringLiteral("供应商")},
        {QStringLiteral("combcustomer"), QStringLiteral("客户")},
        {QStringLiteral("combszlb"), QStringLiteral("收支类别")},
        {QStringLiteral("combdept"), QStringLiteral("部门")},
        {QStringLiteral("combstock"), QStringLiteral("仓库")},
        {QStringLiteral("combemp"), QStringLiteral("职员")},
    };
    // Keys are lowercase and the lookup lowercases the name; a name not listed is shown as its own
    // label.
    return labels.value(name.toLower(), name);
}

} // namespace

// Builds the whole view from the part's settings. The grid is bound to the part's data set and the
// size is taken from the work area, but no query runs until the first show or the 统计 action.
RptModalView::RptModalView(std::unique_ptr<TFrmRptModal> part, QWidget *parent)
    : QDialog(parent), m_part(std::move(part))
{
    setObjectName(QStringLiteral("FrmRptModal"));
    setWindowTitle(m_part->Caption);
    const ReportSettings &s = m_part->settings();

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(look::kToolbarIconSize, look::kToolbarIconSize));
    m_toolBar->setMovable(false);
    // addAction also attaches each action to the dialog, so its shortcut works even for actions
    // that appear only in the print menu.
    QAction *aTotal = addAction("aTotal", QStringLiteral("统计"), namedIcon(QStringLiteral("chart")),
                                QKeySequence(Qt::Key_F6), [this] { runReport(); });
    QAction *aPreview = addAction("aPreview", QStringLiteral("打印预览"), icon(StandardAction::PrintPreview),
                                  QKeySequence(), [this] { printPreview(); });
    QAction *aPrinter = addAction("aPrinter", QStringLiteral("打印"), icon(StandardAction::Print),
                                  QKeySequence(Qt::CTRL | Qt::Key_P), [this] { printToPrinter(); });
    QAction *aPdf = addAction("aPdf", QStringLiteral("输出PDF"), icon(StandardAction::Export), QKeySequence(),
                              [this] { printToPdf(); });
    QAction *aExcel = addAction("aExcel", QStringLiteral("导出Excel"), icon(StandardAction::Export),
                                QKeySequence(Qt::CTRL | Qt::Key_E), [this] { exportExcel(); });
    QAction *aExit = addAction("aExit", QStringLiteral("退出"), icon(StandardAction::Exit),
                               QKeySequence(Qt::Key_Escape), [this] { reject(); });
    m_toolBar->addAction(aTotal);
    m_toolBar->widgetForAction(aTotal)->setObjectName(QStringLiteral("btnTotal"));
    auto *printMenu = new QMenu(this);
    printMenu->setObjectName(QStringLiteral("PopPrint"));
    printMenu->addActions({aPreview, aPrinter, aPdf});
    auto *print = new QToolButton(m_toolBar);
    print->setObjectName(QStringLiteral("btnPrint"));
    print->setIcon(icon(StandardAction::Print));
    print->setText(QStringLiteral("打印"));
    print->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    print->setPopupMode(QToolButton::MenuButtonPopup);
    print->setMenu(printMenu);
    // A plain click on the print button previews; its arrow opens the menu with preview, print and
    // PDF.
    connect(print, &QToolButton::clicked, aPreview, &QAction::trigger);
    m_toolBar->addWidget(print);
    m_toolBar->addAction(aExcel);
    m_toolBar->widgetForAction(aExcel)->setObjectName(QStringLiteral("btnExcel"));
    m_toolBar->addSeparator();
    m_toolBar->addAction(aExit);
    m_toolBar->widgetForAction(aExit)->setObjectName(QStringLiteral("btnExit"));

    QWidget *filters = buildFilterPanel();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    m_grid->setTitleSort(false);
    m_grid->setFooterVisible(true);
    m_grid->setDataSet(&m_part->dataSet());
    m_grid->setColumns(m_part->GridColumns());
    // Title clicks and double clicks reach the part, with the clicked field name or row, inside
    // run.
    connect(m_grid, &DataGrid::titleClicked, this, [this](int column) {
        const QString field = m_grid->columnAt(column).fieldName;
        run([this, field] { m_part->TitleClick(field); });
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        const int row = index.row();
        run([this, row] { m_part->DbClick(row); });
    });
    // Cells whose text is exactly "0" are painted in the base colour, so they vanish into the
    // background. "0.00" and empty cells are left alone.
    if (s.hideZeroCells) {
        m_grid->setCellStyleHook([this](const CellContext &cell, CellStyle &style) {
            if (cell.field &&
                m_part->dataSet().displayTextAt(cell.row, cell.field->index()) == QLatin1String("0"))
                style.foreground = m_grid->palette().color(QPalette::Base);
        });
    }

    QWidget *content = m_grid;
    // A chart page exists only when the part names a chart.
    if (!m_part->Chart().isEmpty()) {
        m_chart = new ChartPage(*m_part, this);
        if (s.chartBeside) {
            auto *split = new QSplitter(Qt::Horizontal, this);
            split->setObjectName(QStringLiteral("Splitter1"));
            split->addWidget(m_grid);
            split->addWidget(m_chart);
            // The splitter starts at 240 and 700 pixels, and any extra width goes to the chart
            // because only it stretches.
            split->setStretchFactor(0, 0);
            split->setStretchFactor(1, 1);
            split->setSizes({240, 700});
            content = split;
        } else {
            m_pages = new QTabWidget(this);
            m_pages->setObjectName(QStringLiteral("PageControl1"));
            m_pages->addTab(m_grid, icon(StandardAction::Properties), QStringLiteral("报表"));
            m_pages->addTab(m_chart, namedIcon(QStringLiteral("chart")), QStringLiteral("图表"));
            // The chart reads every row, so it is drawn only when its page is looked at.
            connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
                // Index 1 is the chart tab, since it was added second.
                if (index == 1)
                    run([this] { m_chart->refresh(); });
            });
            content = m_pages;
        }
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(filters);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(look::kGroupMargin, look::kGroupMargin, look::kGroupMargin, look::kGroupMargin);
    body->addWidget(content, 1);
    // Only the content stretches; the toolbar and filter panel keep their height.
    layout->addLayout(body, 1);

    // The main window's work area; the screen's when there is no main window (tests, tools).
    const zq::session::SessionInfo &session = zq::session::sessionInfo();
    QRect area(session.workLeft, session.workTop, session.workWidth, session.workHeight);
    // A session without a work area yields a zero size. The view then uses 1280×800, replaced by
    // the available geometry of the parent's screen, or of this dialog's screen when there is no
    // parent.
    if (area.width() <= 0 || area.height() <= 0) {
        area = QRect(0, 0, 1280, 800);
        if (QScreen *screen = parent ? parent->screen() : this->screen())
            area = screen->availableGeometry();
    }
    // Wide reports fill the area less small margins: a 1920×1040 area gives 1900×990 at 10, 15.
    // Other reports take three quarters of the width and seven eighths of the height, 1440×910 for
    // the same area.
    if (s.wide)
        setGeometry(area.left() + 10, area.top() + 15, area.width() - 20, area.height() - 50);
    else
        resize(area.width() * 3 / 4, area.height() * 7 / 8);
}

RptModalView::~RptModalView()
{
    // The part, and its data set with it, is freed as a member right after this body, while the
    // grid is a child deleted later by the QWidget destructor. Detaching first keeps the grid from
    // holding a freed data set in between.
    m_grid->setDataSet(nullptr);
}

QWidget *RptModalView::buildFilterPanel()
{
    const ReportSettings &s = m_part->settings();
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(look::kWindowMargin, look::kGroupMargin, look::kWindowMargin, look::kGroupMargin);
    row->setSpacing(look::kSpacing);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(look::kSpacing);
    grid->setVerticalSpacing(look::kFormRowSpacing);
    int cell = 0;
    // Places label and editor pairs three per row: cell 4 lands in row 1 at grid columns 2 and 3.
    // The two dates always take cells 0 and 1.
    auto place = [&](const QString &label, QWidget *w) {
        auto *l = new QLabel(label, panel);
        l->setBuddy(w);
        const int r = cell / 3;
        const int c = (cell % 3) * 2;
        grid->addWidget(l, r, c, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(w, r, c + 1);
        ++cell;
    };
    m_from = new QDateEdit(m_part->FromDate, panel);
    m_from->setObjectName(QStringLiteral("dtpBegin"));
    m_to = new QDateEdit(m_part->ToDate, panel);
    m_to->setObjectName(QStringLiteral("dtpEnd"));
    for (QDateEdit *d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setMinimumWidth(120);
    }
    place(QStringLiteral("开始日期"), m_from);
    place(QStringLiteral("结束日期"), m_to);
    for (const QString &name : s.filters) {
        const QString key = name.toLower();
        // The filter kind is chosen by the lowercased name's prefix. A name with neither prefix
        // gets no widget, and collectFilters then finds nothing for it and skips it.
        if (key.startsWith(QLatin1String("rzbuttonedit_"))) {
            auto *edit = new DbButtonEdit(panel);
            edit->setObjectName(name);
            // The text is read-only, so it changes only through the multi-select dialog its button
            // opens.
            edit->lineEdit()->setReadOnly(true);
            edit->setText(QStringLiteral("所有"));
            edit->setMinimumWidth(160);
            connect(edit, &DbButtonEdit::buttonClicked, this, [this, edit] {
                run([this, edit] { zq::masterdata::TMultiSelectFrm::selectInto(*edit, this); });
            });
            place(filterLabel(name), edit);
        } else if (key.startsWith(QLatin1String("comb"))) {
            place(filterLabel(name), new FilterCombo(*m_part, name, panel));
        }
    }
    row->addLayout(grid);
    // Each option becomes a group box of radio buttons, placed after the filter grid.
    for (const ReportOption &option : s.options) {
        auto *box = new QGroupBox(option.title, panel);
        box->setObjectName(option.name);
        auto *buttons = new QHBoxLayout(box);
        buttons->setContentsMargins(look::kGroupMargin, look::kGroupMargin / 2, look::kGroupMargin,
                                    look::kGroupMargin / 2);
        auto *group = new QButtonGroup(box);
        // Radio ids are the item positions, and the part's Options keeps the chosen id under the
        // option's name.
        for (int i = 0; i < option.items.size(); ++i) {
            auto *radio = new QRadioButton(option.items.at(i), box);
            radio->setObjectName(option.name + QLatin1Char('_') + QString::number(i));
            group->addButton(radio, i);
            buttons->addWidget(radio);
        }
        // A missing option reads 0, the first item; an id with no button leaves none checked.
        const int chosen = m_part->Options.value(option.name, 0);
        if (QAbstractButton *b = group->button(chosen))
            b->setChecked(true);
        const QString name = option.name;
        // idToggled also fires for the button turned off; only the one turned on is recorded.
        // Before the first show the choice is stored without running the report.
        connect(group, &QButtonGroup::idToggled, this, [this, name](int id, bool checked) {
            if (!checked)
                return;
            m_part->Options[name] = id;
            if (m_shown)
                runReport();
        });
        row->addWidget(box);
    }
    row->addStretch();
    return panel;
}

QAction *RptModalView::addAction(const char *name, const QString &text, const QIcon &icon,
                                 const QKeySequence &key, const std::function<void()> &action)
{
    auto *a = new QAction(icon, text, this);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    // Window context makes the keys work anywhere in this dialog, such as Esc for 退出 and F6 for
    // 统计.
    a->setShortcutContext(Qt::WindowShortcut);
    QWidget::addAction(a);
    connect(a, &QAction::triggered, this, [this, action] { run(action); });
    m_actions.insert(QLatin1String(name), a);
    return a;
}

void RptModalView::run(const std::function<void()> &action)
{
    // Every action, grid event and filter button runs through runAction with the window title, so
    // part code is always run the same way.
    runAction(this, action, windowTitle());
}

void RptModalView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show counts, so showing the view again does not rerun the report. From here
    // on, m_shown also lets option changes run the report.
    if (m_shown)
        return;
    m_shown = true;
    if (m_part->settings().runOnOpen)
        run([this] { runReport(); });
}

void RptModalView::collectFilters()
{
    m_part->FromDate = m_from->date();
    m_part->ToDate = m_to->date();
    for (const QString &name : m_part->settings().filters) {
        // A button edit passes its tooltip along with its text; a combo passes only its current
        // text. Both are found by the object name given when they were built.
        if (auto *edit = findChild<DbButtonEdit *>(name))
            m_part->setFilter(name, edit->text(), edit->toolTip());
        else if (auto *combo = findChild<QComboBox *>(name))
            m_part->setFilter(name, combo->currentText());
    }
}

void RptModalView::runReport()
{
    collectFilters();
    {
        // The hourglass lasts only while the part queries; it is restored before the grid is
        // refreshed.
        CursorGuard hourglass;
        m_part->Run();
    }
    refreshResult();
}

void RptModalView::refreshResult()
{
    // Columns are taken from the part again after every run, and the footer totals are recomputed.
    m_grid->setColumns(m_part->GridColumns());
    m_grid->restartFooter();
    // The chart is redrawn now only when it is visible: always when it sits beside the grid, and
    // on tabs only if its tab is current. A hidden chart is redrawn the next time its tab is
    // selected.
    if (m_chart && (!m_pages || m_pages->currentWidget() == m_chart))
        m_chart->refresh();
}

void RptModalView::printPreview()
{
    GridPrintOptions options;
    options.title = m_part->Caption;
    GridPrinter(*m_grid, options).preview(this);
}

void RptModalView::printToPrinter()
{
    GridPrintOptions options;
    options.title = m_part->Caption;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // Closing the print dialog without accepting prints nothing.
    if (dialog.exec() != QDialog::Accepted)
        return;
    GridPrinter(*m_grid, options).print(printer);
}

bool RptModalView::printToPdf(const QString &fileName)
{
    QString target = fileName;
    // A given file name skips the dialog; only names picked in the dialog get ".pdf" added when
    // missing.
    if (target.isEmpty()) {
        QFileDialog dialog(this, QStringLiteral("输出PDF"));
        dialog.setObjectName(QStringLiteral("SavePdfDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({QStringLiteral("PDF 文件 (*.pdf)")});
        dialog.selectFile(m_part->Caption);
        if (!reportSaveDialogAnswer(dialog) || dialog.selectedFiles().isEmpty())
            return false;
        target = dialog.selectedFiles().first();
        if (!target.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            target += QStringLiteral(".pdf");
    }
    GridPrintOptions options;
    options.title = m_part->Caption;
    if (GridPrinter(*m_grid, options).printToPdf(target))
        return true;
    // Failure is thrown rather than returned, with the same message as a failed export, so it
    // leaves through run like any other failing action.
    throw zq::dataset::DataSetError(QStringLiteral("生成文件时发生错误，请确保文件路径正确且没被锁定!"));
}

QString RptModalView::exportExcel()
{
    // Returns the written file name, or empty when nothing was written.
    return exportReport(*m_grid, this, m_part->Caption);
}

} // namespace zq::reports
