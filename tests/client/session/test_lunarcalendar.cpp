/*
 * Checks the lunar calendar functions against known dates, month and day names, solar terms and
 * festivals, then the calendar dialog's day description built from them. Each failure message
 * carries the Gregorian date in ISO form, so the failing row of a table can be found.
 */
#include "client/session/calendar/lunarcalendar.h"

#include <gtest/gtest.h>

using namespace zq::session;

TEST(LunarCalendar, KnownLunarDates)
{
    struct Case {
        QDate date;
        int year, month, day;
        bool leap;
    };
    // Days just before a lunar new year belong to the previous lunar year: 2024-02-09 is day 30 of
    // month 12 of 2023. A leap month keeps the number of the month it follows, with leap set, so
    // 2023-03-22 is month 2, leap.
    const Case cases[] = {
        {QDate(2024, 2, 10), 2024, 1, 1, false},  // 甲辰 new year
        {QDate(2024, 2, 9), 2023, 12, 30, false}, // its eve
        {QDate(2006, 1, 29), 2006, 1, 1, false},  {QDate(2026, 2, 17), 2026, 1, 1, false},
        {QDate(2024, 9, 17), 2024, 8, 15, false},                                         // mid-autumn
        {QDate(2023, 3, 22), 2023, 2, 1, true},                                           // 闰二月
        {QDate(2023, 4, 20), 2023, 3, 1, false},  {QDate(2020, 5, 23), 2020, 4, 1, true}, // 闰四月
        {QDate(2025, 7, 25), 2025, 6, 1, true},                                           // 闰六月
        {QDate(2033, 12, 22), 2033, 11, 1, true}, // 闰十一月, the hard case
        {QDate(2000, 1, 1), 1999, 11, 25, false}, {QDate(1949, 10, 1), 1949, 8, 10, false},
    };
    for (const auto &c : cases) {
        const auto l = LunarCalendar::lunarDate(c.date);
        EXPECT_EQ(l.year, c.year) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(l.month, c.month) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(l.day, c.day) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(l.leap, c.leap) << c.date.toString(Qt::ISODate).toStdString();
    }
}

TEST(LunarCalendar, NamesTermsAndFestivals)
{
    EXPECT_EQ(LunarCalendar::yearGanZhi(2024), "甲辰");
    EXPECT_EQ(LunarCalendar::zodiac(2024), "龙");
    EXPECT_EQ(LunarCalendar::yearGanZhi(1984), "甲子");
    EXPECT_EQ(LunarCalendar::dayName(1), "初一");
    EXPECT_EQ(LunarCalendar::dayName(10), "初十");
    EXPECT_EQ(LunarCalendar::dayName(15), "十五");
    EXPECT_EQ(LunarCalendar::dayName(21), "廿一");
    EXPECT_EQ(LunarCalendar::dayName(30), "三十");
    // monthName takes a whole lunar date, and the leap flag adds the leap prefix to the month's
    // name.
    EXPECT_EQ(LunarCalendar::monthName({2023, 2, 1, true, 29}), "闰二月");
    EXPECT_EQ(LunarCalendar::monthName({2023, 11, 1, false, 30}), "冬月");

    struct Term {
        QDate date;
        const char *name;
    };
    // A term is reported only on its own day: 2024-04-04 gives its name, and the next day gives an
    // empty string.
    const Term terms[] = {{QDate(2024, 2, 4), "立春"},  {QDate(2024, 4, 4), "清明"},
                          {QDate(2024, 6, 21), "夏至"}, {QDate(2024, 12, 21), "冬至"},
                          {QDate(2025, 3, 20), "春分"}, {QDate(2024, 4, 5), ""}};
    for (const auto &t : terms)
        EXPECT_EQ(LunarCalendar::solarTerm(t.date), QString::fromUtf8(t.name))
            << t.date.toString(Qt::ISODate).toStdString();

    EXPECT_EQ(LunarCalendar::festival(QDate(2024, 2, 10)), "春节");
    EXPECT_EQ(LunarCalendar::festival(QDate(2024, 2, 9)), "除夕");
    EXPECT_EQ(LunarCalendar::festival(QDate(2024, 6, 10)), "端午节");
    EXPECT_EQ(LunarCalendar::festival(QDate(2024, 10, 1)), "国庆节");
    EXPECT_EQ(LunarCalendar::festival(QDate(2024, 10, 2)), "");
    // cellText shows the month name on the first day of a lunar month and the day name on every
    // other day.
    EXPECT_EQ(LunarCalendar::cellText(QDate(2024, 3, 10)), "二月"); // first day of a month
    EXPECT_EQ(LunarCalendar::cellText(QDate(2024, 3, 11)), "初二");
}

#include "client/session/calendar/calendarexfrm.h"

#include <QFontDatabase>
#include <QLabel>

TEST(CalendarTool, DescribesTheChosenDay)
{
    // describe joins the Gregorian date and weekday, the lunar year's name with its zodiac animal,
    // the lunar month and day, and any term or festival. Four spaces come before the lunar part
    // and two before the last part.
    EXPECT_EQ(TCalendarExFrm::describe(QDate(2024, 2, 10)),
              "2024年2月10日 星期六    农历甲辰年（龙）正月初一  春节");
    EXPECT_EQ(TCalendarExFrm::describe(QDate(2024, 4, 4)),
              "2024年4月4日 星期四    农历甲辰年（龙）二月廿六  清明");
    TCalendarExFrm dlg;
    dlg.monthView()->setSelectedDate(QDate(2024, 9, 17));
    EXPECT_TRUE(dlg.detailLabel()->text().contains("八月十五  中秋节"));
    dlg.show();
    // The rendered dialog is saved as an image for inspection; nothing is asserted on it.
    dlg.grab().save("/tmp/zq-calendar.png");
}
