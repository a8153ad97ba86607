#pragma once

#include <QCalendarWidget>

namespace zq::session
{

// A month view that shows under each day its lunar day, solar term or festival. The month
// arrows carry the icon set's pictures and stand apart from the month and year labels.
class LunarMonthView : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit LunarMonthView(QWidget *parent = nullptr);

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;

private:
    void tidyNavigationBar();
};

} // namespace zq::session
