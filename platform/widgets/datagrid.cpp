/*
 * Binds a QTableView to a ClientDataSet through DataGridModel. GridDelegate paints cells and edit
 * buttons, and GridFooter paints a strip under the cells. The current cell and the dataset cursor
 * are kept in step both ways. Dataset scrolls, model resets and row inserts or removals call
 * syncCursorFromDataSet, which moves the view under the m_syncing flag. View moves reach
 * currentChanged, which moves the dataset cursor unless that flag is set. Dataset calls that can
 * throw run through runAction, so a failure shows one message and the grid stays usable.
 */
#include "platform/widgets/datagrid.h"

#include "platform/widgets/actionrunner.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/visualsystem.h"
#include "wire/types.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

namespace zq::widgets
{

using dataset::ClientDataSet;
using dataset::Field;

// ---------------------------------------------------------------------------------------------
// Delegate: custom painting hooks and the edit button of the current cell.

class GridDelegate : public QStyledItemDelegate
{
public:
    explicit GridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // A cellPaintHook that returns true replaces all painting of the cell, the edit button
    // included.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        DataGridModel *model = m_grid->gridModel();
        ClientDataSet *ds = model->dataSet();
        CellContext ctx;
        ctx.row = index.row();
        ctx.column = index.column();
        ctx.field = model->fieldOf(index.column());
        // The current row is the dataset's cursor row, which can differ from the view's current
        // index.
        ctx.current = ds && ds->currentRow() == index.row();
        ctx.selected = option.state.testFlag(QStyle::State_Selected);
        if (m_grid->cellPaintHook && m_grid->cellPaintHook(painter, option, ctx))
            return;
        QStyledItemDelegate::paint(painter, option, index);
        // The button is drawn after the default cell painting, so it covers the right end of the
        // text.
        if (buttonVisible(index)) {
            QStyleOptionButton button;
            button.rect = buttonRect(option.rect);
            button.state = QStyle::State_Enabled | QStyle::State_Raised;
            const GridColumn &c = model->columns().at(index.column());
            // Ellipsis draws "…"; any other style that is not None draws a drop arrow.
            button.text =
                c.editButton == EditButtonStyle::Ellipsis ? QStringLiteral("…") : QStringLiteral("▼");
            m_grid->style()->drawControl(QStyle::CE_PushButton, &button, painter, m_grid);
        }
    }

    // Shown only on the dataset's current row, for a column with an edit button, and never in
    // row-select mode. editButtonHit uses this same test, so the painted button and the clickable
    // area agree.
    bool buttonVisible(const QModelIndex &index) const
    {
        DataGridModel *model = m_grid->gridModel();
        if (index.column() < 0 || index.column() >= model->columns().size())
            return false;
        if (model->columns().at(index.column()).editButton == EditButtonStyle::None)
            return false;
        const ClientDataSet *ds = model->dataSet();
        return ds && ds->currentRow() == index.row() && !m_grid->rowSelect();
    }

    // Right-aligned inside the cell with 1 px insets, at most 18 px wide and at most half the
    // cell. A 100 px cell gives w = 18; a 20 px cell gives w = 10 and a 9 px-wide button.
    static QRect buttonRect(const QRect &cell)
    {
        const int w = std::min(18, cell.width() / 2);
        return QRect(cell.right() - w + 1, cell.top() + 1, w - 1, cell.height() - 2);
    }

private:
    DataGrid *m_grid;
};

// ---------------------------------------------------------------------------------------------
// Footer row under the cells, aligned with the columns.

