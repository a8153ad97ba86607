/*
 * Derives the Chinese lunar date astronomically. newMoon and solarLongitude give moments as Julian
 * days, while dayOf and midnight convert between those moments and Beijing civil day numbers,
 * which use the same numbering as QDate::toJulianDay. winterSolstice finds the day the sun reaches
 * 270 degrees. suiOf lists the month starts between two eleventh months and, when thirteen months
 * fit, marks the first month without a principal term as the leap month. lunarDate finds the span
 * holding a day and numbers its months; solarTerm checks whether a 15-degree boundary is crossed
 * during the day, and festival and cellText build on both.
 */
#include "client/session/calendar/lunarcalendar.h"

#include <QHash>
#include <cmath>
#include <vector>

namespace zq::session
{

namespace
{

constexpr double kPi = 3.14159265358979323846;
// Mean lunar month in days, used both to step the lunation index k and to estimate k from a day
// number.
constexpr double kSynodicMonth = 29.530588861;
// Beijing is UTC+8, expressed as a fraction of a day.
constexpr double kBeijing = 8.0 / 24.0;
// newMoon subtracts this to turn its ephemeris-time result into UT; solarLongitude adds it to go
// the other way.
constexpr double kDeltaT = 69.0 / 86400.0; // terrestrial minus universal time, close enough here

double rad(double deg)
{
    return deg * kPi / 180.0;
}

double normalize(double deg)
{
    // fmod keeps the sign of its argument, so a negative remainder is lifted into [0, 360); for
    // example, -30 becomes 330.
    deg = std::fmod(deg, 360.0);
    return deg < 0 ? deg + 360.0 : deg;
}

// Julian day (UT) of the k-th new moon after 2000-01-06 (Meeus, chapter 49).
double newMoon(int k)
{
    // T is k in Julian centuries: 36525 days divided by the synodic month is about 1236.85
    // lunations.
    const double T = k / 1236.85;
    const double jde = 2451550.09766 + kSynodicMonth * k + 0.00015437 * T * T - 0.000000150 * T * T * T +
                       0.00000000073 * T * T * T * T;
    const double E = 1 - 0.002516 * T - 0.0000074 * T * T;
    const double M = rad(2.5534 + 29.10535670 * k - 0.0000014 * T * T - 0.00000011 * T * T * T);
    const double Mp = rad(201.5643 + 385.81693528 * k + 0.0107582 * T * T + 0.00001238 * T * T * T -
                          0.000000058 * T * T * T * T);
    const double F = rad(160.7108 + 390.67050284 * k - 0.0016118 * T * T - 0.00000227 * T * T * T +
                         0.000000011 * T * T * T * T);
    const double Om = rad(124.7746 - 1.56375588 * k + 0.0020672 * T * T + 0.00000215 * T * T * T);
    // Periodic corrections in days for the new-moon phase; the terms carrying E scale with the
    // eccentricity factor tied to the sun's anomaly M.
    double c =
        -0.40720 * std::sin(Mp) + 0.17241 * E * std::sin(M) + 0.01608 * std::sin(2 * Mp) +
        0.01039 * std::sin(2 * F) + 0.00739 * E * std::sin(Mp - M) - 0.00514 * E * std::sin(Mp + M) +
        0.00208 * E * E * std::sin(2 * M) - 0.00111 * std::sin(Mp - 2 * F) - 0.00057 * std::sin(Mp + 2 * F) +
        0.00056 * E * std::sin(2 * Mp + M) - 0.00042 * std::sin(3 * Mp) + 0.00042 * E * std::sin(M + 2 * F) +
        0.00038 * E * std::sin(M - 2 * F) - 0.00024 * E * std::sin(2 * Mp - M) - 0.00017 * std::sin(Om) -
        0.00007 * std::sin(Mp + 2 * M) + 0.00004 * std::sin(2 * Mp - 2 * F) + 0.00004 * std::sin(3 * M) +
        0.00003 * std::sin(Mp + M - 2 * F) + 0.00003 * std::sin(2 * Mp + 2 * F) -
        0.00003 * std::sin(Mp + M + 2 * F) + 0.00003 * std::sin(Mp - M + 2 * F) -
        0.00002 * std::sin(Mp - M - 2 * F) - 0.00002 * std::sin(3 * Mp + M) + 0.00002 * std::sin(4 * Mp);
    // The largest planetary argument.
    const double A1 = rad(299.77 + 0.107408 * k - 0.009173 * T * T);
    c += 0.000325 * std::sin(A1);
    // The mean phase plus its corrections is in ephemeris time; subtracting kDeltaT yields a UT
    // Julian day.
    return jde + c - kDeltaT;
}

// Apparent longitude of the sun in degrees at a Julian day (Meeus, chapter 25, low precision).
double solarLongitude(double jd)
{
    // T counts Julian centuries of terrestrial time from JD 2451545.0, which is why kDeltaT is
    // added to the UT input.
    const double T = (jd + kDeltaT - 2451545.0) / 36525.0;
    const double L0 = 280.46646 + 36000.76983 * T + 0.0003032 * T * T;
    const double M = rad(357.52911 + 35999.05029 * T - 0.0001537 * T * T);
    const double C = (1.914602 - 0.004817 * T - 0.000014 * T * T) * std::sin(M) +
                     (0.019993 - 0.000101 * T) * std::sin(2 * M) + 0.000289 * std::sin(3 * M);
    const double omega = rad(125.04 - 1934.136 * T);
    // The -0.00569 and omega terms turn the true longitude into the apparent longitude (aberration
    // and nutation) before it is wrapped into [0, 360).
    return normalize(L0 + C - 0.00569 - 0.00478 * std::sin(omega));
}

// Julian day of the Beijing midnight that starts a civil day (day number = QDate::toJulianDay).
double midnight(qint64 dayNumber)
{
    // A Julian day begins at noon UT, so UT midnight is day - 0.5, and Beijing midnight is 8 hours
    // earlier still; day 2460000 gives about 2459999.1667.
    return double(dayNumber) - 0.5 - kBeijing;
}

// Beijing day number of a moment.
qint64 dayOf(double jd)
{
    // Inverse of midnight: any moment from one Beijing midnight up to the next floors to that day.
    // For example, JD 2459999.5 is 08:00 Beijing time and gives 2460000.
    return qint64(std::floor(jd + 0.5 + kBeijing));
}

// Beijing day of the winter solstice of a Gregorian year.
qint64 winterSolstice(int year)
{
    // Starts at the day number of December 21, near the solstice, then repeatedly steps by the
    // longitude gap to 270 degrees times the mean days per degree.
    double jd = double(QDate(year, 12, 21).toJulianDay());
    for (int i = 0; i < 50; ++i) {
        double diff = 270.0 - solarLongitude(jd);
        // Wrapping the gap into [-180, 180) keeps each step short across the 0/360 seam: a
        // longitude of 10 gives a gap of 260, which wraps to -100, so the step goes back instead
        // of a year forward.
        diff = std::fmod(diff + 540.0, 360.0) - 180.0;
        jd += diff * 365.2422 / 360.0;
        // Stops once the gap is under 1e-7 degrees, and after 50 steps at most.
        if (std::fabs(diff) < 1e-7)
            break;
    }
    return dayOf(jd);
}

// Beijing day of the last new moon on or before a day.
qint64 monthStartOnOrBefore(qint64 day, int *kOut)
{
    // Makes a first guess of k from the mean month length, counted from the epoch new moon near JD
    // 2451550.1. The two loops then correct the guess in either direction until new moon k falls
    // on or before day and new moon k+1 falls after it.
    int k = int(std::floor((double(day) - 2451550.1) / kSynodicMonth)) + 1;
    while (dayOf(newMoon(k)) > day)
        --k;
    while (dayOf(newMoon(k + 1)) <= day)
        ++k;
    *kOut = k;
    return dayOf(newMoon(k));
}

// Whether the month [start, next) holds a principal term (a multiple of 30 degrees).
bool hasPrincipalTerm(qint64 start, qint64 next)
{
    // Compares the sun's 30-degree sector at the Beijing midnights that start this month and the
    // next; a change of sector means a principal term falls within the month.
    const double a = solarLongitude(midnight(start));
    const double b = solarLongitude(midnight(next));
    const int sa = int(std::floor(a / 30.0));
    int sb = int(std::floor(b / 30.0));
    // Handles the wrap past 360: a = 355 and b = 25 give sa = 11 and sb = 0 + 12 = 12, so a term
    // was crossed.
    if (b < a)
        sb += 12;
    return sb != sa;
}

struct Sui {
    std::vector<qint64> starts; // month starts from month 11 up to the next month 11 (inclusive)
    int leapIndex = -1;         // index in starts of the leap month, -1 when none
};

// The months from the 11th month containing one winter solstice to the next.
Sui suiOf(int solsticeYear)
{
    Sui s;
    int k1 = 0, k2 = 0;
    // k1 is the lunation of the month holding this year's winter solstice and k2 that of next
    // year's, so starts receives k2 - k1 + 1 entries, both ends included.
    monthStartOnOrBefore(winterSolstice(solsticeYear), &k1);
    const qint64 m11b = monthStartOnOrBefore(winterSolstice(solsticeYear + 1), &k2);
    for (int k = k1; k <= k2; ++k)
        s.starts.push_back(dayOf(newMoon(k)));
    if (s.starts.back() != m11b)
        s.starts.back() = m11b;
    // Thirteen lunations between the two eleventh months mean a leap month: the first month
    // without a principal term becomes it. With twelve lunations, leapIndex stays -1.
    if (k2 - k1 == 13) {
        for (int i = 0; i + 1 < int(s.starts.size()); ++i)
            if (!hasPrincipalTerm(s.starts[size_t(i)], s.starts[size_t(i) + 1])) {
                s.leapIndex = i;
                break;
            }
    }
    return s;
}

const char *const kTerms[24] = {"春分", "清明", "谷雨", "立夏", "小满", "芒种", "夏至", "小暑",
                                "大暑", "立秋", "处暑", "白露", "秋分", "寒露", "霜降", "立冬",
                                "小雪", "大雪", "冬至", "小寒", "大寒", "立春", "雨水", "惊蛰"};

} // namespace

LunarCalendar::LunarDate LunarCalendar::lunarDate(const QDate &date)
{
    LunarDate out;
    if (!date.isValid())
        return out;
    const qint64 day = date.toJulianDay();
    // A date before the month holding its own year's solstice belongs to the span that began at
    // the previous year's solstice; a March date, for example, uses the span from the year before.
    int solsticeYear = date.year() - 1;
    int k = 0;
    if (day >= monthStartOnOrBefore(winterSolstice(date.year()), &k))
        solsticeYear = date.year();
    const Sui s = suiOf(solsticeYear);
    int index = 0;
    // Leaves index at the last month start on or before day.
    while (index + 1 < int(s.starts.size()) && s.starts[size_t(index) + 1] <= day)
        ++index;
    // Number the months: the first is 11; a leap month repeats the number before it.
    int number = 11;
    // Months count up from 11, wrapping 12 to 1, and the leap month keeps the number before it.
    // With leapIndex 3: index 1 gives 12, index 2 gives 1, index 3 gives leap 1, and index 4 gives
    // 2.
    for (int i = 1; i <= index; ++i) {
        if (i != s.leapIndex)
            number = number % 12 + 1;
    }
    out.month = number;
    out.leap = index == s.leapIndex;
    out.day = int(day - s.starts[size_t(index)]) + 1;
    // The last entry is the next month 11, so the following month start is not stored and is
    // instead estimated from the mean month length.
    const qint64 next =
        index + 1 < int(s.starts.size())
            ? s.starts[size_t(index) + 1]
            : dayOf(newMoon(int(std::floor((double(s.starts[size_t(index)]) - 2451550.1) / kSynodicMonth)) +
                            2));
    out.monthDays = int(next - s.starts[size_t(index)]);
    // A length outside 29 to 30 from that estimate is replaced by 29, or by 30 when the day has
    // already reached 30.
    if (out.monthDays < 29 || out.monthDays > 30)
        out.monthDays = out.day > 29 ? 30 : 29;
    // The lunar year begins with the first month; months 11 and 12 before it belong to the year before.
    out.year = (out.month >= 11 && date.month() <= 6) ? date.year() - 1 : date.year();
    return out;
}

QString LunarCalendar::yearGanZhi(int lunarYear)
{
    static const QString stems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
    static const QString branches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
    // The offset 4 makes year 4 (and 1984) 甲子, and the double modulo keeps negative years in
    // range. For 2024: 2020 % 10 = 0 gives 甲 and 2020 % 12 = 4 gives 辰.
    const int s = ((lunarYear - 4) % 10 + 10) % 10;
    const int b = ((lunarYear - 4) % 12 + 12) % 12;
    return stems.mid(s, 1) + branches.mid(b, 1);
}

QString LunarCalendar::zodiac(int lunarYear)
{
    static const QString animals = QStringLiteral("鼠牛虎兔龙蛇马羊猴鸡狗猪");
    // Uses the same branch index as yearGanZhi, so 2024 gives index 4, 龙.
    return animals.mid(((lunarYear - 4) % 12 + 12) % 12, 1);
}

QString LunarCalendar::monthName(const LunarDate &d)
{
    static const char *const names[] = {"正", "二", "三", "四", "五", "六",
                                        "七", "八", "九", "十", "冬", "腊"};
    // Month 0, which a default LunarDate from an invalid QDate carries, gives empty text, as does
    // any other out-of-range month.
    if (d.month < 1 || d.month > 12)
        return {};
    return (d.leap ? QStringLiteral("闰") : QString()) + QString::fromUtf8(names[d.month - 1]) +
           QStringLiteral("月");
}

QString LunarCalendar::dayName(int day)
{
    static const QString digits = QStringLiteral("一二三四五六七八九十");
    if (day < 1 || day > 30)
        return {};
    // 10, 20 and 30 have their own forms. Other days take a tens prefix and a digit: 23 gives
    // tens[2] 廿 plus digits[2] 三, that is 廿三.
    if (day == 10)
        return QStringLiteral("初十");
    if (day == 20)
        return QStringLiteral("二十");
    if (day == 30)
        return QStringLiteral("三十");
    static const char *const tens[] = {"初", "十", "廿"};
    return QString::fromUtf8(tens[(day - 1) / 10]) + digits.mid((day - 1) % 10, 1);
}

QString LunarCalendar::solarTerm(const QDate &date)
{
    if (!date.isValid())
        return {};
    const qint64 day = date.toJulianDay();
    // A term begins on this day when the sun crosses a 15-degree boundary between this Beijing
    // midnight and the next. kTerms[n] names the boundary at n * 15 degrees, starting from 春分 at
    // 0.
    const double a = solarLongitude(midnight(day));
    const double b = solarLongitude(midnight(day + 1));
    const int sa = int(std::floor(a / 15.0));
    int sb = int(std::floor(b / 15.0));
    // Handles the wrap: a = 359.5 and b = 0.5 give sa = 23 and sb = 0 + 24 = 24, and 24 % 24 = 0
    // selects 春分.
    if (b < a)
        sb += 24;
    if (sb == sa)
        return {};
    return QString::fromUtf8(kTerms[sb % 24]);
}

QString LunarCalendar::festival(const QDate &date)
{
    if (!date.isValid())
        return {};
    const LunarDate l = lunarDate(date);
    // Lunar festivals are matched only outside leap months, so a leap month repeating month 5 does
    // not produce a second 端午节.
    if (!l.leap) {
        struct Lunar {
            int month, day;
            const char *name;
        };
        static const Lunar lunar[] = {{1, 1, "春节"},   {1, 15, "元宵节"}, {5, 5, "端午节"},
                                      {7, 7, "七夕"},   {7, 15, "中元节"}, {8, 15, "中秋节"},
                                      {9, 9, "重阳节"}, {12, 8, "腊八节"}, {12, 23, "小年"}};
        for (const auto &f : lunar)
            if (l.month == f.month && l.day == f.day)
                return QString::fromUtf8(f.name);
        // New Year's Eve is the last day of month 12, day 29 or 30 according to monthDays.
        if (l.month == 12 && l.day == l.monthDays)
            return QStringLiteral("除夕");
    }
    // Lunar festivals are checked first, so they take precedence over public holidays falling on
    // the same day.
    struct Solar {
        int month, day;
        const char *name;
    };
    static const Solar solar[] = {{1, 1, "元旦"},   {2, 14, "情人节"}, {3, 8, "妇女节"},  {3, 12, "植树节"},
                                  {5, 1, "劳动节"}, {5, 4, "青年节"},  {6, 1, "儿童节"},  {7, 1, "建党节"},
                                  {8, 1, "建军节"}, {9, 10, "教师节"}, {10, 1, "国庆节"}, {12, 25, "圣诞节"}};
    for (const auto &f : solar)
        if (date.month() == f.month && date.day() == f.day)
            return QString::fromUtf8(f.name);
    return {};
}

QString LunarCalendar::cellText(const QDate &date)
{
    // The order festival, then solar term, then lunar day decides what a cell shows when several
    // apply.
    const QString f = festival(date);
    if (!f.isEmpty())
        return f;
    const QString t = solarTerm(date);
    if (!t.isEmpty())
        return t;
    const LunarDate l = lunarDate(date);
    // The first day of a month shows the month name, for example 闰二月, instead of 初一.
    return l.day == 1 ? monthName(l) : dayName(l.day);
}

} // namespace zq::session
