/*
 * Configures a QCalendarWidget for the Chinese locale with Monday first and red weekend headers.
 * It restyles the navigation bar by finding the child widgets under the object names Qt gives
 * them. It also replaces cell painting, so each day shows its number in the top half of the cell
 * and LunarCalendar::cellText in the bottom half. Colors mark the selection, today, weekends,
 * festivals, solar terms and days from adjacent months.
 */
#include "client/session/calendar/lunarmonthview.h"

#include "client/session/calendar/lunarcalendar.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/visualsystem.h"

#include <QLayout>
#include <QLocale>
#include <QPainter>
#include <QTextCharFormat>
#include <QToolButton>
#include <utility>

namespace zq::session
{

namespace look = zq::widgets::look;

LunarMonthView::LunarMonthView(QWidget *parent) : QCalendarWidget(parent)
{
    setObjectName(QStringLiteral("LunarMonthView"));
    setLocale(QLocale(QLocale::Chinese, QLocale::China));
    setFirstDayOfWeek(Qt::Monday);
    setGridVisible(true);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setMinimumSize(560, 400);
    // This format colors only the weekday header names; paintCell colors the weekend cells itself,
    // because it draws the cells without the base painter.
    QTextCharFormat weekend;
    weekend.setForeground(QColor(200, 40, 40));
    setWeekdayTextFormat(Qt::Saturday, weekend);
    setWeekdayTextFormat(Qt::Sunday, weekend);
    // Runs after the base constructor has built the navigation bar; a missing bar or missing child
    // is simply skipped.
    tidyNavigationBar();
}

void LunarMonthView::tidyNavigationBar()
{
    // The navigation bar is the calendar's own; it is found by the names Qt gives its parts.
    auto *bar = findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"));
    if (!bar)
        return;
    if (bar->layout()) {
        bar->layout()->setContentsMargins(look::kGroupMargin, 4, look::kGroupMargin, 4);
        bar->layout()->setSpacing(look::kSpacing);
    }
    // Only the arrows found under these names are changed; any name not found leaves that part as
    // Qt draws it.
    const std::pair<const char *, zq::widgets::StandardAction> arrows[] = {
        {"qt_calendar_prevmonth", zq::widgets::StandardAction::Previous},
        {"qt_calendar_nextmonth", zq::widgets::StandardAction::Next},
    };
    for (const auto &[name, action] : arrows) {
        if (auto *arrow = bar->findChild<QToolButton *>(QString::fromLatin1(name))) {
            arrow->setIcon(zq::widgets::icon(action));
            arrow->setIconSize(QSize(look::kSmallIconSize, look::kSmallIconSize));
            arrow->setFixedSize(look::kButtonHeight, look::kButtonHeight);
        }
    }
    // The minimum width keeps the month and year labels from crowding the arrows.
    for (const char *name : {"qt_calendar_monthbutton", "qt_calendar_yearbutton"})
        if (auto *label = bar->findChild<QToolButton *>(QString::fromLatin1(name)))
            label->setMinimumWidth(64);
}

void LunarMonthView::paintCell(QPainter *painter, const QRect &rect, QDate date) const
{
    // save and restore keep this cell's pen and font changes from carrying over to the next cell.
    painter->save();
    // The grid also shows days from the adjacent months; those are drawn faded at alpha 90.
    const bool inMonth = date.month() == monthShown();
    const bool selected = date == selectedDate();
    const bool today = date == QDate::currentDate();
    painter->fillRect(rect, selected ? QColor(219, 231, 251) : Qt::white);
    if (today) {
        painter->setPen(QPen(QColor(247, 137, 36), 2));
        // The inset keeps the 2-pixel pen inside the cell, so neighbouring cells do not paint over
        // it.
        painter->drawRect(rect.adjusted(1, 1, -2, -2));
    }
    const bool weekend = date.dayOfWeek() >= 6;
    const QString festival = LunarCalendar::festival(date);
    const QString term = LunarCalendar::solarTerm(date);
    QColor dayColor = weekend ? QColor(200, 40, 40) : QColor(29, 53, 87);
    // The lower line's color follows what cellText shows first: red for a festival, green for a
    // solar term, gray otherwise.
    QColor subColor = !festival.isEmpty() ? QColor(200, 40, 40)
                      : !term.isEmpty()   ? QColor(16, 128, 90)
                                          : QColor(110, 120, 135);
    if (!inMonth) {
        dayColor.setAlpha(90);
        subColor.setAlpha(90);
    }
    QFont f = painter->font();
    // The day number is a third of the cell height, at least 12 px, and the lower line a fifth, at
    // least 10 px; a 60-pixel cell gives 20 px and 12 px.
    f.setPixelSize(qMax(12, rect.height() / 3));
    f.setBold(true);
    painter->setFont(f);
    painter->setPen(dayColor);
    // The number is bottom-aligned in the upper half and the lower text top-aligned in the lower
    // half, so the two meet near the middle of the cell.
    const QRect top(rect.left(), rect.top() + 2, rect.width(), rect.height() / 2);
    painter->drawText(top, Qt::AlignHCenter | Qt::AlignBottom, QString::number(date.day()));
    f.setPixelSize(qMax(10, rect.height() / 5));
    f.setBold(false);
    painter->setFont(f);
    painter->setPen(subColor);
    const QRect bottom(rect.left(), rect.top() + rect.height() / 2 + 2, rect.width(), rect.height() / 2 - 4);
    painter->drawText(bottom, Qt::AlignHCenter | Qt::AlignTop, LunarCalendar::cellText(date));
    painter->restore();
}

} // namespace zq::session
