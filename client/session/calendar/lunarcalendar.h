#pragma once

#include <QDate>
#include <QString>

namespace zq::session
{

// The Chinese lunisolar calendar, computed astronomically (new moons and solar terms in
// Beijing time), for the calendar tool: lunar date, solar terms and traditional festivals.
// Accurate to the day for 1900-2100 except where a new moon falls within minutes of midnight.
class LunarCalendar
{
public:
    struct LunarDate {
        int year = 0;      // the Gregorian year in which this lunar year began
        int month = 0;     // 1..12
        int day = 0;       // 1..30
        bool leap = false; // a leap month (闰)
        int monthDays = 0; // 29 or 30
    };

    static LunarDate lunarDate(const QDate &date);
    // "甲辰", "龙" for a lunar year.
    static QString yearGanZhi(int lunarYear);
    static QString zodiac(int lunarYear);
    static QString monthName(const LunarDate &d); // "闰二月", "正月", "冬月", "腊月"
    static QString dayName(int day);              // "初一", "十五", "廿三", "三十"
    // The solar term that begins on the day (Beijing time), empty when none.
    static QString solarTerm(const QDate &date);
    // Traditional and public festivals of the day (lunar first), empty when none.
    static QString festival(const QDate &date);
    // What a calendar cell shows under the day number: festival, else solar term, else the
    // lunar day (the month name on the first day of a month).
    static QString cellText(const QDate &date);
};

} // namespace zq::session
