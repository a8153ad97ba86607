#pragma once

#include "platform/dataset/clientdataset.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace zq::widgets
{

// The binding of one control to one field: observes the dataset (scroll, state, field and
// record changes) and asks the control to show the field again; writes the control's value
// into the field, putting the dataset into edit state first. A control whose dataset is
// closed, or whose field is missing, shows nothing and is not editable.
class FieldLink : public QObject
{
    Q_OBJECT
public:
    explicit FieldLink(QWidget *control);
    void setDataSet(dataset::ClientDataSet *dataSet);
    dataset::ClientDataSet *dataSet() { return m_dataSet; }
    const dataset::ClientDataSet *dataSet() const { return m_dataSet; }
    void setFieldName(const QString &name);
    QString fieldName() const { return m_fieldName; }
    dataset::Field *field();
    const dataset::Field *field() const;
    bool canModify() const; // link not read-only, field modifiable, dataset active
    void setReadOnly(bool readOnly)
    {
        m_readOnly = readOnly;
        Q_EMIT refreshNeeded();
    }
    bool isReadOnly() const { return m_readOnly; }
    // Puts the dataset into edit (browse -> edit). False when refused (Abort, read-only, error:
    // errors are shown through the message service).
    bool beginEdit();
    // Writes a value (or user text) into the field; false when refused (the control reloads).
    bool write(const QVariant &value);
    bool writeText(const QString &text);
    bool isWriting() const { return m_writing; }

Q_SIGNALS:
    void refreshNeeded();  // show the field's value again
    void flushRequested(); // the dataset is about to post: write pending text now

private:
    void connectDataSet();
    bool store(const std::function<void()> &assign);
    QWidget *m_control;
    QPointer<dataset::ClientDataSet> m_dataSet;
    QString m_fieldName;
    QList<QMetaObject::Connection> m_connections;
    bool m_readOnly = false;
    bool m_writing = false;
};

// Text of the field for a control: edit text while the control has focus, display text otherwise.
QString fieldText(const dataset::Field *f, bool editing);
// The link has an open dataset and its field.
bool linkActive(const FieldLink *link);

} // namespace zq::widgets
