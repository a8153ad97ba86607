#pragma once

#include "platform/widgets/fieldlink.h"

namespace zq::widgets
{

// Common interface of the data-aware controls (a mix-in next to the Qt widget base).
class DbControl
{
public:
    virtual ~DbControl() = default;
    void setDataSet(dataset::ClientDataSet *dataSet) { m_link->setDataSet(dataSet); }
    dataset::ClientDataSet *dataSet() { return m_link->dataSet(); }
    const dataset::ClientDataSet *dataSet() const { return m_link->dataSet(); }
    void setDataField(const QString &name) { m_link->setFieldName(name); }
    QString dataField() const { return m_link->fieldName(); }
    void bind(dataset::ClientDataSet *dataSet, const QString &fieldName)
    {
        m_link->setFieldName(fieldName);
        m_link->setDataSet(dataSet);
    }
    dataset::Field *field() { return m_link->field(); }
    const dataset::Field *field() const { return m_link->field(); }
    FieldLink *link() { return m_link; }
    const FieldLink *link() const { return m_link; }
    // Read-only: shown normally, not editable. Locked: greyed and not editable (locked panels).
    void setBindingReadOnly(bool readOnly) { m_link->setReadOnly(readOnly); }
    void setLocked(bool locked)
    {
        m_locked = locked;
        refreshFromField();
    }
    bool isLocked() const { return m_locked; }
    bool canEdit() const { return !m_locked && m_link->canModify(); }
    // Shows the field's current value again.
    virtual void refreshFromField() = 0;

protected:
    explicit DbControl(QWidget *control);
    // Writes typed text pending in the control (if any) into the field and shows the field again.
    bool commitText(const QString &text);
    FieldLink *m_link;
    bool m_locked = false;
    bool m_dirty = false; // the control holds text the field does not have yet
};

} // namespace zq::widgets
