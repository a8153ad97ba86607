#pragma once

#include "platform/widgets/dbcontrol.h"

#include <QComboBox>

namespace zq::widgets
{

// Drop-down list of values for a field. Editable by default (free text allowed); with
// setStoredValues the chosen item's stored value is written instead of its text.
class DbComboBox : public QComboBox, public DbControl
{
    Q_OBJECT
public:
    explicit DbComboBox(QWidget *parent = nullptr);
    void refreshFromField() override;
    void setItems(const QStringList &items);
    void setStoredValues(const QVariantList &values); // parallel to the items
    bool commit();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    QVariantList m_values;
    bool m_loading = false;
};

} // namespace zq::widgets
