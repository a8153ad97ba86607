#pragma once

#include "platform/widgets/dbcontrol.h"

#include <QDateEdit>

namespace zq::widgets
{

// Date field with a calendar pop-up ("yyyy-MM-dd"); a null date shows blank.
class DbDateEdit : public QDateEdit, public DbControl
{
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget *parent = nullptr);
    void refreshFromField() override;

private:
    bool m_loading = false;
};

} // namespace zq::widgets
