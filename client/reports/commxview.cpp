/*
 * Builds the modal ledger list window around a TfrmComMx part that it owns. The window has a tool
 * bar and a pop-up menu whose actions all pass through run, a spaced title, a header rebuilt from
 * the part's lines, totals and balances, and a read-only grid bound to the part's dataset.
 * openRows must come first: it applies the stored column layout, opens the part and fills the
 * header. Find and show-all reload the part and rebuild the header the same way, while sort
 * reorders the loaded rows only. ShowComMx and ShowComMxOfRow create, open and run the window
 * modally.
 */
#include "client/reports/commxview.h"

#include "client/data/sessioninfo.h"
#include "client/documents/drilldown.h"
#include "client/masterdata/comeditview.h"
#include "client/masterdata/frmtablecolumnsedit.h"
#include "client/masterdata/tablecolumnlayout.h"
#include "client/reports/frmcommxfind.h"
#include "client/reports/frmcommxsort.h"
#include "client/reports/frmrptmodal.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/cursorguard.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridprinter.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/visualsystem.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq::reports
{

using namespace zq::widgets;

namespace
{

// Uses the same "#,0.00" pattern as the amount columns' display format and the grid's footer sums,
// so the header figures read like the grid.
QString money(double value)
{
    return zq::dataset::formatFloat(QStringLiteral("#,0.00"), value);
}

} // namespace

// Takes ownership of the part. The part's Caption names the window and, spaced out, the title
// label.
ComMxView::ComMxView(std::unique_ptr<TfrmComMx> part, QWidget *parent)
    : QDialog(parent), m_part(std::move(part))
{
    setObjectName(QStringLiteral("frmComMx"));
    setWindowTitle(m_part->Caption);

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->setIconSize(QSize(look::kToolbarIconSize, look::kToolbarIconSize));
    toolBar->setMovable(false);
    // Each action is recorded by object name in m_actions and fires through run; the ones kept in
    // locals are placed on the tool bar or the grid's pop-up menu below.
    QAction *aPrint = addAction("aPrint", QStringLiteral("打印(&P)"), icon(StandardAction::Print),
                                QKeySequence(Qt::CTRL | Qt::Key_P), [this] { printPreview(); });
    QAction *aView = addAction("aView", QStringLiteral("查看单据(&E)"), icon(StandardAction::Open),
                               QKeySequence(), [this] { viewDocument(); });
    QAction *aAll = addAction("aAll", QStringLiteral("全部(&L)"), icon(StandardAction::Refresh),
                              QKeySequence(Qt::CTRL | Qt::Key_A), [this] { showAll(); });
    QAction *aFind = addAction("aFind", QStringLiteral("查找(&F)"), icon(StandardAction::Find),
                               QKeySequence(Qt::Key_F3), [this] { findRows(); });
    QAction *aLayout = addAction("aLayout", QStringLiteral("栏目布局(&O)"), icon(StandardAction::Settings),
                                 QKeySequence(Qt::CTRL | Qt::Key_O), [this] { columnLayout(); });
    QAction *aSort = addAction("aSort", QStringLiteral("数据排序(&S)"), icon(StandardAction::Properties),
                               QKeySequence(Qt::CTRL | Qt::Key_S), [this] { sortRows(); });
    // The calendar dialog lives on the stack and is destroyed when exec returns.
    addAction("aCalendar", QStringLiteral("万年历(&C)"), QIcon(), QKeySequence(), [this] {
        QDialog calendar(this);
        calendar.setObjectName(QStringLiteral("frmCalendar"));
        calendar.setWindowTitle(QStringLiteral("万年历"));
        auto *layout = new QVBoxLayout(&calendar);
        layout->addWidget(new QCalendarWidget(&calendar));
        calendar.exec();
    });
    addAction("aCalculator", QStringLiteral("计算器(&A)"), QIcon(), QKeySequence(), [this] {
        // Tries the desktop calculators in this order and stops at the first one that starts; the
        // warning appears only when none of them starts.
        for (const char *program : {"gnome-calculator", "kcalc", "galculator", "qalculate-gtk", "xcalc"}) {
            if (QProcess::startDetached(QLatin1String(program), {}))
                return;
        }
        messages().warning(QStringLiteral("没有找到计算器程序。"), windowTitle(), this);
    });
    // Both 返回 and 退出 reject the dialog, which ends the exec in ShowComMx.
    QAction *aReturn = addAction("aReturn", QStringLiteral("返回"), icon(StandardAction::Exit),
                                 QKeySequence(), [this] { reject(); });
    addAction("aExit", QStringLiteral("退出"), QIcon(), QKeySequence(), [this] { reject(); });
    // The tool bar shows the short captions; the menus keep their accelerators.
    aPrint->setIconText(QStringLiteral("打印"));
    aView->setIconText(QStringLiteral("查看单据"));
    toolBar->addAction(aPrint);
    toolBar->addAction(aView);
    toolBar->addSeparator();
    toolBar->addAction(aReturn);

    m_title = new QLabel(TfrmComMx::SpacedTitle(m_part->Caption), this);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_title->font();
    // The title is 1.6 times the default point size, so a 9 pt font becomes 14.4 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    m_title->setFont(titleFont);

    // This is an empty panel that refreshHeader clears and refills each time the rows change.
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("pnlHeader"));

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    m_grid->setFooterVisible(true);
    // The grid shows the part's dataset directly; the destructor unbinds it again.
    m_grid->setDataSet(&m_part->dataSet());
    // The columns are copied, so the read-only flags and footers set here leave the part's own
    // Columns, which find and sort use, unchanged.
    QList<GridColumn> columns = m_part->Columns;
    for (GridColumn &c : columns) {
        c.readOnly = true;
        // A running balance summed over the rows means nothing: its column has no sum.
        if (c.fieldName.contains(QLatin1String("JE"), Qt::CaseInsensitive) &&
            c.fieldName.compare(m_part->BalanceField, Qt::CaseInsensitive) != 0) {
            // JEA and JEB get sums. JYJE also contains "JE", so only the BalanceField test keeps
            // it out.
            c.footer = FooterKind::Sum;
            c.footerFormat = QStringLiteral("#,0.00");
        }
    }
    // The first column's footer shows the 合计 caption; if that column is an amount, this replaces
    // the sum set above.
    if (!columns.isEmpty()) {
        columns[0].footer = FooterKind::Text;
        columns[0].footerText = QStringLiteral("合计");
    }
    m_grid->setColumns(columns);
    // Unselected rows take the alternating background from rowColor; selected rows keep the grid's
    // selection colours.
    m_grid->setCellStyleHook([](const CellContext &cell, CellStyle &style) {
        if (!cell.selected)
            style.background = rowColor(cell.row);
    });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    popup->addActions({aLayout, aSort, aFind, aAll});
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &pos) { popup->popup(m_grid->viewport()->mapToGlobal(pos)); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { viewDocument(); });
    // Filters the grid's key presses so that eventFilter can take plain Left and Right.
    m_grid->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(look::kWindowMargin, look::kGroupMargin, look::kWindowMargin,
                             look::kWindowMargin);
    body->setSpacing(look::kSpacing);
    body->addWidget(m_title);
    body->addWidget(m_header);
    body->addWidget(m_grid, 1);
    layout->addLayout(body, 1);

    // The window gets five sixths of the session's work area. When the session has no area, it
    // uses the parent's screen (or this window's), or 1280×800 when there is no screen.
    const zq::session::SessionInfo &session = zq::session::sessionInfo();
    QRect area(session.workLeft, session.workTop, session.workWidth, session.workHeight);
    if (area.width() <= 0 || area.height() <= 0) {
        area = QRect(0, 0, 1280, 800);
        if (QScreen *screen = parent ? parent->screen() : this->screen())
            area = screen->availableGeometry();
    }
    // Each side loses a sixth by integer division, so a 1920×1080 area gives 1600×900.
    resize(area.width() - area.width() / 6, area.height() - area.height() / 6);
}