class GridFooter : public QWidget
{
public:
    explicit GridFooter(DataGrid *grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("gridFooter"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The colour comes from the grid, so setFooterColor only needs a repaint.
        QPainter p(this);
        p.fillRect(rect(), m_grid->m_footerColor);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        QHeaderView *header = m_grid->horizontalHeader();
        // Header positions are relative to the viewport, so the vertical header's width is added
        // when it is shown. Footer cells also follow horizontal scrolling through
        // sectionViewportPosition.
        const int offset = m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0;
        for (int col = 0; col < m_grid->gridModel()->columnCount(); ++col) {
            // Hidden columns get neither a separator nor text.
            if (header->isSectionHidden(col))
                continue;
            const int x = header->sectionViewportPosition(col) + offset;
            const int w = header->sectionSize(col);
            const QRect cell(x, 0, w, height());
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(cell.topRight(), cell.bottomRight());
            // Columns with empty text still get their separator line, drawn above.
            const QString text = m_grid->footerText(col);
            if (text.isEmpty())
                continue;
            const GridColumn &c = m_grid->gridModel()->columns().at(col);
            const Field *f = m_grid->gridModel()->fieldOf(col);
            // Text footers are left-aligned; sums and counts follow the field's alignment, or go
            // left when the column has no field.
            Qt::Alignment align =
                c.footer == FooterKind::Text ? Qt::AlignLeft : (f ? f->alignment() : Qt::AlignLeft);
            // Only the horizontal part of the field's alignment is kept; text is always centred
            // vertically.
            align = (align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(cell.adjusted(3, 0, -3, 0), int(align), text);
        }
    }

private:
    DataGrid *m_grid;
};

// ---------------------------------------------------------------------------------------------
// Grid

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent), m_model(new DataGridModel(this)), m_footer(nullptr),
      m_footerColor(QColor(0xE7, 0xEB, 0xEF))
{
    setModel(m_model);
    setItemDelegate(new GridDelegate(this));
    // The footer stays hidden until setFooterVisible turns it on.
    m_footer = new GridFooter(this);
    m_footer->hide();
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSortIndicatorShown(false);
    // Row height follows the font plus the shared padding, so a larger font gives taller rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + look::kGridRowPadding);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // This is the same editable trigger set that updateEditTriggers restores; read-only or
    // row-select later replaces it with NoEditTriggers.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // The look of every grid: alternating row colours from the palette, the last column
    // taking the room that is left.
    setAlternatingRowColors(true);
    horizontalHeader()->setStretchLastSection(true);
    setWordWrap(false);
    // A keyboard-focus mark the user can see: the frame takes the highlight colour while the
    // grid has the focus (the style's own mark is a faint dotted cell outline at most).
    setStyleSheet(QStringLiteral("QTableView:focus { border: 1px solid palette(highlight); }"));
    // titleClicked is emitted for every click; sorting happens only while title sort is on.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        Q_EMIT titleClicked(col);
        if (m_titleSort)
            clickTitle(col);
    });
    // Footer cells take their widths from the header, so resizing a section needs a footer
    // repaint.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { m_footer->update(); });
    connect(m_model, &DataGridModel::footerChanged, this, [this] { m_footer->update(); });
    connect(m_model, &DataGridModel::sortChanged, this, [this] { updateSortIndicator(); });
    // The exception travels as an exception_ptr. It is rethrown inside runAction, so it gets the
    // same errorText and error box as any other failed action, or no box for an Abort.
    connect(m_model, &DataGridModel::editFailed, this, [this](std::exception_ptr error) {
        // Reported after the editor closed, not from inside the model call.
        QTimer::singleShot(0, this,
                           [this, error] { runAction(this, [error] { std::rethrow_exception(error); }); });
    });
    // A reset can bring different fields, so widths, hidden columns and header height are
    // recomputed before the cursor is placed.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnLayout();
        syncCursorFromDataSet();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { syncCursorFromDataSet(); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { syncCursorFromDataSet(); });
}

DataGrid::~DataGrid() = default;

void DataGrid::setDataSet(ClientDataSet *dataSet)
{
    // Drops the previous dataset's scroll link, so an old dataset no longer moves this grid; with
    // a null dataset no link remains.
    if (m_scrollConnection)
        disconnect(m_scrollConnection);
    m_model->setDataSet(dataSet);
    if (dataSet)
        m_scrollConnection =
            connect(dataSet, &ClientDataSet::scrolled, this, [this] { syncCursorFromDataSet(); });
    // Layout and cursor are reapplied even when the dataset is null.
    applyColumnLayout();
    syncCursorFromDataSet();
}

