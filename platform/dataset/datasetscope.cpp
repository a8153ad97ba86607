/*
 * Saves a dataset's events and each field's four handlers, keyed by lower-case field name, at
 * construction, and writes them back in release, which the destructor also calls. Fields not
 * present at construction lose all four handlers, and when any exist the dataset's field set-up
 * runs again.
 */
#include "platform/dataset/datasetscope.h"

#include "platform/dataset/clientdataset.h"

namespace zq::dataset
{

DataSetScope::DataSetScope(ClientDataSet &dataSet) : m_dataSet(&dataSet), m_events(dataSet.saveEvents())
{
    for (const Field *f : dataSet.fields())
        m_fields.insert(f->fieldName().toLower(), {f->onValidate, f->onChange, f->onGetText, f->onSetText});
}

DataSetScope::~DataSetScope()
{
    release();
}

void DataSetScope::release()
{
    if (m_released)
        return;
    m_released = true;
    ClientDataSet *ds = m_dataSet.data();
    // The QPointer is null when the dataset was deleted during the loan; nothing is restored then.
    if (!ds)
        return;
    bool unknownFields = false;
    for (Field *f : ds->fields()) {
        const auto it = m_fields.constFind(f->fieldName().toLower());
        if (it == m_fields.constEnd()) {
            // Created by an open during the loan: whatever it holds may be the window's.
            f->onValidate = nullptr;
            f->onChange = nullptr;
            f->onGetText = nullptr;
            f->onSetText = nullptr;
            unknownFields = true;
            continue;
        }
        f->onValidate = it->onValidate;
        f->onChange = it->onChange;
        f->onGetText = it->onGetText;
        f->onSetText = it->onSetText;
    }
    ds->setEvents(m_events);
    if (unknownFields && ds->fieldSetup())
        ds->fieldSetup()(*ds);
}

} // namespace zq::dataset
