#pragma once

#include "client/masterdata/filtercondition.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/datagrid.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace zq::masterdata
{

// The universal filter ("万能过滤"): the part without display behind the filter window
// TKingFilter, and the entry point the list windows call.
//
// Binding a dataset installs FilterConditionStore::filterRecord as its record filter; the
// filter stays in force after this object is gone, since it reads only the store. Each window
// that shows the same dataset therefore shares the conditions.
class TKingFilterDialog : public QObject
{
    Q_OBJECT
public:
    // One entry of the field box: a grid column's caption and the field it shows.
    struct FieldEntry {
        QString caption;
        QString fieldName;
        FieldType type = FieldType::Text;
    };

    explicit TKingFilterDialog(QObject *parent = nullptr);
    ~TKingFilterDialog() override;

    // Opens the filter window over the grid's dataset; nothing when it is not open. The
    // conditions confirmed stay in force on the dataset.
    static void filterGrid(widgets::DataGrid &grid, QWidget *parent);

    // Settings.
    void setDataSet(dataset::ClientDataSet *dataSet);
    dataset::ClientDataSet *dataSet() const { return m_dataSet; }
    void setGrid(widgets::DataGrid *grid) { m_grid = grid; }
    widgets::DataGrid *grid() const { return m_grid; }
    // Names (";"-separated) of the fields that may be filtered; empty: every visible field.
    void setFilterFields(const QString &names) { m_filterFields = names; }
    QString filterFields() const { return m_filterFields; }
    void setTitle(const QString &title) { m_title = title; }
    QString title() const { return m_title; }

    // Shows the filter window; true when the user confirmed. Refuses with "未设置数据集!"
    // (DataSetError) when no dataset is set.
    bool execute(QWidget *parent = nullptr);

    // The conditions in force through this object; setting them re-applies the filter.
    QList<FilterCondition> conditions() const { return m_conditions; }
    void setConditions(const QList<FilterCondition> &conditions);

    // ---- the window's operations ----
    // The field box: for each field to offer, in the dataset's order, one entry per grid column
    // showing it (a field without a column is not offered).
    QList<FieldEntry> fieldEntries() const;
    // The values offered for a field: switches the dataset's filtering off and collects the
    // distinct non-empty texts from the first row on (reading further packets of the query as
    // it passes the rows held), for at most budgetMs milliseconds.
    QStringList scanValues(const FieldEntry &entry, int budgetMs = 500);
    // A condition from the editors; refuses (DataSetError) a value its field cannot compare with.
    FilterCondition makeCondition(FilterLink link, const FieldEntry &entry, FilterOperator op,
                                  const QString &value) const;
    // A condition as the condition list shows it.
    QString conditionText(const FilterCondition &condition, bool first) const;
    // The conditions stored for the dataset (what the window starts with).
    QList<FilterCondition> storedConditions() const;
    // The user confirmed the list: store it (an empty list removes the entry) and apply it.
    void confirm(const QList<FilterCondition> &list);

private:
    QString captionOf(const QString &fieldName) const;

    QPointer<dataset::ClientDataSet> m_dataSet;
    QPointer<widgets::DataGrid> m_grid;
    QString m_filterFields;
    QString m_title = QStringLiteral("万能过滤");
    QList<FilterCondition> m_conditions;
    // What the bound dataset had before: put back when another dataset is bound.
    std::function<bool(const dataset::Record &)> m_previousFilter;
    bool m_previousFiltered = false;
    bool m_filteredByOther = false;
};

} // namespace zq::masterdata