ClientDataSet *DataGrid::dataSet()
{
    return m_model->dataSet();
}

const ClientDataSet *DataGrid::dataSet() const
{
    return m_model->dataSet();
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    m_model->setColumns(columns);
    applyColumnLayout();
}

int DataGrid::addColumn(const GridColumn &column)
{
    // In auto-column mode the first explicit column replaces the generated list. With five field
    // columns shown automatically, addColumn leaves one column and returns 0.
    QList<GridColumn> cols = m_model->isAutoColumns() ? QList<GridColumn>() : m_model->columns();
    cols << column;
    setColumns(cols);
    return int(cols.size()) - 1;
}

int DataGrid::addColumn(const QString &fieldName, const QString &title, int width, bool readOnly)
{
    GridColumn c;
    c.fieldName = fieldName;
    c.title = title;
    c.width = width;
    c.readOnly = readOnly;
    return addColumn(c);
}

QList<GridColumn> DataGrid::columns() const
{
    return m_model->columns();
}
int DataGrid::columnCount() const
{
    return int(m_model->columns().size());
}
GridColumn DataGrid::columnAt(int column) const
{
    // value() gives a default-constructed GridColumn for an index out of range.
    return m_model->columns().value(column);
}

void DataGrid::updateColumn(int column, const GridColumn &settings)
{
    if (column < 0 || column >= columnCount())
        return;
    // Edits the model's column in place, then refreshes the model and redoes widths and
    // visibility.
    m_model->column(column) = settings;
    m_model->refreshColumns();
    applyColumnLayout();
}

int DataGrid::findColumn(const QString &fieldName) const
{
    // " Name " and "NAME" both match a column whose fieldName is "name"; the first match wins.
    const QString name = fieldName.trimmed();
    if (name.isEmpty())
        return -1;
    const auto &cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols.at(i).fieldName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataGrid::findColumnByTitle(const QString &title) const
{
    for (int i = 0; i < columnCount(); ++i)
        if (m_model->titleLines(i).join(QLatin1Char('|')) == title)
            return i;
    return -1;
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= columnCount())
        return;
    // Stored in the model too, so a later applyColumnLayout keeps the column hidden or shown.
    m_model->column(column).visible = visible;
    setColumnHidden(column, !visible);
    m_footer->update();
}

void DataGrid::setColumnReadOnly(int column, bool readOnly)
{
    if (column < 0 || column >= columnCount())
        return;
    // Only the model flag changes; editing checks it when a cell is edited.
    m_model->column(column).readOnly = readOnly;
}

void DataGrid::setColumnFooter(int column, FooterKind kind, const QString &text)
{
    if (column < 0 || column >= columnCount())
        return;
    m_model->column(column).footer = kind;
    m_model->column(column).footerText = text;
    m_footer->update();
}

void DataGrid::setReadOnly(bool readOnly)
{
    m_model->setReadOnly(readOnly);
    updateEditTriggers();
}

bool DataGrid::isReadOnly() const
{
    return m_model->isReadOnly();
}

void DataGrid::setRowSelect(bool rowSelect)
{
    m_rowSelect = rowSelect;
    // Row-select also hides the edit buttons, hence the trigger update and the repaint.
    setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    updateEditTriggers();
    viewport()->update();
}

void DataGrid::updateEditTriggers()
{
    // Either flag alone turns off every in-grid editing trigger.
    if (m_model->isReadOnly() || m_rowSelect)
        setEditTriggers(QAbstractItemView::NoEditTriggers);
    else
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    m_footer->setVisible(visible);
    updateFooterGeometry();
}

QString DataGrid::footerText(int column) const
{
    return m_model->footerText(column);
}

