#pragma once

#include <QList>
#include <QString>

namespace zq::widgets
{
class DataGrid;
}

namespace zq::masterdata
{

// One stored column of a grid layout (a row of TableColumns).
struct StoredColumn {
    QString columnName; // the column's title caption
    int width = 0;
    bool shown = true;
};

// Sets width and visibility of every grid column whose title equals a stored column name;
// columns without a stored row keep their layout. Returns the number of columns changed.
int applyColumnLayout(zq::widgets::DataGrid &grid, const QList<StoredColumn> &layout);
// Reads the layout stored under a table name (through a pooled query; the name travels as a
// parameter) and applies it.
int applyTableColumns(zq::widgets::DataGrid &grid, const QString &tableName);
// The title caption a grid column is stored under (the title as shown, lines joined).
QString columnCaption(const zq::widgets::DataGrid &grid, int column);

} // namespace zq::masterdata
