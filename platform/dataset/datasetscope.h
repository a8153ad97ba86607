#pragma once

#include "platform/dataset/datasetevents.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>

namespace zq::dataset
{

class ClientDataSet;
class Field;

// A window's loan of a shared dataset. On entry it saves every handler of the dataset and of
// each of its fields (change, validate, get-text, set-text); on exit (destruction or release())
// it puts them back, and clears the field handlers of fields that appeared during the loan, so
// that nothing the window installed can run once the window is gone. The dataset's own field
// set-up (ClientDataSet::fieldSetup) then runs again to give those fields their shared rules.
//
// Own the scope by value in the window (or in a part the window owns), created before the
// window installs its handlers; it must not outlive the dataset's owner by design, but a
// dataset deleted first is noticed and left alone.
class DataSetScope
{
public:
    explicit DataSetScope(ClientDataSet &dataSet);
    ~DataSetScope();
    DataSetScope(const DataSetScope &) = delete;
    DataSetScope &operator=(const DataSetScope &) = delete;

    ClientDataSet *dataSet() { return m_dataSet.data(); }
    const ClientDataSet *dataSet() const { return m_dataSet.data(); }
    // Gives the dataset back now (idempotent).
    void release();

private:
    struct FieldHandlers {
        std::function<void(Field &, const QVariant &)> onValidate;
        std::function<void(Field &)> onChange;
        std::function<QString(const Field &, bool)> onGetText;
        std::function<void(Field &, const QString &)> onSetText;
    };

    QPointer<ClientDataSet> m_dataSet;
    DataSetEvents m_events;
    QHash<QString, FieldHandlers> m_fields; // key: lower-case field name
    bool m_released = false;
};

} // namespace zq::dataset