void DataGrid::setFooterColor(const QColor &color)
{
    m_footerColor = color;
    m_footer->update();
}

void DataGrid::setTitleColor(const QColor &color)
{
    // The colour goes both into the header palette and into a section style sheet that also sets
    // padding and borders.
    QPalette pal = horizontalHeader()->palette();
    pal.setColor(QPalette::Button, color);
    pal.setColor(QPalette::Window, color);
    horizontalHeader()->setPalette(pal);
    horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; padding: 2px; "
                       "border: 1px solid #a0a0a0; border-left: none; border-top: none; }")
            .arg(color.name()));
}

void DataGrid::restartFooter()
{
    m_footer->update();
}

void DataGrid::setCurrentColumn(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    // Uses the view's row when it has a current index; otherwise the dataset's cursor row. With
    // neither, nothing moves.
    const int row =
        currentIndex().isValid() ? currentIndex().row() : (dataSet() ? dataSet()->currentRow() : -1);
    if (row < 0)
        return;
    setCurrentIndex(m_model->index(row, column));
}

int DataGrid::currentColumn() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

int DataGrid::firstEntryColumn() const
{
    // The first visible column, or the next editable one when the first is read-only.
    int first = -1;
    // Example: column 0 hidden, 1 visible but read-only, 3 editable gives 3. With no editable
    // column it gives 1; with no visible column, -1.
    for (int c = 0; c < columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        if (first < 0) {
            first = c;
            if (m_model->isColumnEditable(c))
                return c;
        } else if (m_model->isColumnEditable(c)) {
            return c;
        }
    }
    return first;
}

void DataGrid::moveToNextColumn()
{
    ClientDataSet *ds = dataSet();
    if (!ds || !ds->isActive())
        return;
    int row = currentIndex().isValid() ? currentIndex().row() : ds->currentRow();
    const int col = currentColumn();
    // With no current cell, col is -1 and the search starts at column 0.
    for (int c = col + 1; c < columnCount(); ++c) {
        if (!isColumnHidden(c) && m_model->isColumnEditable(c)) {
            setCurrentIndex(m_model->index(row, c));
            return;
        }
    }
    // Past the last column: the next line, or a new one at the end.
    if (row + 1 >= ds->recordCount() && !(m_appendOnLastRow && !isReadOnly() && !ds->isReadOnly()))
        return;
    // Moving the cursor or appending can throw; on Aborted or Failed the cell stays where it was.
    const auto moved = runAction(this, [&] {
        if (row + 1 < ds->recordCount())
            ds->setCurrentRow(row + 1);
        else
            ds->append();
    });
    if (moved != ActionResult::Done)
        return;
    // The view is first put on the dataset's new row, then the entry column is picked on that row.
    syncCursorFromDataSet();
    const int first = firstEntryColumn();
    if (first >= 0 && ds->currentRow() >= 0)
        setCurrentIndex(m_model->index(ds->currentRow(), first));
}

void DataGrid::setCellStyleHook(std::function<void(const CellContext &, CellStyle &)> hook)
{
    // The hook lives in the model, which applies it when cell data is asked for; the repaint
    // applies it at once.
    m_model->cellStyleHook = std::move(hook);
    viewport()->update();
}

void DataGrid::clickTitle(int column)
{
    ClientDataSet *ds = dataSet();
    if (!ds || !ds->isActive() || column < 0 || column >= columnCount())
        return;
    const QString field = m_model->columns().at(column).fieldName;
    // A column whose fieldName is not a field of the dataset does not sort.
    if (!ds->findField(field))
        return;
    // The marker is refreshed only when the sort succeeded.
    if (runAction(this, [&] { ds->toggleSort(field); }) != ActionResult::Done)
        return;
    updateSortIndicator();
}

int DataGrid::sortMarker(int column) const
{
    return m_model->sortMarker(column);
}

