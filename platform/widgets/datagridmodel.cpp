/*
 * Presents a client dataset as a flat Qt table whose row count is cached in m_rows and whose
 * columns come from a GridColumn list, either given by the caller or rebuilt from the dataset's
 * visible fields. setDataSet drops the old connections and subscribes to the dataset's layout,
 * row, state and destruction signals. connectDataSet turns those signals into begin/end row
 * notifications while m_rows matches the dataset, and into a full reset through rebuild when it
 * has drifted. Reads resolve each column's field by name through fieldOf, while setData moves the
 * dataset's cursor to the edited row and puts it into edit state. footerChanged and sortChanged
 * tell the grid to repaint footers and sort markers.
 */
#include "platform/widgets/datagridmodel.h"

#include "wire/types.h"

namespace zq::widgets
{

using dataset::ClientDataSet;
using dataset::Field;

DataGridModel::DataGridModel(QObject *parent) : QAbstractTableModel(parent) {}

// Drops every dataset connection held in m_connections.
DataGridModel::~DataGridModel()
{
    for (const auto &c : m_connections)
        disconnect(c);
}

void DataGridModel::setDataSet(ClientDataSet *dataSet)
{
    // The reset brackets every change to m_dataSet, m_rows and m_columns, so attached views never
    // query indices that belong to the old dataset.
    beginResetModel();
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    // A null dataset gives zero rows. The cached count is what the insert and remove handlers
    // compare against to detect drift.
    m_rows = dataSet ? dataSet->recordCount() : 0;
    if (m_autoColumns)
        m_columns.clear(); // another dataset: nothing to keep
    connectDataSet();
    if (m_autoColumns)
        buildAutoColumns();
    endResetModel();
    // Footers depend on the dataset's counts and sums, so they are repainted after the switch.
    Q_EMIT footerChanged();
}

// The copy in old is taken before clearing so settings can be carried across. Matching is
// case-insensitive and copies the whole old entry, spelling included: an old column "Amount" with
// width 80 keeps width 80 and the name "Amount" for a field "AMOUNT". If several old entries
// match, the last one wins.
void DataGridModel::buildAutoColumns()
{
    // One column per visible field; a column already there keeps its settings.
    const QList<GridColumn> old = m_columns;
    m_columns.clear();
    // Without a dataset the list stays empty, so columnCount reports 0.
    if (!m_dataSet)
        return;
    for (Field *f : m_dataSet->fields()) {
        // Hidden fields get no column in auto mode.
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

// Each connection is stored in m_connections so that setDataSet and the destroyed handler can
// remove exactly these.
void DataGridModel::connectDataSet()
{
    if (!m_dataSet)
        return;
    ClientDataSet *ds = m_dataSet;
    // A layout change may alter both rows and fields, so only a full rebuild is safe.
    m_connections << connect(ds, &ClientDataSet::layoutChanged, this, [this] { rebuild(); });
    // Row insertions and removals follow the begin/end protocol when the model is in step with
    // the dataset; otherwise (rows changed while the model was not told) the model resets.
    m_connections << connect(ds, &ClientDataSet::rowsAboutToBeInserted, this, [this](int first, int last) {
        // The insert is tracked only if the dataset's count still equals m_rows and first lies in
        // 0..m_rows. Example: with m_rows 10 and a count of 10, inserting 10..11 opens a begin.
        // With m_rows 9 and a count of 10, m_pending stays false and rowsInserted falls back to
        // rebuild.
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
        // The count comes from the inclusive range: inserting rows 3..5 adds 3.
        m_rows += last - first + 1;
        endInsertRows();
        Q_EMIT footerChanged();
    });
    m_connections << connect(ds, &ClientDataSet::rowsAboutToBeRemoved, this, [this](int first, int last) {
        // A removal must lie wholly within the cached rows, so last < m_rows; otherwise
        // rowsRemoved resets the model.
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
        // Removing rows 2..4 subtracts 3 from the cache, keeping it equal to the dataset's count.
        m_rows -= last - first + 1;
        endRemoveRows();
        Q_EMIT footerChanged();
    });
    // Rows outside the cached range, or a model with no columns, would give invalid indices, so
    // those rows are ignored; a valid row is repainted across all columns.
    m_connections << connect(ds, &ClientDataSet::rowChanged, this, [this](int row) {
        if (row < 0 || row >= m_rows || m_columns.isEmpty())
            return;
        Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
        Q_EMIT footerChanged();
    });
    // A state change can switch the current row between display text and edit text, so that row is
    // repainted; footers are refreshed in every case.
    m_connections << connect(ds, &ClientDataSet::stateChanged, this, [this] {
        if (m_dataSet && m_dataSet->currentRow() >= 0 && m_dataSet->currentRow() < m_rows &&
            !m_columns.isEmpty())
            Q_EMIT dataChanged(index(m_dataSet->currentRow(), 0),
                               index(m_dataSet->currentRow(), int(m_columns.size()) - 1));
        Q_EMIT footerChanged();
    });
    // After the dataset is gone the model shows zero rows and keeps its column list.
    m_connections << connect(ds, &QObject::destroyed, this, [this] {
        beginResetModel();
        for (const auto &c : m_connections)
            disconnect(c);
        m_connections.clear();
        m_rows = 0;
        endResetModel();
    });
}

// Also the fallback for row signals that arrive out of step. It re-reads the count, rebuilds auto
// columns while keeping their settings, and emits both signals.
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
    // An empty list switches back to auto mode; a non-empty list fixes the columns, so later
    // rebuilds leave them untouched.
    m_autoColumns = columns.isEmpty();
    m_columns = columns;
    if (m_autoColumns)
        buildAutoColumns();
    endResetModel();
    Q_EMIT footerChanged();
}

// An empty reset makes views re-query titles, widths and data after column(index) has changed
// entries in place.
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
    // The lookup by name runs on every call, so a column whose field is missing yields nullptr and
    // its cells stay empty.
    return m_dataSet->findField(m_columns.at(column).fieldName);
}

bool DataGridModel::isColumnEditable(int column) const
{
    // Four gates must all pass: the model is writable, the column exists, the column is writable,
    // and the field allows modification.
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
        // Count uses the dataset's record count, not m_rows.
        return m_dataSet && m_dataSet->isActive() ? QString::number(m_dataSet->recordCount()) : QString();
    case FooterKind::Sum: {
        if (!m_dataSet || !m_dataSet->isActive())
            return {};
        // The summed field defaults to the column's own field.
        const Field *f = m_dataSet->findField(c.footerField.isEmpty() ? c.fieldName : c.footerField);
        if (!f)
            return {};
        double total = 0;
        try {
            // A failing sum shows an empty footer instead of propagating.
            total = m_dataSet->sum(f->fieldName());
        } catch (const dataset::DataSetError &) {
            return {};
        }
        // Format fallback: the column's format, then the field's display format, then "0.00" for
        // floating fields or "0" otherwise. A plain integer field totalling 42 shows "42".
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
    // An empty title falls back to the field's label, or to the raw field name when the field is
    // missing. "Net|Amount" yields two lines.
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
    // Only the first sort field is marked; secondary keys show no marker.
    const auto sort = m_dataSet->sortFields();
    if (sort.isEmpty() ||
        sort.first().field.compare(m_columns.at(column).fieldName, Qt::CaseInsensitive) != 0)
        return 0;
    return sort.first().descending ? -1 : 1;
}

int DataGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : m_rows;
}

int DataGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataGridModel::data(const QModelIndex &index, int role) const
{
    // Both m_rows and the dataset's count are checked because they can differ between a dataset
    // change and the signal that reports it.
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
            // Only the current row can hold pending edit text, so only there does EditRole read
            // the field's edit text.
            if (row == m_dataSet->currentRow())
                return f->editText();
            return m_dataSet->displayTextAt(row, f->index());
        case Qt::TextAlignmentRole: {
            const Qt::Alignment a = m_columns.at(index.column()).alignment;
            // A zero column alignment defers to the field's.
            return QVariant::fromValue(a ? a : f->alignment());
        }
        case Qt::BackgroundRole:
        case Qt::ForegroundRole:
        case Qt::FontRole: {
            // The hook runs once for each of these three roles requested for a cell, and each call
            // starts from a fresh CellStyle.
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
        // The cursor moves first because edit and setEditText act on the current row.
        if (m_dataSet->currentRow() != index.row())
            m_dataSet->setCurrentRow(index.row());
        // Dates become yyyy-MM-dd text; any other value goes through toString.
        const QString text = value.typeId() == QMetaType::QDate
                                 ? value.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                                 : value.toString();
        // An unchanged text does not put the row into edit state.
        if (!m_dataSet->isEditing() && text == f->editText())
            return true;
        // Only after the unchanged-text check is the row put into edit state, and before
        // setEditText writes.
        if (!m_dataSet->isEditing())
            m_dataSet->edit();
        f->setEditText(text);
        return true;
    } catch (...) {
        // The grid ends the failed edit like any other user action.
        Q_EMIT editFailed(std::current_exception());
        // Any exception is reported through editFailed and the edit is refused.
        return false;
    }
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid cell is enabled and selectable; ItemIsEditable is added only when
    // isColumnEditable passes.
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (isColumnEditable(index.column()))
        fl |= Qt::ItemIsEditable;
    return fl;
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Rows are numbered from 1: section 0 shows 1.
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
        // The tooltip shows the bound field name.
        return m_columns.at(section).fieldName;
    default:
        return {};
    }
}

bool DataGridModel::canFetchMore(const QModelIndex &parent) const
{
    // More data is offered only for the root of an active dataset that has not fetched everything.
    return !parent.isValid() && m_dataSet && m_dataSet->isActive() && !m_dataSet->allFetched();
}

void DataGridModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    try {
        // Fetch errors travel the same editFailed path as refused edits.
        m_dataSet->fetchMore();
    } catch (...) {
        Q_EMIT editFailed(std::current_exception());
    }
}

} // namespace zq::widgets
