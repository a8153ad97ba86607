/*
 * Matches stored column rows to grid columns by caption and applies the stored width and
 * visibility. applyTableColumns reads the TableColumns rows of one table name in ID order and
 * hands them to applyColumnLayout. applyColumnLayout compares each stored name with the
 * columnCaption of every grid column.
 */
#include "client/masterdata/tablecolumnlayout.h"

#include "client/masterdata/pooledquery.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/datagrid.h"

namespace zq::masterdata
{

QString columnCaption(const zq::widgets::DataGrid &grid, int column)
{
    const zq::widgets::GridColumn c = grid.columnAt(column);
    // The caption is the column title. Without a title it is the field's display label, or the raw
    // field name when the grid has no dataset or no such field.
    if (!c.title.isEmpty())
        return c.title;
    if (const zq::dataset::ClientDataSet *ds = grid.dataSet())
        if (const zq::dataset::Field *f = ds->findField(c.fieldName))
            return f->displayLabel();
    return c.fieldName;
}

int applyColumnLayout(zq::widgets::DataGrid &grid, const QList<StoredColumn> &layout)
{
    int changed = 0;
    for (int i = 0; i < grid.columnCount(); ++i) {
        const QString caption = columnCaption(grid, i);
        for (const StoredColumn &s : layout) {
            if (s.columnName != caption)
                continue;
            zq::widgets::GridColumn c = grid.columnAt(i);
            c.visible = s.shown;
            // A stored width of 0 or less keeps the current width, but the stored visibility is
            // still applied.
            if (s.width > 0)
                c.width = s.width;
            grid.updateColumn(i, c);
            ++changed;
            // Only the first stored row with a matching name counts for a column, so duplicate
            // names in the stored layout are ignored.
            break;
        }
    }
    return changed;
}

int applyTableColumns(zq::widgets::DataGrid &grid, const QString &tableName)
{
    QList<StoredColumn> layout;
    readPooledQuery(
        QStringLiteral("select ColumnName, Width, IsShow from TableColumns where TableName = ? order by ID"),
        {tableName}, [&layout](zq::dataset::ClientDataSet &q) {
            for (int row = 0; row < q.recordCount(); ++row)
                layout << StoredColumn{q.valueAt(row, 0).toString(), q.valueAt(row, 1).toInt(),
                                       q.valueAt(row, 2).toBool()};
        });
    return applyColumnLayout(grid, layout);
}

} // namespace zq::masterdata
