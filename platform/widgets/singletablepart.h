#pragma once

#include "platform/dataset/datasetscope.h"

#include <QString>
#include <QStringList>

namespace zq::dataset
{
class ClientDataSet;
}

namespace zq::widgets
{

// What a concrete single-table window is: one row of a window table.
struct SingleTableSettings {
    QString caption;            // window caption
    QString objectName;         // permission object and key of the saved layout
    QStringList requiredFields; // fields that must hold a value before a save
    QStringList requiredLabels; // the captions the message names, same order as requiredFields
};

// The half of a single-table window that has no display: its settings and its operations.
// Each operation runs its hooks in a fixed order, and a concrete window overrides hooks only:
//
//   open()   beforeOpen -> the dataset opens -> afterOpen
//   append() the dataset appends -> initRecord
//   save()   the pending edit is posted -> each row: required fields, then checkRecord ->
//            beforeSave -> the changes are sent -> afterSave
//   cancel() the changes are dropped
//
// The part borrows the dataset through a DataSetScope, so whatever handlers its hooks install
// are gone when the part (and its window) is.
class SingleTablePart
{
public:
    SingleTablePart(zq::dataset::ClientDataSet &dataSet, SingleTableSettings settings);
    virtual ~SingleTablePart();
    SingleTablePart(const SingleTablePart &) = delete;
    SingleTablePart &operator=(const SingleTablePart &) = delete;

    const SingleTableSettings &settings() const { return m_settings; }
    zq::dataset::ClientDataSet &dataSet() { return m_dataSet; }
    const zq::dataset::ClientDataSet &dataSet() const { return m_dataSet; }

    void open();
    void append();
    // Refuses (DataSetError, a message for the user) when a required field is empty or a
    // check fails; nothing is sent then and the rows stay as they are.
    void save();
    void cancel();
    bool hasChanges() const;

protected:
    virtual void beforeOpen() {}
    virtual void afterOpen() {}
    virtual void initRecord(zq::dataset::ClientDataSet &) {}
    // Checks the current row beyond the required fields; throw DataSetError to refuse.
    virtual void checkRecord(zq::dataset::ClientDataSet &) {}
    virtual void beforeSave() {}
    virtual void afterSave() {}
    // Sends the changes; a dataset with a provider applies its updates, a local one merges.
    virtual void sendChanges();

private:
    void checkRequired();

    zq::dataset::ClientDataSet &m_dataSet;
    SingleTableSettings m_settings;
    zq::dataset::DataSetScope m_scope;
};

} // namespace zq::widgets