// Members, m_part among them, are destroyed before QWidget deletes the child grid, so the grid is
// unbound here first and never refers to a dataset whose part is gone.
ComMxView::~ComMxView()
{
    m_grid->setDataSet(nullptr);
}

// Row 0 is white and row 1 is the tinted colour; row is the view row passed in by the cell hook.
QColor ComMxView::rowColor(int row)
{
    return row % 2 == 0 ? QColor(Qt::white) : QColor(239, 251, 255);
}

// The dialog owns the new action and gives it a window-wide shortcut. Adding the action to the
// dialog makes the shortcut work even if no menu or tool bar holds it. A second action with the
// same name replaces the earlier hash entry.
QAction *ComMxView::addAction(const char *name, const QString &text, const QIcon &icon,
                              const QKeySequence &key, const std::function<void()> &action)
{
    auto *a = new QAction(icon, text, this);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    QWidget::addAction(a);
    connect(a, &QAction::triggered, this, [this, action] { run(action); });
    m_actions.insert(QLatin1String(name), a);
    return a;
}

// Commands from the tool bar and the menu, and the part calls in openRows and refreshHeader, all
// go through runAction with this window and its title.
void ComMxView::run(const std::function<void()> &action)
{
    runAction(this, action, windowTitle());
}

// The stored layout is applied before the rows open. The header is rebuilt even when opening
// fails; the totals and closing balance are then left blank because the dataset is not active.
void ComMxView::openRows()
{
    run([this] {
        CursorGuard hourglass;
        // The layout the user stored for this window, if any.
        zq::masterdata::applyTableColumns(*m_grid, m_part->ClassName);
        m_part->Open();
    });
    refreshHeader();
}