void DataGrid::updateSortIndicator()
{
    // The marker is part of the title text (the style's own indicator points the other way in
    // some styles); the header repaints its titles.
    horizontalHeader()->setSortIndicatorShown(false);
    if (columnCount() > 0)
        Q_EMIT m_model->headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QSize DataGrid::sizeHint() const
{
    return QSize(480, 240);
}

void DataGrid::applyColumnLayout()
{
    const QFontMetrics fm(font());
    const int digit = fm.horizontalAdvance(QLatin1Char('0'));
    for (int c = 0; c < columnCount(); ++c) {
        const GridColumn &col = m_model->columns().at(c);
        setColumnHidden(c, !col.visible);
        int w = col.width;
        // An explicit width above 0 is used as given. Only automatic widths look at the field type
        // and the title.
        if (w <= 0) {
            const Field *f = m_model->fieldOf(c);
            int chars = 10;
            if (f) {
                if (f->displayWidth() > 0)
                    chars = f->displayWidth();
                else if (f->dataType() == FieldType::Text)
                    chars = std::clamp(f->size(), 4, 24);
                else if (f->dataType() == FieldType::Memo)
                    chars = 24;
                else if (f->dataType() == FieldType::DateTime)
                    chars = 19;
                else if (f->dataType() == FieldType::Boolean)
                    chars = 4;
            }
            // Fields of any other type, and columns with no field, keep the default of 10
            // characters.
            w = chars * digit + 10;
            // Room for the title and its sort marker.
            for (const QString &line : m_model->titleLines(c))
                w = std::max(w, fm.horizontalAdvance(line + QStringLiteral(" ▲")) + 16);
        }
        setColumnWidth(c, w);
    }
    // Titles of two lines need a header of two lines.
    int lines = 1;
    for (int c = 0; c < columnCount(); ++c)
        lines = std::max(lines, int(m_model->titleLines(c).size()));
    // Two-line titles get a header of twice the font height plus 10 px.
    horizontalHeader()->setMinimumHeight(fm.height() * lines + 10);
    updateSortIndicator();
    m_footer->update();
}

void DataGrid::syncCursorFromDataSet()
{
    ClientDataSet *ds = dataSet();
    // The flag stops re-entry from signals raised by the move below.
    if (!ds || m_syncing)
        return;
    const int row = ds->currentRow();
    // A cursor with no row in the model, such as an empty dataset, only repaints, so the
    // current-row mark updates.
    if (row < 0 || row >= m_model->rowCount()) {
        viewport()->update();
        return;
    }
    int col = currentIndex().isValid() ? currentIndex().column() : -1;
    // Keeps the current column when it is visible, otherwise takes the first visible one; with no
    // visible column nothing moves.
    if (col < 0 || isColumnHidden(col))
        for (int c = 0; c < columnCount(); ++c)
            if (!isColumnHidden(c)) {
                col = c;
                break;
            }
    if (col < 0)
        return;
    // Set around the move so currentChanged does not write the row back to the dataset.
    m_syncing = true;
    const QModelIndex target = m_model->index(row, col);
    if (currentIndex() != target)
        selectionModel()->setCurrentIndex(
            target, QItemSelectionModel::ClearAndSelect |
                        (m_rowSelect ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
    m_syncing = false;
    viewport()->update();
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // The column signal is sent before any dataset check, including -1 when the current index
    // becomes invalid.
    if (current.column() != previous.column())
        Q_EMIT currentColumnChanged(current.column());
    ClientDataSet *ds = dataSet();
    if (m_syncing || !ds || !current.isValid() || current.row() == ds->currentRow())
        return;
    runAction(this, [&] { ds->setCurrentRow(current.row()); });
    // When the dataset refused the move, the view is put back on the dataset's row after this
    // change notification has finished.
    if (ds->currentRow() != current.row())
        QTimer::singleShot(0, this,
                           [this] { syncCursorFromDataSet(); }); // refused: back to the dataset's row
    viewport()->update();
}

void DataGrid::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    // The view moves its current cell off the rows that go; that is no move of the dataset's
    // cursor (which would post the very row a cancel is discarding). The dataset says where
    // its cursor is once the rows are gone.
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    QTableView::rowsAboutToBeRemoved(parent, start, end);
    // Restores the earlier value instead of clearing it, so a surrounding sync keeps its guard.
    m_syncing = wasSyncing;
}

void DataGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(
        editor, hint == QAbstractItemDelegate::SubmitModelCache ? QAbstractItemDelegate::NoHint : hint);
    // Enter in the cell editor moves on like Enter on the cell.
    if (hint == QAbstractItemDelegate::SubmitModelCache && m_enterMoves && !m_rowSelect)
        moveToNextColumn();
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Ctrl+Enter opens the edit button of the current column; in columns without a button it falls
    // through to the cases below.
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        const int col = currentColumn();
        if (col >= 0 && col < columnCount() &&
            m_model->columns().at(col).editButton != EditButtonStyle::None) {
            Q_EMIT editButtonClicked(col);
            event->accept();
            return;
        }
    }
    // Shift+Enter is left to the base view; plain Enter moves on only when the grid is editable
    // and not in row-select.
    if (enter && !(event->modifiers() & Qt::ShiftModifier) && m_enterMoves && !isReadOnly() && !m_rowSelect) {
        event->accept();
        moveToNextColumn();
        return;
    }
    // Escape while editing discards the row through the dataset; when not editing it reaches the
    // base view.
    if (event->key() == Qt::Key_Escape && dataSet() && dataSet()->isEditing()) {
        runAction(this, [this] { dataSet()->cancel(); });
        event->accept();
        return;
    }
    // On the last loaded row, Down first fetches more rows, so the base handling can move into
    // them.
    if (event->key() == Qt::Key_Down && dataSet() && dataSet()->isActive() && currentIndex().isValid() &&
        currentIndex().row() == m_model->rowCount() - 1 && m_model->canFetchMore({})) {
        m_model->fetchMore({});
    }
    QTableView::keyPressEvent(event);
}

