#pragma once

#include "platform/dataset/clientdataset.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <exception>
#include <functional>

namespace zq::widgets
{

enum class FooterKind { None, Sum, Count, Text };
enum class EditButtonStyle { None, Button, Ellipsis };

// One grid column bound to a field of the grid's dataset.
struct GridColumn {
    QString fieldName;
    QString title; // empty: the field's display label; "|" splits the title into lines
    int width = 0; // pixels; 0: from the field's display width
    bool visible = true;
    bool readOnly = false;
    EditButtonStyle editButton = EditButtonStyle::None; // shown in the current cell; click -> signal
    FooterKind footer = FooterKind::None;
    QString footerText;           // Text: the text; Sum/Count: ignored
    QString footerField;          // Sum: the field summed (empty: fieldName)
    QString footerFormat;         // Sum: number picture (empty: the field's display format, else "0.00")
    Qt::Alignment alignment = {}; // cell alignment; 0: the field's alignment
};

// Per-cell look, set by a draw hook before the default drawing.
struct CellStyle {
    QColor background; // invalid: default
    QColor foreground;
    QFont font;
    bool fontSet = false;
};
struct CellContext {
    int row = -1;    // view row of the dataset
    int column = -1; // grid column
    dataset::Field *field = nullptr;
    bool current = false; // the dataset's current row
    bool selected = false;
};

// Table model over a client dataset: one row per view row, one column per GridColumn (the grid
// hides invisible ones).
// DisplayRole: the field's display text; EditRole: its edit text; setData edits the row
// (moving the dataset's cursor there first, then edit + setEditText; the pending edit is posted
// when the cursor moves to another row). Fetches further packets through canFetchMore/fetchMore.
class DataGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataGridModel(QObject *parent = nullptr);
    ~DataGridModel() override;

    void setDataSet(dataset::ClientDataSet *dataSet);
    dataset::ClientDataSet *dataSet() { return m_dataSet; }
    const dataset::ClientDataSet *dataSet() const { return m_dataSet; }
    void setColumns(const QList<GridColumn> &columns); // empty: one column per visible field
    bool isAutoColumns() const { return m_autoColumns; }
    const QList<GridColumn> &columns() const { return m_columns; }
    GridColumn &column(int index) { return m_columns[index]; } // call refreshColumns() after changes
    void refreshColumns();
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    dataset::Field *fieldOf(int column) const; // nullptr when the field is missing
    bool isColumnEditable(int column) const;   // grid, column and field allow it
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
    // A refused value or a failed fetch; the grid ends it through runAction (an abort quietly,
    // anything else with one error box).
    void editFailed(std::exception_ptr error);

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

} // namespace zq::widgets
