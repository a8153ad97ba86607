#pragma once

#include "platform/dataset/clientdataset.h"
#include "platform/widgets/datagridmodel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QTabWidget;

namespace zq::widgets
{

class DataGrid;

// One read-only grid on a page of a dialog: the rows of its query for one key of the row the
// dialog shows (an employee's history of one kind, for instance).
struct DetailPageGrid {
    int page = 1;                   // index of the page in the dialog's page control
    QString provider;               // provider the rows are read through ("pRs_PX")
    QString commandText;            // the query, with one parameter: the key
    QString keyField;               // the field of the dialog's row whose value is the key ("BH")
    QString doubleClickHint;        // shown on a double-click: where the rows are kept
    QList<GridColumn> columns = {}; // the columns shown; empty: every field
};

// The grids of a dialog's detail pages. A page's rows are read when the user turns to it (and
// again on each turn, so they always belong to the row shown); a double-click tells where the
// rows are edited. The grids are named "GridDetail" + page index.
class DetailPageGrids : public QObject
{
    Q_OBJECT
public:
    DetailPageGrids(QTabWidget *pages, remote::RemoteConnection *connection, QList<DetailPageGrid> grids,
                    std::function<QVariant(const QString &keyField)> key);
    ~DetailPageGrids() override;

    int count() const { return int(m_grids.size()); }
    const DetailPageGrid &setting(int i) const { return m_settings.at(i); }
    dataset::ClientDataSet &dataSet(int i) { return *m_dataSets.at(size_t(i)); }
    DataGrid *grid(int i) const { return m_grids.at(size_t(i)); }
    // The grid on a page, -1 when the page has none.
    int indexOfPage(int page) const;
    // Reads the rows of grid i for the current key.
    void open(int i);
    void closeAll();

private:
    QTabWidget *m_pages;
    QList<DetailPageGrid> m_settings;
    std::vector<std::unique_ptr<dataset::ClientDataSet>> m_dataSets;
    std::vector<DataGrid *> m_grids;
    std::function<QVariant(const QString &)> m_key;
};

} // namespace zq::widgets
