#pragma once

#include "platform/widgets/datagridmodel.h"

#include <QTableView>
#include <functional>

class QPainter;
class QStyleOptionViewItem;

namespace zq::widgets
{

// The data-aware grid: QTableView over DataGridModel with multi-line centred titles, sort on
// title click with a marker, one footer row (sums, counts, texts), edit buttons, row select,
// Enter moving to the next editable column (then the next row, appending one at the end when
// allowed), and cell draw hooks.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setDataSet(dataset::ClientDataSet *dataSet);
    dataset::ClientDataSet *dataSet();
    const dataset::ClientDataSet *dataSet() const;
    DataGridModel *gridModel() { return m_model; }
    const DataGridModel *gridModel() const { return m_model; }

    // Columns
    void setColumns(const QList<GridColumn> &columns);
    int addColumn(const GridColumn &column); // returns its index
    int addColumn(const QString &fieldName, const QString &title, int width = 0, bool readOnly = false);
    QList<GridColumn> columns() const;
    int columnCount() const;
    GridColumn columnAt(int column) const;
    void updateColumn(int column, const GridColumn &settings);
    int findColumn(const QString &fieldName) const;    // case-insensitive; -1 (also for blank names)
    int findColumnByTitle(const QString &title) const; // title as given (with "|")
    void setColumnVisible(int column, bool visible);
    void setColumnReadOnly(int column, bool readOnly);
    void setColumnFooter(int column, FooterKind kind, const QString &text = {});

    // Behaviour
    void setReadOnly(bool readOnly); // no in-grid editing
    bool isReadOnly() const;
    void setRowSelect(bool rowSelect); // whole rows selected, no cell editing
    bool rowSelect() const { return m_rowSelect; }
    void setEnterMovesToNextColumn(bool on) { m_enterMoves = on; }
    bool enterMovesToNextColumn() const { return m_enterMoves; }
    void setAppendOnLastRow(bool on) { m_appendOnLastRow = on; } // Enter on the last cell appends
    void setTitleSort(bool on) { m_titleSort = on; }             // title click sorts (default on)
    bool titleSort() const { return m_titleSort; }
    void setFooterVisible(bool visible);
    bool isFooterVisible() const { return m_footerVisible; }
    QString footerText(int column) const;
    void setFooterColor(const QColor &color);
    void setTitleColor(const QColor &color);
    // Sum/count footers follow data changes automatically; this recomputes at once.
    void restartFooter();

    // Moves the current cell to the grid column (the dataset row stays).
    void setCurrentColumn(int column);
    int currentColumn() const;
    // What Enter does when it moves on: next editable visible column, then first editable
    // column of the next row (appending when allowed and at the end).
    void moveToNextColumn();

    // Hooks
    void setCellStyleHook(std::function<void(const CellContext &, CellStyle &)> hook);
    // Full custom painting of a cell; return true when painted.
    std::function<bool(QPainter *, const QStyleOptionViewItem &, const CellContext &)> cellPaintHook;

    // Title click as the user does it (also used by tests).
    void clickTitle(int column);
    // Sort marker shown on a column title: 0 none, 1 ascending, -1 descending.
    int sortMarker(int column) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void editButtonClicked(int column);
    void titleClicked(int column);
    void currentColumnChanged(int column);

protected:
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void updateGeometries() override;

private:
    friend class GridFooter;
    friend class GridDelegate;
    void syncCursorFromDataSet();
    void applyColumnLayout();
    void updateFooterGeometry();
    void updateEditTriggers();
    void updateSortIndicator();
    int firstEntryColumn() const;
    bool editButtonHit(const QPoint &pos, int *column) const;
    DataGridModel *m_model;
    QWidget *m_footer;
    QColor m_footerColor;
    bool m_rowSelect = false;
    bool m_enterMoves = true;
    bool m_appendOnLastRow = true;
    bool m_titleSort = true;
    bool m_footerVisible = false;
    bool m_syncing = false;
    QMetaObject::Connection m_scrollConnection;
};

} // namespace zq::widgets
