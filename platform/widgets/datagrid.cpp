#include "platform/widgets/datagrid.h"

#include "wire/types.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/messageservice.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

namespace zq::widgets {

using dataset::ClientDataSet;
using dataset::Field;

// ---------------------------------------------------------------------------------------------
// Model

DataGridModel::DataGridModel(QObject *parent) : QAbstractTableModel(parent) {}

DataGridModel::~DataGridModel()
{
    for (const auto &c : m_connections)
        disconnect(c);
}

void DataGridModel::setDataSet(ClientDataSet *dataSet)
{
    beginResetModel();
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    m_rows = dataSet ? dataSet->recordCount() : 0;
    if (m_autoColumns)
        m_columns.clear(); // another dataset: nothing to keep
    connectDataSet();
    if (m_autoColumns)
        buildAutoColumns();
    endResetModel();
    Q_EMIT footerChanged();
}

void DataGridModel::buildAutoColumns()
{
    // One column per visible field; a column already there keeps its settings.
    const QList<GridColumn> old = m_columns;
    m_columns.clear();
    if (!m_dataSet)
        return;
    for (Field *f : m_dataSet->fields()) {
        if (!f->isVisible())
            continue;
        GridColumn c;
        c.fieldName = f->fieldName();
        for (const GridColumn &o : old)
            if (o.fieldName.compare(c.fieldName, Qt::CaseInsensitive) == 0)
                c = o;
        m_columns << c;
    }
}

void DataGridModel::connectDataSet()
{
    if (!m_dataSet)
        return;
    ClientDataSet *ds = m_dataSet;
    m_connections << connect(ds, &ClientDataSet::layoutChanged, this, [this] { rebuild(); });
    // Row insertions and removals follow the begin/end protocol when the model is in step with
    // the dataset; otherwise (rows changed while the model was not told) the model resets.
    m_connections << connect(ds, &ClientDataSet::rowsAboutToBeInserted, this, [this](int first, int last) {
        m_pending = m_dataSet && m_rows == m_dataSet->recordCount() && first >= 0 && first <= m_rows;
        if (m_pending)
            beginInsertRows({}, first, last);
    });
    m_connections << connect(ds, &ClientDataSet::rowsInserted, this, [this](int first, int last) {
        if (!m_pending) {
            rebuild();
            return;
        }
        m_pending = false;
        m_rows += last - first + 1;
        endInsertRows();
        Q_EMIT footerChanged();
    });
    m_connections << connect(ds, &ClientDataSet::rowsAboutToBeRemoved, this, [this](int first, int last) {
        m_pending = m_dataSet && m_rows == m_dataSet->recordCount() && first >= 0 && last < m_rows;
        if (m_pending)
            beginRemoveRows({}, first, last);
    });
    m_connections << connect(ds, &ClientDataSet::rowsRemoved, this, [this](int first, int last) {
        if (!m_pending) {
            rebuild();
            return;
        }
        m_pending = false;
        m_rows -= last - first + 1;
        endRemoveRows();
        Q_EMIT footerChanged();
    });
    m_connections << connect(ds, &ClientDataSet::rowChanged, this, [this](int row) {
        if (row < 0 || row >= m_rows || m_columns.isEmpty())
            return;
        Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
        Q_EMIT footerChanged();
    });
    m_connections << connect(ds, &ClientDataSet::stateChanged, this, [this] {
        if (m_dataSet && m_dataSet->currentRow() >= 0 && m_dataSet->currentRow() < m_rows && !m_columns.isEmpty())
            Q_EMIT dataChanged(index(m_dataSet->currentRow(), 0),
                               index(m_dataSet->currentRow(), int(m_columns.size()) - 1));
        Q_EMIT footerChanged();
    });
    m_connections << connect(ds, &QObject::destroyed, this, [this] {
        beginResetModel();
        for (const auto &c : m_connections)
            disconnect(c);
        m_connections.clear();
        m_rows = 0;
        endResetModel();
    });
}

void DataGridModel::rebuild()
{
    beginResetModel();
    m_rows = m_dataSet ? m_dataSet->recordCount() : 0;
    if (m_autoColumns)
        buildAutoColumns();
    endResetModel();
    Q_EMIT footerChanged();
    Q_EMIT sortChanged();
}

void DataGridModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_autoColumns = columns.isEmpty();
    m_columns = columns;
    if (m_autoColumns)
        buildAutoColumns();
    endResetModel();
    Q_EMIT footerChanged();
}

