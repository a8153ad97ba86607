#pragma once

#include "client/masterdata/filtercondition.h"

#include <QHash>
#include <QList>
#include <memory>

namespace zq::dataset
{
class ClientDataSet;
class Record;
} // namespace zq::dataset

namespace zq::masterdata
{

class FilterEvaluator;

// The filter conditions of every dataset, for the program's life (nothing is written to disk).
// Keyed by the dataset object, so every window that shows the same shared dataset sees the same
// conditions; an entry goes when its dataset is destroyed.
//
// filterRecord is the record filter the filter dialog installs on a dataset: it needs nothing
// but this store and the record, so it keeps working after the dialog is gone.
class FilterConditionStore
{
public:
    static FilterConditionStore &instance();

    QList<FilterCondition> conditions(const dataset::ClientDataSet *dataSet) const;
    bool contains(const dataset::ClientDataSet *dataSet) const { return m_entries.contains(dataSet); }
    // An empty list removes the dataset's entry.
    void setConditions(const dataset::ClientDataSet *dataSet, const QList<FilterCondition> &conditions);
    void remove(const dataset::ClientDataSet *dataSet);

    // Whether the record passes its dataset's stored conditions (no conditions: it passes).
    static bool filterRecord(const dataset::Record &record);
    // Whether a dataset's record filter is filterRecord.
    static bool isInstalledOn(const dataset::ClientDataSet &dataSet);

private:
    FilterConditionStore() = default;
    struct Entry {
        QList<FilterCondition> conditions;
        std::shared_ptr<FilterEvaluator> evaluator; // read on first use, again after a reopen
    };
    QHash<const dataset::ClientDataSet *, Entry> m_entries;
};

} // namespace zq::masterdata