bool DataGrid::editButtonHit(const QPoint &pos, int *column) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return false;
    auto *delegate = static_cast<GridDelegate *>(itemDelegate());
    if (!delegate->buttonVisible(index))
        return false;
    // The rect comes from the same buttonRect the delegate paints with.
    if (!GridDelegate::buttonRect(visualRect(index)).contains(pos))
        return false;
    *column = index.column();
    return true;
}

bool DataGrid::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        int col = -1;
        // A left press on the button is consumed, so it neither moves the current cell nor starts
        // editing.
        if (me->button() == Qt::LeftButton && editButtonHit(me->position().toPoint(), &col)) {
            Q_EMIT editButtonClicked(col);
            return true;
        }
    }
    return QTableView::viewportEvent(event);
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFooterGeometry();
}

void DataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Only horizontal scrolling moves footer cells; vertical scrolling leaves the footer as it is.
    if (dx != 0)
        m_footer->update();
}

void DataGrid::updateFooterGeometry()
{
    // updateGeometries then reserves the strip and places the footer.
    m_footer->setVisible(m_footerVisible);
    updateGeometries();
    viewport()->update();
}

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // The table view sets the margins for its headers; the footer takes a strip under the cells.
    if (m_footer && m_footerVisible) {
        // The footer strip is one font line plus 8 px; the bottom viewport margin is set to it
        // only when it differs.
        const int h = fontMetrics().height() + 8;
        const QMargins m = viewportMargins();
        if (m.bottom() != h)
            setViewportMargins(m.left(), m.top(), m.right(), h);
        const QRect vp = viewport()->geometry();
        // Placed just below the viewport inside the frame, and raised so it is drawn above the
        // other children of the scroll area.
        m_footer->setGeometry(frameWidth(), vp.bottom() + 1, vp.right() - frameWidth() + 1, h);
        m_footer->raise();
    }
}

} // namespace zq::widgets
