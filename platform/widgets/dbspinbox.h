#pragma once

#include "platform/widgets/dbcontrol.h"

#include <QDoubleSpinBox>

namespace zq::widgets
{

// Numeric field; decimals from the field's format (0 for integers).
class DbSpinBox : public QDoubleSpinBox, public DbControl
{
    Q_OBJECT
public:
    explicit DbSpinBox(QWidget *parent = nullptr);
    void refreshFromField() override;

private:
    bool m_loading = false;
};

} // namespace zq::widgets
