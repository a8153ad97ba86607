#pragma once

#include "platform/widgets/dbcontrol.h"

#include <QCheckBox>

namespace zq::widgets
{

// Boolean field (or a field with given checked/unchecked values, e.g. 1/0).
class DbCheckBox : public QCheckBox, public DbControl
{
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget *parent = nullptr);
    explicit DbCheckBox(const QString &text, QWidget *parent = nullptr);
    void refreshFromField() override;
    void setValues(const QVariant &checkedValue, const QVariant &uncheckedValue);

private:
    QVariant m_checkedValue = true;
    QVariant m_uncheckedValue = false;
    bool m_loading = false;
};

} // namespace zq::widgets
