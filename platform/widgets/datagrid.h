#pragma once

#include "platform/dataset/clientdataset.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QTableView>
#include <functional>

class QPainter;
class QStyleOptionViewItem;

namespace zq::widgets {

enum class FooterKind { None, Sum, Count, Text };
enum class EditButtonStyle { None, Button, Ellipsis };

// One grid column bound to a field of the grid's dataset.
struct GridColumn {
    QString fieldName;
    QString title;        // empty: the field's display label; "|" splits the title into lines
    int width = 0;        // pixels; 0: from the field's display width
    bool visible = true;
    bool readOnly = false;
    EditButtonStyle editButton = EditButtonStyle::None; // shown in the current cell; click -> signal
    FooterKind footer = FooterKind::None;
    QString footerText;   // Text: the text; Sum/Count: ignored
    QString footerField;  // Sum: the field summed (empty: fieldName)
    QString footerFormat; // Sum: number picture (empty: the field's display format, else "0.00")
    Qt::Alignment alignment = {}; // cell alignment; 0: the field's alignment
};

// Per-cell look, set by a draw hook before the default drawing.
struct CellStyle {
    QColor background;  // invalid: default
    QColor foreground;
    QFont font;
    bool fontSet = false;
};
struct CellContext {
    int row = -1;           // view row of the dataset
    int column = -1;        // grid column
    dataset::Field *field = nullptr;
    bool current = false;   // the dataset's current row
    bool selected = false;
};

// Table model over a client dataset: one row per view row, one column per GridColumn (the grid
// hides invisible ones).
// DisplayRole: the field's display text; EditRole: its edit text; setData edits the row
// (moving the dataset's cursor there first, then edit + setEditText; the pending edit is posted
// when the cursor moves to another row). Fetches further packets through canFetchMore/fetchMore.
class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataGridModel(QObject *parent = nullptr);
    ~DataGridModel() override;

    void setDataSet(dataset::ClientDataSet *dataSet);
    dataset::ClientDataSet *dataSet() const { return m_dataSet; }
    void setColumns(const QList<GridColumn> &columns); // empty: one column per visible field
    bool isAutoColumns() const { return m_autoColumns; }
    const QList<GridColumn> &columns() const { return m_columns; }
    GridColumn &column(int index) { return m_columns[index]; } // call refreshColumns() after changes
    void refreshColumns();
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    dataset::Field *fieldOf(int column) const;   // nullptr when the field is missing
    bool isColumnEditable(int column) const;     // grid, column and field allow it
    QString footerText(int column) const;
    // The column's title lines (split at "|").
    QStringList titleLines(int column) const;
    // Sort marker of a column: 0 none, 1 ascending, -1 descending.
    int sortMarker(int column) const;

    std::function<void(const CellContext &, CellStyle &)> cellStyleHook;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

Q_SIGNALS:
    void footerChanged();
    void sortChanged();
    void editFailed(const QString &message); // a refused value (DataSetError); the grid shows it

private:
    void connectDataSet();
    void rebuild();
    void buildAutoColumns();
    QPointer<dataset::ClientDataSet> m_dataSet;
    bool m_autoColumns = true;
    QList<GridColumn> m_columns;
    QList<QMetaObject::Connection> m_connections;
    int m_rows = 0;
    bool m_pending = false; // a begin of an insert/remove is open
    bool m_readOnly = false;
};

// The data-aware grid: QTableView over DataGridModel with multi-line centred titles, sort on
// title click with a marker, one footer row (sums, counts, texts), edit buttons, row select,
// Enter moving to the next editable column (then the next row, appending one at the end when
// allowed), and cell draw hooks.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setDataSet(dataset::ClientDataSet *dataSet);
    dataset::ClientDataSet *dataSet() const;
    DataGridModel *gridModel() const { return m_model; }

    // Columns
    void setColumns(const QList<GridColumn> &columns);
    int addColumn(const GridColumn &column);           // returns its index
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
    void setReadOnly(bool readOnly);      // no in-grid editing
    bool isReadOnly() const;
    void setRowSelect(bool rowSelect);    // whole rows selected, no cell editing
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
