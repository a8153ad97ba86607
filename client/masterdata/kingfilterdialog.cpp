/*
 * Drives the universal filter without a display of its own. Binding a dataset records its record
 * filter and filtered state, then installs the store's filterRecord. The TKingFilter window calls
 * back here for field entries, value lists, checked conditions and list texts. Confirming stores
 * the list in FilterConditionStore and re-applies it. filterGrid is the usual path: it builds a
 * temporary object, binds the grid and its dataset, and runs the window modally. A dataset that
 * another handler was already filtering keeps filtering switched on, even with no conditions.
 */
#include "client/masterdata/kingfilterdialog.h"

#include "client/masterdata/filterconditionstore.h"
#include "client/masterdata/filterevaluator.h"
#include "client/masterdata/frmfindpublic.h"
#include "client/masterdata/kingfilter.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/datagrid.h"

#include <QElapsedTimer>
#include <QSet>

namespace zq::masterdata
{

TKingFilterDialog::TKingFilterDialog(QObject *parent) : QObject(parent) {}

// Changes nothing on the dataset: the installed record filter needs nothing of this object.
TKingFilterDialog::~TKingFilterDialog() = default;

void TKingFilterDialog::filterGrid(widgets::DataGrid &grid, QWidget *parent)
{
    dataset::ClientDataSet *ds = grid.dataSet();
    if (!ds || !ds->isActive())
        return;
    // A stack object: the record filter it installs reads only the store, so confirmed conditions
    // stay in force after it is destroyed on return.
    TKingFilterDialog filter;
    filter.setDataSet(ds);
    filter.setGrid(&grid);
    filter.execute(parent);
}

void TKingFilterDialog::setDataSet(dataset::ClientDataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    // The dataset bound before gets back the record filter and filtered state it had when it was
    // bound.
    if (m_dataSet) {
        m_dataSet->setFilter(m_previousFilter);
        m_dataSet->setFiltered(m_previousFiltered);
    }
    m_dataSet = dataSet;
    m_previousFilter = {};
    m_previousFiltered = false;
    m_filteredByOther = false;
    if (!dataSet)
        return;
    m_previousFilter = dataSet->events().onFilterRecord;
    m_previousFiltered = dataSet->isFiltered();
    // Filtered before, but not through the store, means another handler was in force. Example: a
    // dataset filtered by its own handler gives true, while one already carrying filterRecord
    // gives false.
    m_filteredByOther = m_previousFiltered && !FilterConditionStore::isInstalledOn(*dataSet);
    // Installed only once per dataset, so a second window over the same dataset keeps the same
    // filter and shares the stored conditions.
    if (!FilterConditionStore::isInstalledOn(*dataSet))
        dataSet->setFilter(&FilterConditionStore::filterRecord);
}

bool TKingFilterDialog::execute(QWidget *parent)
{
    // Precondition: setDataSet must have bound a dataset before the window is shown.
    if (!m_dataSet)
        throw dataset::DataSetError(QStringLiteral("未设置数据集!"));
    TKingFilter window(*this, parent);
    return window.exec() == QDialog::Accepted;
}

void TKingFilterDialog::setConditions(const QList<FilterCondition> &conditions)
{
    m_conditions = conditions;
    if (!m_dataSet)
        return;
    // Off and on again: the dataset evaluates every row anew.
    m_dataSet->setFiltered(false);
    // Filtering comes back on only when there is something to filter: conditions, or the earlier
    // handler's filtering. With an empty list and no earlier filtering the dataset stays
    // unfiltered.
    if (!m_conditions.isEmpty() || m_filteredByOther) {
        m_dataSet->setFiltered(true);
        if (m_filteredByOther)
            m_previousFiltered = true;
    }
}

QList<TKingFilterDialog::FieldEntry> TKingFilterDialog::fieldEntries() const
{
    QList<FieldEntry> entries;
    if (!m_dataSet)
        return entries;
    QStringList offered;
    // Names are split on ';', empty parts are dropped and spaces trimmed. For example, " Code;
    // Name;" offers Code and Name, which are then compared case-insensitively.
    for (const QString &name : m_filterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        offered << name.trimmed();
    // Without a grid there are no columns, so no field yields an entry.
    const QList<widgets::GridColumn> columns = m_grid ? m_grid->columns() : QList<widgets::GridColumn>();
    for (const dataset::Field *field : m_dataSet->fields()) {
        // With no list, every visible field is offered; with a list, visibility is ignored and
        // only listed names pass.
        if (offered.isEmpty() ? !field->isVisible()
                              : !offered.contains(field->fieldName(), Qt::CaseInsensitive))
            continue;
        // Columns are matched by exact field name. A field shown in two columns gives two entries,
        // each captioned with its own column's title lines joined without a separator.
        for (int i = 0; i < columns.size(); ++i) {
            if (columns.at(i).fieldName != field->fieldName())
                continue;
            FieldEntry entry;
            entry.caption = m_grid->gridModel()->titleLines(i).join(QString());
            entry.fieldName = field->fieldName();
            entry.type = field->dataType();
            entries << entry;
        }
    }
    return entries;
}

QStringList TKingFilterDialog::scanValues(const FieldEntry &entry, int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    QStringList values;
    if (!m_dataSet || !m_dataSet->isActive())
        return values;
    // Boolean fields offer True and False first; they are seeded into the seen set so scanned
    // texts equal to them are not repeated.
    if (entry.type == FieldType::Boolean)
        values << QStringLiteral("True") << QStringLiteral("False");
    // Reading values by row moves no cursor, so nothing is repainted meanwhile.
    try {
        // Filtering is switched off so rows hidden by the current conditions still contribute
        // values.
        m_dataSet->setFiltered(false);
        const dataset::Field *field = m_dataSet->findField(entry.fieldName);
        if (!field)
            return values;
        QSet<QString> seen(values.cbegin(), values.cend());
        const int index = field->index();
        int packet = 0;
        // Only the time budget and the rows end the loop: with the default 500 ms, a large table
        // yields the values of whatever rows are read within that time.
        for (int row = 0; clock.elapsed() < budgetMs; ++row) {
            // Past the rows held the next packet is read, as moving the cursor down would.
            if (row >= m_dataSet->recordCount() && !TfrmFindPublic::readFurther(*m_dataSet, packet))
                break;
            // Checked again after reading further, so a row that still lies past the count ends
            // the scan.
            if (row >= m_dataSet->recordCount())
                break;
            // Empty texts are skipped and each text keeps the position of its first occurrence, so
            // values appear in row order.
            const QString text = FilterEvaluator::plainText(entry.type, m_dataSet->valueAt(row, index));
            if (!text.isEmpty() && !seen.contains(text)) {
                seen.insert(text);
                values << text;
            }
        }
    } catch (const std::exception &) {
        // The value list is a help only: a failing scan ends it.
    }
    return values;
}

FilterCondition TKingFilterDialog::makeCondition(FilterLink link, const FieldEntry &entry, FilterOperator op,
                                                 const QString &value) const
{
    // The check throws before any condition is built, so a value its field cannot compare with
    // never reaches the list.
    FilterEvaluator::checkValue(entry.type, value, entry.caption);
    FilterCondition condition;
    condition.link = link;
    condition.field = entry.fieldName;
    condition.op = op;
    condition.value = value;
    return condition;
}

QString TKingFilterDialog::captionOf(const QString &fieldName) const
{
    // The caption the user knows from the grid, else the field's label.
    if (m_grid) {
        const int column = m_grid->findColumn(fieldName);
        if (column >= 0)
            return m_grid->gridModel()->titleLines(column).join(QString());
    }
    if (!m_dataSet)
        return fieldName;
    const dataset::Field *field = m_dataSet->findField(fieldName);
    return field ? field->displayLabel() : fieldName;
}

// first leaves out the link word. A later condition reads: link label, caption, operator label,
// value, then " ;".
QString TKingFilterDialog::conditionText(const FilterCondition &condition, bool first) const
{
    QString text;
    if (!first)
        text = filterLinkLabel(condition.link) + QLatin1Char(' ');
    return text + captionOf(condition.field) + QLatin1Char(' ') + filterOperatorLabel(condition.op) +
           QLatin1Char(' ') + condition.value + QStringLiteral(" ;");
}

QList<FilterCondition> TKingFilterDialog::storedConditions() const
{
    // Keyed by dataset, so every window over the same dataset starts from the same list.
    return FilterConditionStore::instance().conditions(m_dataSet);
}

void TKingFilterDialog::confirm(const QList<FilterCondition> &list)
{
    if (!m_dataSet)
        return;
    FilterConditionStore::instance().setConditions(m_dataSet, list);
    // An empty list only clears the store entry; setConditions is not called, so the dataset's
    // filtered flag is left as it is.
    if (!list.isEmpty())
        setConditions(list);
}

} // namespace zq::masterdata