// Header: the lines of the ledger at the left, the sums and balances at the right.
void ComMxView::refreshHeader()
{
    // A widget accepts only one layout, so the old layout and the labels of the previous refresh
    // are deleted before the new grid layout is set.
    delete m_header->layout();
    for (QWidget *w : m_header->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete w;
    auto *grid = new QGridLayout(m_header);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(look::kSpacing * 3);
    grid->setVerticalSpacing(look::kFormRowSpacing);
    // A label, with a one-pixel line in the text colour beneath it where it is underlined.
    auto label = [this](const QString &name, const QString &text, bool underline) -> QWidget * {
        auto *l = new QLabel(text, m_header);
        l->setObjectName(name);
        if (!underline)
            return l;
        auto *box = new QWidget(m_header);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(1);
        column->addWidget(l);
        auto *line = new QFrame(box);
        line->setFixedHeight(1);
        line->setFrameShape(QFrame::NoFrame);
        line->setAutoFillBackground(true);
        QPalette palette = line->palette();
        // The line's background takes the palette's text colour, so the underline matches the
        // label text.
        palette.setColor(QPalette::Window, palette.color(QPalette::WindowText));
        line->setPalette(palette);
        column->addWidget(line);
        return box;
    };
    QStringList lines;
    // HeaderLines may query the server through RecordLine, so it runs through run like the
    // commands.
    run([&] { lines = m_part->HeaderLines(); });
    // Each header line goes in its own row of column 0, named lblHeader0, lblHeader1 and so on;
    // only the first is underlined.
    for (int i = 0; i < lines.size(); ++i)
        grid->addWidget(label(QStringLiteral("lblHeader%1").arg(i), lines.at(i), i == 0), i, 0,
                        Qt::AlignLeft);
    // Totals fill row 0 from column 1 onward. With two totals, the balances at (1,1) and (1,2)
    // line up under them.
    int column = 1;
    const bool open = m_part->dataSet().isActive();
    for (const ComMxTotal &t : m_part->Totals) {
        // A caption without its own colon keeps a space before the figure.
        const QString caption =
            t.caption.endsWith(QLatin1Char(':')) ? t.caption : t.caption + QLatin1Char(' ');
        // Names such as lblTotal_JEA let labelText find the label. The figure is left out while
        // the dataset is closed.
        grid->addWidget(label(QStringLiteral("lblTotal_") + t.field,
                              caption + (open ? money(m_part->LabelSum(t.field)) : QString()), true),
                        0, column++, Qt::AlignRight);
    }
    // Only parts with an opening query show balances. The opening figure always appears, the
    // closing figure only when the rows are open.
    if (m_part->hasBalance()) {
        grid->addWidget(
            label(QStringLiteral("lblOpening"), QStringLiteral("期初余额:") + money(m_part->Opening()), true),
            1, 1, Qt::AlignRight);
        grid->addWidget(label(QStringLiteral("lblClosing"),
                              QStringLiteral("期末余额:") + (open ? money(m_part->Closing()) : QString()),
                              true),
                        1, 2, Qt::AlignRight);
    }
    // Column 0 takes the spare width, which pushes the totals to the right.
    grid->setColumnStretch(0, 1);
    // Viewing a document needs a current row, so the action is off for a closed or empty dataset.
    m_actions.value(QStringLiteral("aView"))->setEnabled(open && !m_part->dataSet().isEmpty());
    m_grid->restartFooter();
}

// findChild searches recursively, so it also finds labels wrapped in an underline box; the result
// is empty when no label has that name.
QString ComMxView::labelText(const QString &name) const
{
    const QLabel *l = m_header->findChild<QLabel *>(name);
    return l ? l->text() : QString();
}

// The focused widget is used only if it is a DataGrid inside this window; otherwise the ledger
// grid is used.
DataGrid *ComMxView::focusedGrid() const
{
    if (auto *g = qobject_cast<DataGrid *>(QApplication::focusWidget()); g && isAncestorOf(g))
        return g;
    return m_grid;
}

// Previews the grid as it is shown, with the part's caption as the printed title.
void ComMxView::printPreview()
{
    GridPrintOptions options;
    options.title = m_part->Caption;
    GridPrinter(*m_grid, options).preview(this);
}

// There is nothing to search before the rows are open. Cancelling or an empty expression leaves
// the rows as they are. Otherwise the part filters on the server and reloads, and the rebuilt
// header sums follow the filtered rows.
void ComMxView::findRows()
{
    if (!m_part->dataSet().isActive())
        return;
    TfrmComMxFind find(m_part->dataSet(), m_part->Columns, this);
    if (find.exec() != QDialog::Accepted || find.expression().isEmpty())
        return;
    {
        CursorGuard hourglass;
        m_part->Find(find.expression());
    }
    refreshHeader();
}

// Clears the server filter, reloads all rows, then rebuilds the header for them.
void ComMxView::showAll()
{
    {
        CursorGuard hourglass;
        m_part->ShowAll();
    }
    refreshHeader();
}

// Edits the layout stored under the part's ClassName for the focused grid and applies it again
// after OK; openRows applies the same stored layout at start.
void ComMxView::columnLayout()
{
    DataGrid *grid = focusedGrid();
    zq::masterdata::TfrmTableColumnsEdit editor;
    editor.FCaptionText = QStringLiteral("栏目布局");
    editor.FTableName = m_part->ClassName;
    editor.FGrid = grid;
    if (zq::masterdata::execEditDialog(editor, this) == QDialog::Accepted)
        zq::masterdata::applyTableColumns(*grid, m_part->ClassName);
}

// Sorts the loaded rows without reloading them, so the header is not rebuilt.
void ComMxView::sortRows()
{
    if (!m_part->dataSet().isActive())
        return;
    TfrmComMxSort sort(m_part->Columns, this);
    if (sort.exec() == QDialog::Accepted)
        m_part->SortBy(sort.fieldName(), sort.descending());
}

// Opens the document of the grid's current row; does nothing when the dataset is closed or empty.
void ComMxView::viewDocument()
{
    const zq::dataset::ClientDataSet &ds = m_part->dataSet();
    if (ds.isActive() && !ds.isEmpty())
        m_part->ViewDocument(ds.currentRow());
}

bool ComMxView::eventFilter(QObject *watched, QEvent *event)
{
    // Left and right scroll the rows sideways.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier &&
            (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
            QScrollBar *bar = m_grid->horizontalScrollBar();
            // Each press moves four single steps, so a 20-pixel step moves 80; QScrollBar clamps
            // the value to its range. Returning true stops the grid from also moving its current
            // cell.
            bar->setValue(bar->value() + (key->key() == Qt::Key_Left ? -1 : 1) * bar->singleStep() * 4);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Falls back to the active window as parent. The rows are opened before exec, and the view, with
// its part, is destroyed when exec returns.
void ShowComMx(std::unique_ptr<TfrmComMx> part, QWidget *parent)
{
    ComMxView view(std::move(part), parent ? parent : QApplication::activeWindow());
    view.openRows();
    view.exec();
}

// Rows outside the report's loaded range are ignored. The row's ID column becomes the part's FID,
// and the report's dates become its period.
void ShowComMxOfRow(TFrmRptModal &report, int row, std::unique_ptr<TfrmComMx> part)
{
    zq::dataset::ClientDataSet &ds = report.dataSet();
    if (!ds.isActive() || row < 0 || row >= ds.recordCount())
        return;
    part->FID = ds.valueAt(row, ds.fieldByName(QStringLiteral("ID")).index()).toLongLong();
    part->FromDate = report.FromDate;
    part->ToDate = report.ToDate;
    ShowComMx(std::move(part));
}

} // namespace zq::reports