void DataGridModel::refreshColumns()
{
    beginResetModel();
    endResetModel();
    Q_EMIT footerChanged();
}

Field *DataGridModel::fieldOf(int column) const
{
    if (!m_dataSet || column < 0 || column >= m_columns.size())
        return nullptr;
    return m_dataSet->findField(m_columns.at(column).fieldName);
}

bool DataGridModel::isColumnEditable(int column) const
{
    if (m_readOnly || column < 0 || column >= m_columns.size() || m_columns.at(column).readOnly)
        return false;
    const Field *f = fieldOf(column);
    return f && f->canModify();
}

QString DataGridModel::footerText(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const GridColumn &c = m_columns.at(column);
    switch (c.footer) {
    case FooterKind::None:
        return {};
    case FooterKind::Text:
        return c.footerText;
    case FooterKind::Count:
        return m_dataSet && m_dataSet->isActive() ? QString::number(m_dataSet->recordCount()) : QString();
    case FooterKind::Sum: {
        if (!m_dataSet || !m_dataSet->isActive())
            return {};
        const Field *f = m_dataSet->findField(c.footerField.isEmpty() ? c.fieldName : c.footerField);
        if (!f)
            return {};
        double total = 0;
        try {
            total = m_dataSet->sum(f->fieldName());
        } catch (const dataset::DataSetError &) {
            return {};
        }
        QString format = c.footerFormat;
        if (format.isEmpty())
            format = f->displayFormat();
        if (format.isEmpty())
            format = f->isFloating() ? QStringLiteral("0.00") : QStringLiteral("0");
        return dataset::formatFloat(format, total);
    }
    }
    return {};
}

QStringList DataGridModel::titleLines(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    QString title = m_columns.at(column).title;
    if (title.isEmpty()) {
        const Field *f = fieldOf(column);
        title = f ? f->displayLabel() : m_columns.at(column).fieldName;
    }
    return title.split(QLatin1Char('|'));
}

int DataGridModel::sortMarker(int column) const
{
    if (!m_dataSet || column < 0 || column >= m_columns.size())
        return 0;
    const auto sort = m_dataSet->sortFields();
    if (sort.isEmpty() || sort.first().field.compare(m_columns.at(column).fieldName, Qt::CaseInsensitive) != 0)
        return 0;
    return sort.first().descending ? -1 : 1;
}

int DataGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

int DataGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_dataSet || index.row() >= m_rows || index.row() >= m_dataSet->recordCount())
        return {};
    const Field *f = fieldOf(index.column());
    if (!f)
        return {};
    const int row = index.row();
    try {
        switch (role) {
        case Qt::DisplayRole:
            return m_dataSet->displayTextAt(row, f->index());
        case Qt::EditRole:
            if (row == m_dataSet->currentRow())
                return f->editText();
            return m_dataSet->displayTextAt(row, f->index());
        case Qt::TextAlignmentRole: {
            const Qt::Alignment a = m_columns.at(index.column()).alignment;
            return QVariant::fromValue(a ? a : f->alignment());
        }
        case Qt::BackgroundRole:
        case Qt::ForegroundRole:
        case Qt::FontRole: {
            if (!cellStyleHook)
                return {};
            CellContext ctx;
            ctx.row = row;
            ctx.column = index.column();
            ctx.field = const_cast<Field *>(f);
            ctx.current = row == m_dataSet->currentRow();
            CellStyle style;
            cellStyleHook(ctx, style);
            if (role == Qt::BackgroundRole && style.background.isValid())
                return style.background;
            if (role == Qt::ForegroundRole && style.foreground.isValid())
                return style.foreground;
            if (role == Qt::FontRole && style.fontSet)
                return style.font;
            return {};
        }
        default:
            return {};
        }
    } catch (const std::exception &) {
        // A display rule failing must not break painting.
        return {};
    }
}

