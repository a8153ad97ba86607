#pragma once

#include "client/session/calendar/lunarmonthview.h"

#include <QDialog>

class QLabel;

namespace zq::session
{

// The calendar tool ("万年历"): a Gregorian month view with the Chinese lunar date, the
// traditional festivals and the 24 solar terms.
class TCalendarExFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TCalendarExFrm(QWidget *parent = nullptr);
    LunarMonthView *monthView() const { return m_view; }
    QLabel *detailLabel() const { return m_detail; }
    // The description of a day shown under the month view.
    static QString describe(const QDate &date);

private:
    void showDetail(const QDate &date);

    LunarMonthView *m_view;
    QLabel *m_detail;
};

} // namespace zq::session
