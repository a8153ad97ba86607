/*
 * Keeps a process-wide map from each dataset to its filter conditions and a lazily built
 * evaluator. filterRecord is a plain function that looks up the record's dataset in this map, so
 * it can serve as a dataset's filter event. isInstalledOn tells whether that event is exactly this
 * function. An entry is dropped when its conditions are cleared or its dataset is destroyed.
 */
#include "client/masterdata/filterconditionstore.h"

#include "client/masterdata/filterevaluator.h"
#include "platform/dataset/clientdataset.h"

namespace zq::masterdata
{

FilterConditionStore &FilterConditionStore::instance()
{
    static FilterConditionStore store;
    return store;
}

QList<FilterCondition> FilterConditionStore::conditions(const dataset::ClientDataSet *dataSet) const
{
    const auto it = m_entries.constFind(dataSet);
    // The caller gets a copy, which is empty when the dataset has no entry.
    return it == m_entries.constEnd() ? QList<FilterCondition>() : it->conditions;
}

void FilterConditionStore::setConditions(const dataset::ClientDataSet *dataSet,
                                         const QList<FilterCondition> &conditions)
{
    if (!dataSet)
        return;
    // Setting an empty list removes the entry, so filterRecord then accepts every record.
    if (conditions.isEmpty()) {
        remove(dataSet);
        return;
    }
    // The destroyed connection is made only when the first entry is created, so repeated calls do
    // not stack connections.
    if (!m_entries.contains(dataSet)) {
        // No receiver object: the connection lives as long as the dataset does.
        QObject::connect(dataSet, &QObject::destroyed, [dataSet] { instance().remove(dataSet); });
    }
    Entry &entry = m_entries[dataSet];
    entry.conditions = conditions;
    // Resetting the evaluator makes the next filterRecord build a new one from the new conditions.
    entry.evaluator.reset();
}

void FilterConditionStore::remove(const dataset::ClientDataSet *dataSet)
{
    m_entries.remove(dataSet);
}

bool FilterConditionStore::filterRecord(const dataset::Record &record)
{
    FilterConditionStore &store = instance();
    const dataset::ClientDataSet *dataSet = record.dataSet();
    const auto it = store.m_entries.find(dataSet);
    if (it == store.m_entries.end() || it->conditions.isEmpty())
        return true;
    // The evaluator is rebuilt when there is none or when it is no longer current for the dataset.
    if (!it->evaluator || !it->evaluator->isCurrentFor(*dataSet))
        it->evaluator = std::make_shared<FilterEvaluator>(*dataSet, it->conditions);
    return it->evaluator->accepts(record);
}

bool FilterConditionStore::isInstalledOn(const dataset::ClientDataSet &dataSet)
{
    using Function = bool (*)(const dataset::Record &);
    // target yields a pointer only when the stored callable is exactly a plain function of this
    // type. A lambda or any other callable gives null, so the result is false.
    const Function *target = dataSet.events().onFilterRecord.target<Function>();
    return target && *target == &FilterConditionStore::filterRecord;
}

} // namespace zq::masterdata