bool DataGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !m_dataSet || !isColumnEditable(index.column()))
        return false;
    Field *f = fieldOf(index.column());
    try {
        if (m_dataSet->currentRow() != index.row())
            m_dataSet->setCurrentRow(index.row());
        const QString text = value.typeId() == QMetaType::QDate ? value.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                                                                : value.toString();
        // An unchanged text does not put the row into edit state.
        if (!m_dataSet->isEditing() && text == f->editText())
            return true;
        if (!m_dataSet->isEditing())
            m_dataSet->edit();
        f->setEditText(text);
        return true;
    } catch (const dataset::Abort &) {
        return false;
    } catch (const dataset::DataSetError &e) {
        Q_EMIT editFailed(e.message());
        return false;
    } catch (const wire::RemoteError &e) {
        Q_EMIT editFailed(e.message());
        return false;
    }
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (isColumnEditable(index.column()))
        fl |= Qt::ItemIsEditable;
    return fl;
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return section + 1;
        return {};
    }
    if (section < 0 || section >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        // The sort marker rides on the title: up for ascending, down for descending.
        QString title = titleLines(section).join(QLatin1Char('\n'));
        const int marker = sortMarker(section);
        if (marker != 0)
            title += marker > 0 ? QStringLiteral(" ▲") : QStringLiteral(" ▼");
        return title;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::ToolTipRole:
        return m_columns.at(section).fieldName;
    default:
        return {};
    }
}

bool DataGridModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_dataSet && m_dataSet->isActive() && !m_dataSet->allFetched();
}

void DataGridModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    try {
        m_dataSet->fetchMore();
    } catch (const std::exception &e) {
        Q_EMIT editFailed(QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------------------------------------
// Delegate: custom painting hooks and the edit button of the current cell.

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        DataGridModel *model = m_grid->gridModel();
        ClientDataSet *ds = model->dataSet();
        CellContext ctx;
        ctx.row = index.row();
        ctx.column = index.column();
        ctx.field = model->fieldOf(index.column());
        ctx.current = ds && ds->currentRow() == index.row();
        ctx.selected = option.state.testFlag(QStyle::State_Selected);
        if (m_grid->cellPaintHook && m_grid->cellPaintHook(painter, option, ctx))
            return;
        QStyledItemDelegate::paint(painter, option, index);
        if (buttonVisible(index)) {
            QStyleOptionButton button;
            button.rect = buttonRect(option.rect);
            button.state = QStyle::State_Enabled | QStyle::State_Raised;
            const GridColumn &c = model->columns().at(index.column());
            button.text = c.editButton == EditButtonStyle::Ellipsis ? QStringLiteral("…") : QStringLiteral("▼");
            m_grid->style()->drawControl(QStyle::CE_PushButton, &button, painter, m_grid);
        }
    }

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

class GridFooter : public QWidget {
public:
    explicit GridFooter(DataGrid *grid) : QWidget(grid), m_grid(grid) { setObjectName(QStringLiteral("gridFooter")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_grid->m_footerColor);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        QHeaderView *header = m_grid->horizontalHeader();
        const int offset = m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0;
        for (int col = 0; col < m_grid->gridModel()->columnCount(); ++col) {
            if (header->isSectionHidden(col))
                continue;
            const int x = header->sectionViewportPosition(col) + offset;
            const int w = header->sectionSize(col);
            const QRect cell(x, 0, w, height());
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(cell.topRight(), cell.bottomRight());
            const QString text = m_grid->footerText(col);
            if (text.isEmpty())
                continue;
            const GridColumn &c = m_grid->gridModel()->columns().at(col);
            const Field *f = m_grid->gridModel()->fieldOf(col);
            Qt::Alignment align = c.footer == FooterKind::Text ? Qt::AlignLeft : (f ? f->alignment() : Qt::AlignLeft);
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
    : QTableView(parent), m_model(new DataGridModel(this)), m_footer(nullptr), m_footerColor(QColor(0xE7, 0xEB, 0xEF))
{
    setModel(m_model);
    setItemDelegate(new GridDelegate(this));
    m_footer = new GridFooter(this);
    m_footer->hide();
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSortIndicatorShown(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setAlternatingRowColors(false);
    setWordWrap(false);
    // A keyboard-focus mark the user can see: the frame takes the highlight colour while the
    // grid has the focus (the style's own mark is a faint dotted cell outline at most).
    setStyleSheet(QStringLiteral("QTableView:focus { border: 1px solid palette(highlight); }"));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        Q_EMIT titleClicked(col);
        if (m_titleSort)
            clickTitle(col);
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { m_footer->update(); });
    connect(m_model, &DataGridModel::footerChanged, this, [this] { m_footer->update(); });
    connect(m_model, &DataGridModel::sortChanged, this, [this] { updateSortIndicator(); });
    connect(m_model, &DataGridModel::editFailed, this, [this](const QString &message) {
        // Shown after the editor closed, not from inside the model call.
        QTimer::singleShot(0, this, [this, message] { MessageService::instance().error(message, {}, this); });
    });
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
    if (m_scrollConnection)
        disconnect(m_scrollConnection);
    m_model->setDataSet(dataSet);
    if (dataSet)
        m_scrollConnection = connect(dataSet, &ClientDataSet::scrolled, this, [this] { syncCursorFromDataSet(); });
    applyColumnLayout();
    syncCursorFromDataSet();
}

ClientDataSet *DataGrid::dataSet() const { return m_model->dataSet(); }

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    m_model->setColumns(columns);
    applyColumnLayout();
}

int DataGrid::addColumn(const GridColumn &column)
{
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

QList<GridColumn> DataGrid::columns() const { return m_model->columns(); }
int DataGrid::columnCount() const { return int(m_model->columns().size()); }
GridColumn DataGrid::columnAt(int column) const { return m_model->columns().value(column); }

void DataGrid::updateColumn(int column, const GridColumn &settings)
{
    if (column < 0 || column >= columnCount())
        return;
    m_model->column(column) = settings;
    m_model->refreshColumns();
    applyColumnLayout();
}

int DataGrid::findColumn(const QString &fieldName) const
{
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
    m_model->column(column).visible = visible;
    setColumnHidden(column, !visible);
    m_footer->update();
}

void DataGrid::setColumnReadOnly(int column, bool readOnly)
{
    if (column < 0 || column >= columnCount())
        return;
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

bool DataGrid::isReadOnly() const { return m_model->isReadOnly(); }

void DataGrid::setRowSelect(bool rowSelect)
{
    m_rowSelect = rowSelect;
    setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    updateEditTriggers();
    viewport()->update();
}

void DataGrid::updateEditTriggers()
{
    if (m_model->isReadOnly() || m_rowSelect)
        setEditTriggers(QAbstractItemView::NoEditTriggers);
    else
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                        | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    m_footer->setVisible(visible);
    updateFooterGeometry();
}

QString DataGrid::footerText(int column) const { return m_model->footerText(column); }

void DataGrid::setFooterColor(const QColor &color)
{
    m_footerColor = color;
    m_footer->update();
}

void DataGrid::setTitleColor(const QColor &color)
{
    QPalette pal = horizontalHeader()->palette();
    pal.setColor(QPalette::Button, color);
    pal.setColor(QPalette::Window, color);
    horizontalHeader()->setPalette(pal);
    horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; padding: 2px; "
                                                     "border: 1px solid #a0a0a0; border-left: none; border-top: none; }")
                                          .arg(color.name()));
}

void DataGrid::restartFooter() { m_footer->update(); }

void DataGrid::setCurrentColumn(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    const int row = currentIndex().isValid() ? currentIndex().row() : (dataSet() ? dataSet()->currentRow() : -1);
    if (row < 0)
        return;
    setCurrentIndex(m_model->index(row, column));
}

int DataGrid::currentColumn() const { return currentIndex().isValid() ? currentIndex().column() : -1; }

int DataGrid::firstEntryColumn() const
{
    // The first visible column, or the next editable one when the first is read-only.
    int first = -1;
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
    for (int c = col + 1; c < columnCount(); ++c) {
        if (!isColumnHidden(c) && m_model->isColumnEditable(c)) {
            setCurrentIndex(m_model->index(row, c));
            return;
        }
    }
    // Past the last column: the next line, or a new one at the end.
    if (row + 1 >= ds->recordCount() && !(m_appendOnLastRow && !isReadOnly() && !ds->isReadOnly()))
        return;
    const auto moved = runAction(this, [&] {
        if (row + 1 < ds->recordCount())
            ds->setCurrentRow(row + 1);
        else
            ds->append();
    });
    if (moved != ActionResult::Done)
        return;
    syncCursorFromDataSet();
    const int first = firstEntryColumn();
    if (first >= 0 && ds->currentRow() >= 0)
        setCurrentIndex(m_model->index(ds->currentRow(), first));
}

void DataGrid::setCellStyleHook(std::function<void(const CellContext &, CellStyle &)> hook)
{
    m_model->cellStyleHook = std::move(hook);
    viewport()->update();
}

void DataGrid::clickTitle(int column)
{
    ClientDataSet *ds = dataSet();
    if (!ds || !ds->isActive() || column < 0 || column >= columnCount())
        return;
    const QString field = m_model->columns().at(column).fieldName;
    if (!ds->findField(field))
        return;
    if (runAction(this, [&] { ds->toggleSort(field); }) != ActionResult::Done)
        return;
    updateSortIndicator();
}

int DataGrid::sortMarker(int column) const { return m_model->sortMarker(column); }

void DataGrid::updateSortIndicator()
{
    // The marker is part of the title text (the style's own indicator points the other way in
    // some styles); the header repaints its titles.
    horizontalHeader()->setSortIndicatorShown(false);
    if (columnCount() > 0)
        Q_EMIT m_model->headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QSize DataGrid::sizeHint() const { return QSize(480, 240); }

void DataGrid::applyColumnLayout()
{
    const QFontMetrics fm(font());
    const int digit = fm.horizontalAdvance(QLatin1Char('0'));
    for (int c = 0; c < columnCount(); ++c) {
        const GridColumn &col = m_model->columns().at(c);
        setColumnHidden(c, !col.visible);
        int w = col.width;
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
    horizontalHeader()->setMinimumHeight(fm.height() * lines + 10);
    updateSortIndicator();
    m_footer->update();
}

void DataGrid::syncCursorFromDataSet()
{
    ClientDataSet *ds = dataSet();
    if (!ds || m_syncing)
        return;
    const int row = ds->currentRow();
    if (row < 0 || row >= m_model->rowCount()) {
        viewport()->update();
        return;
    }
    int col = currentIndex().isValid() ? currentIndex().column() : -1;
    if (col < 0 || isColumnHidden(col))
        for (int c = 0; c < columnCount(); ++c)
            if (!isColumnHidden(c)) {
                col = c;
                break;
            }
    if (col < 0)
        return;
    m_syncing = true;
    const QModelIndex target = m_model->index(row, col);
    if (currentIndex() != target)
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect
                                                      | (m_rowSelect ? QItemSelectionModel::Rows
                                                                     : QItemSelectionModel::NoUpdate));
    m_syncing = false;
    viewport()->update();
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.column() != previous.column())
        Q_EMIT currentColumnChanged(current.column());
    ClientDataSet *ds = dataSet();
    if (m_syncing || !ds || !current.isValid() || current.row() == ds->currentRow())
        return;
    runAction(this, [&] { ds->setCurrentRow(current.row()); });
    if (ds->currentRow() != current.row())
        QTimer::singleShot(0, this, [this] { syncCursorFromDataSet(); }); // refused: back to the dataset's row
    viewport()->update();
}

void DataGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint == QAbstractItemDelegate::SubmitModelCache ? QAbstractItemDelegate::NoHint : hint);
    // Enter in the cell editor moves on like Enter on the cell.
    if (hint == QAbstractItemDelegate::SubmitModelCache && m_enterMoves && !m_rowSelect)
        moveToNextColumn();
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        const int col = currentColumn();
        if (col >= 0 && col < columnCount() && m_model->columns().at(col).editButton != EditButtonStyle::None) {
            Q_EMIT editButtonClicked(col);
            event->accept();
            return;
        }
    }
    if (enter && !(event->modifiers() & Qt::ShiftModifier) && m_enterMoves && !isReadOnly() && !m_rowSelect) {
        event->accept();
        moveToNextColumn();
        return;
    }
    if (event->key() == Qt::Key_Escape && dataSet() && dataSet()->isEditing()) {
        runAction(this, [this] { dataSet()->cancel(); });
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Down && dataSet() && dataSet()->isActive() && currentIndex().isValid()
        && currentIndex().row() == m_model->rowCount() - 1 && m_model->canFetchMore({})) {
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
    if (dx != 0)
        m_footer->update();
}

void DataGrid::updateFooterGeometry()
{
    m_footer->setVisible(m_footerVisible);
    updateGeometries();
    viewport()->update();
}

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // The table view sets the margins for its headers; the footer takes a strip under the cells.
    if (m_footer && m_footerVisible) {
        const int h = fontMetrics().height() + 8;
        const QMargins m = viewportMargins();
        if (m.bottom() != h)
            setViewportMargins(m.left(), m.top(), m.right(), h);
        const QRect vp = viewport()->geometry();
        m_footer->setGeometry(frameWidth(), vp.bottom() + 1, vp.right() - frameWidth() + 1, h);
        m_footer->raise();
    }
}

} // namespace zq::widgets
