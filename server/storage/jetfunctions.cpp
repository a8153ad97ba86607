/*
 * Implements Jet-style scalar SQL functions (Nz, Mid, Format, DateAdd, CInt and others) on an
 * SQLite connection, and registerJetFunctions is the only function outside the anonymous
 * namespace. Arguments pass through shared converters: jetText renders any value as Jet shows it,
 * numberOf and wholeOf demand numbers, and dateOf, parseDateText and fromOle turn text or day
 * numbers into a QDateTime. Dates are returned as "yyyy-MM-dd" text, with " HH:mm:ss" appended
 * only when the time is not midnight. Bad input is signalled by throwing FunctionError through
 * fail, and guarded catches it before it reaches the engine and reports it as the statement's
 * error.
 */
#include "server/storage/jetfunctions.h"

#include "server/storage/storageerror.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <cmath>
#include <optional>
#include <sqlite3.h>

namespace zq::storage
{

namespace
{

// Errors inside a function abort the statement with a message naming the function.
struct FunctionError {
    QString message;
};

// Builds the message from the function name and what went wrong, using the Chinese template, and
// throws it. guarded turns it into the statement's error text, and every caller relies on this
// never returning.
[[noreturn]] void fail(const char *fn, const QString &what)
{
    throw FunctionError{QStringLiteral("函数“%1”：%2").arg(QLatin1String(fn), what)};
}

bool isNull(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

// Null yields an empty QString because the engine gives no text pointer for it. The text pointer
// is fetched before the byte count so the count measures the UTF-8 form, and passing that count
// lets embedded NUL bytes survive.
QString textOf(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

// A value as Jet shows it as text: whole REALs without ".0", Null as empty.
QString jetText(sqlite3_value *v)
{
    // Examples: INTEGER 7 gives "7", REAL 3.0 gives "3" and REAL 2.5 gives "2.5". REAL 1e20 gives
    // "1e+20", because it is beyond the 1e15 cutoff and is printed with 15 significant digits.
    // TEXT and BLOB values go through textOf.
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        // The 1e15 bound keeps the qint64 cast exact and in range, and NaN and infinities fall to
        // the 'g' branch.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    default:
        return textOf(v);
    }
}

// Integers and reals convert directly. Text, and anything else including Null (which reads as
// empty), must parse entirely as a double after trimming: " 12 " gives 12, while "12abc" or ""
// fails with a type-mismatch error.
double numberOf(const char *fn, sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default: {
        const QString t = textOf(v).trimmed();
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok)
            fail(fn, QStringLiteral("类型不符，“%1”不是数字").arg(t));
        return d;
    }
    }
}

// A whole number argument within +-limit (fractions truncated); anything else fails, so no
// out-of-range double ever reaches an integer conversion.
qint64 wholeOf(const char *fn, sqlite3_value *v, double limit = 1e15)
{
    // Truncation happens before the range test, so 2.9 gives 2 and -2.9 gives -2. NaN, infinities
    // and magnitudes above limit fail. Callers pass a smaller limit where the value feeds an int,
    // such as 7 for the first day of the week.
    const double d = std::trunc(numberOf(fn, v));
    if (!std::isfinite(d) || std::fabs(d) > limit)
        fail(fn, QStringLiteral("结果超出范围"));
    return qint64(d);
}

// Round half to even, as Jet's CInt/CLng/CCur do.
double bankersRound(double x, int decimals = 0)
{
    // nearbyint breaks ties to even under the default rounding mode, but only exact halves keep
    // that result, and any other fraction uses round. Traces: 2.5 gives 2, 3.5 gives 4, -2.5 gives
    // -2 and 2.6 gives 3. With decimals = 4 the value is scaled by 10000 first, so ties are judged
    // on the fifth decimal place.
    const double scale = std::pow(10.0, decimals);
    const double y = x * scale;
    double r = std::nearbyint(y); // FE_TONEAREST: ties to even
    if (std::fabs(y - std::trunc(y)) != 0.5)
        r = std::round(y);
    return r / scale;
}

// ---- dates ----------------------------------------------------------------------------------

struct JetDate {
    QDateTime value;
    // True only when the time is not midnight, so a text ending in " 00:00" still counts as
    // date-only and dateText later drops the time.
    bool hasTime = false;
};

// Day 0 of Jet's day numbers. fromOle counts whole days from here, time-only text is placed on
// this day, and secondsSinceEpoch measures from its midnight.
const QDate kOleEpoch(1899, 12, 30);

std::optional<JetDate> parseDateText(const QString &text)
{
    // Three shapes are tried in order. The first is year first, with '-', '/' or '.' separators
    // and an optional time after a space or 'T'; fractional seconds are matched but dropped. The
    // second is month/day/year with '/', so a day-first text is read month-first. The third is a
    // bare h:mm[:ss]. Anything else yields nullopt.
    static const QRegularExpression iso(QStringLiteral(
        R"(^\s*(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.\d+)?)?)?\s*$)"));
    static const QRegularExpression us(
        QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    static const QRegularExpression timeOnly(QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*$)"));
    // A missing seconds group captures an empty string whose toInt() is 0, so "10:30" gives
    // 10:30:00.
    int y, mo, d, h = 0, mi = 0, s = 0;
    bool hasTime = false;
    auto m = iso.match(text);
    if (m.hasMatch()) {
        y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
        if (!m.captured(4).isEmpty()) {
            h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
            hasTime = true;
        }
    } else if ((m = us.match(text)).hasMatch()) {
        mo = m.captured(1).toInt(), d = m.captured(2).toInt(), y = m.captured(3).toInt();
        if (!m.captured(4).isEmpty()) {
            h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
            hasTime = true;
        }
    } else if ((m = timeOnly.match(text)).hasMatch()) {
        y = kOleEpoch.year(), mo = kOleEpoch.month(), d = kOleEpoch.day();
        h = m.captured(1).toInt(), mi = m.captured(2).toInt(), s = m.captured(3).toInt();
        hasTime = true;
    } else {
        return std::nullopt;
    }
    // Components outside the calendar or clock (month 13, day 31 in a 30-day month, hour 24) give
    // an invalid QDate or QTime. Such text is rejected instead of rolling over.
    const QDate date(y, mo, d);
    const QTime time(h, mi, s);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return JetDate{QDateTime(date, time), hasTime && time != QTime(0, 0)};
}

// Jet's day numbers; beyond years 100..9999 a number is not a date.
std::optional<JetDate> fromOle(double days)
{
    // Non-finite numbers are rejected along with out-of-range ones, so the floor and llround below
    // always see a bounded finite value.
    if (!std::isfinite(days) || days < -657434.0 || days > 2958465.999)
        return std::nullopt;
    // The integer part picks the day and the fraction, rounded to whole seconds, picks the time.
    // floor rather than truncation keeps the fraction non-negative: -1.25 becomes day -2 plus 0.75
    // × 86400 = 64800 s, which is 18:00 two days before the epoch. 1.5 is noon of the day after
    // the epoch.
    const double whole = std::floor(days);
    const qint64 secs = qint64(std::llround((days - whole) * 86400.0));
    const QDateTime dt = QDateTime(kOleEpoch.addDays(qint64(whole)), QTime(0, 0)).addSecs(secs);
    // hasTime is taken from the resulting clock, so whole numbers, and fractions that round up to
    // the next midnight, read as date-only.
    return JetDate{dt, dt.time() != QTime(0, 0)};
}

// Null → nullopt; anything not readable as a date fails with a message naming the function.
std::optional<JetDate> dateOf(const char *fn, sqlite3_value *v)
{
    // Numbers are read as day numbers through fromOle and text through parseDateText. The fail
    // calls never return, so neither case falls through.
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        if (auto d = fromOle(sqlite3_value_double(v)))
            return d;
        fail(fn, QStringLiteral("%1不是日期").arg(jetText(v)));
    default: {
        const QString t = textOf(v);
        if (auto d = parseDateText(t))
            return d;
        fail(fn, QStringLiteral("“%1”不是日期").arg(t));
    }
    }
}

// Time is printed only when it is asked for and is not exactly midnight. Otherwise only the date
// part is printed, so a noon value with withTime false still prints just yyyy-MM-dd.
QString dateText(const QDateTime &dt, bool withTime)
{
    if (withTime && dt.time() != QTime(0, 0))
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Units are matched after trimming and lowercasing, so " YYYY " and "M" are accepted. The returned
// lowercase code is what DateAdd, DateDiff and DatePart compare against.
QString intervalOf(const char *fn, sqlite3_value *v)
{
    const QString i = textOf(v).trimmed().toLower();
    static const QStringList known = {QStringLiteral("yyyy"), QStringLiteral("q"), QStringLiteral("m"),
                                      QStringLiteral("y"),    QStringLiteral("d"), QStringLiteral("w"),
                                      QStringLiteral("ww"),   QStringLiteral("h"), QStringLiteral("n"),
                                      QStringLiteral("s")};
    if (!known.contains(i))
        fail(fn, QStringLiteral("不能识别的时间单位“%1”").arg(i));
    return i;
}

// Whole seconds from epoch midnight, with milliseconds dropped. The result is negative before the
// epoch, which DateDiff's floor division handles.
qint64 secondsSinceEpoch(const QDateTime &dt)
{
    return kOleEpoch.daysTo(dt.date()) * 86400 + dt.time().msecsSinceStartOfDay() / 1000;
}

// ---- Format() -------------------------------------------------------------------------------

QString formatDate(const QDateTime &dt, const QString &fmt)
{
    // Reads date tokens case-insensitively. Each token is a run of one letter whose length picks
    // the form. Text in double quotes or after a backslash is copied verbatim, and any character
    // that is not a token is copied as is.
    static const char *const monthNames[] = {"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
    static const char *const dayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    // Tells whether the previous token was an hour, so that a following m means minutes. Literal
    // characters do not reset it, so in "hh:mm" the colon leaves it set.
    bool afterHour = false;
    const int n = int(fmt.size());
    // Length of the run of the same letter starting at i, ignoring case: in "yyyy-MM" it is 4 at
    // index 0 and 2 at index 5.
    auto run = [&](int i) {
        int j = i;
        while (j < n && fmt.at(j).toLower() == fmt.at(i).toLower())
            ++j;
        return j - i;
    };
    for (int i = 0; i < n;) {
        const QChar c = fmt.at(i);
        const QChar lc = c.toLower();
        // A lone trailing backslash fails the i + 1 < n test and is copied as an ordinary
        // character further down.
        if (c == QLatin1Char('\\') && i + 1 < n) {
            out += fmt.at(i + 1);
            i += 2;
            continue;
        }
        // An unclosed quote takes the rest of the format as literal text, and i then moves past
        // the end, which ends the loop.
        if (c == QLatin1Char('"')) {
            const int j = fmt.indexOf(QLatin1Char('"'), i + 1);
            const int end = j < 0 ? n : j;
            out += fmt.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // AM/PM is tested before the letter runs so that its A, M and P are not read as tokens. It
        // gives AM for hours 0 to 11 and PM otherwise.
        if (fmt.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 5;
            continue;
        }
        const int len = run(i);
        // y gives the day of the year, yy a two-digit year, and yyy or longer a four-digit year
        // padded with zeros.
        if (lc == QLatin1Char('y')) {
            if (len >= 3)
                out += QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
            else if (len == 2)
                out += QString::number(d.year() % 100).rightJustified(2, QLatin1Char('0'));
            else
                out += QString::number(d.dayOfYear());
        } else if (lc == QLatin1Char('q')) {
            // Quarter from the month: months 1 to 3 give 1, and month 7 gives 6 / 3 + 1 = 3.
            out += QString::number((d.month() - 1) / 3 + 1);
        } else if (lc == QLatin1Char('m')) {
            // m right after an hour, or right before seconds, means minutes.
            int k = i + len;
            // Skips separators up to the next letter. In "mm:ss" k lands on 's', so mm is minutes.
            // In "m/d/yy" it lands on 'd', so m is the month. Runs of three or more letters are
            // always month names.
            while (k < n && !fmt.at(k).isLetter())
                ++k;
            const bool minutes =
                len <= 2 && (afterHour || (k < n && fmt.at(k).toLower() == QLatin1Char('s')));
            if (minutes)
                out += len == 2 ? QString::number(t.minute()).rightJustified(2, QLatin1Char('0'))
                                : QString::number(t.minute());
            else if (len >= 4)
                out += QLatin1String(monthNames[d.month() - 1]);
            else if (len == 3)
                out += QLatin1String(monthNames[d.month() - 1]).left(3);
            else
                out += len == 2 ? QString::number(d.month()).rightJustified(2, QLatin1Char('0'))
                                : QString::number(d.month());
        } else if (lc == QLatin1Char('d')) {
            // dayOfWeek runs from 1 (Monday) to 7 (Sunday), and % 7 maps Sunday to 0 to index the
            // Sunday-first dayNames.
            if (len >= 4)
                out += QLatin1String(dayNames[d.dayOfWeek() % 7]);
            else if (len == 3)
                out += QLatin1String(dayNames[d.dayOfWeek() % 7]).left(3);
            else
                out += len == 2 ? QString::number(d.day()).rightJustified(2, QLatin1Char('0'))
                                : QString::number(d.day());
        } else if (lc == QLatin1Char('h')) {
            out += len >= 2 ? QString::number(t.hour()).rightJustified(2, QLatin1Char('0'))
                            : QString::number(t.hour());
        } else if (lc == QLatin1Char('n')) {
            out += len >= 2 ? QString::number(t.minute()).rightJustified(2, QLatin1Char('0'))
                            : QString::number(t.minute());
        } else if (lc == QLatin1Char('s')) {
            out += len >= 2 ? QString::number(t.second()).rightJustified(2, QLatin1Char('0'))
                            : QString::number(t.second());
        } else {
            out += c;
            i += 1;
            continue;
        }
        // Every letter token sets or clears afterHour. Literals, quotes, escapes and AM/PM bypass
        // this line through continue.
        afterHour = lc == QLatin1Char('h');
        i += len;
    }
    return out;
}

// Number pattern: 0 and # digits, optional thousands ',' and '.', '%', other text literal.
QString formatNumber(double x, QString fmt)
{
    // Sections are split on ';'. The second section replaces the first for negatives, and x is
    // made positive so that section supplies any sign itself. The third is used for exactly zero,
    // and empty sections fall back to the first. Example: "0;(0)" with -5 uses "(0)" and yields
    // "(5)".
    const QStringList sections = fmt.split(QLatin1Char(';'));
    if (sections.size() > 1 && x < 0 && !sections.at(1).isEmpty()) {
        fmt = sections.at(1);
        x = -x;
    } else if (sections.size() > 2 && x == 0 && !sections.at(2).isEmpty()) {
        fmt = sections.at(2);
    } else {
        fmt = sections.at(0);
    }
    // The digit pattern is the span from the first to the last of the characters 0 # . , and the
    // text before and after it is copied as prefix and suffix. "$#,##0 each" keeps "$" and "
    // each". A section with none of these characters is returned unchanged as literal text.
    const int first = int(fmt.indexOf(QRegularExpression(QStringLiteral("[0#.,]"))));
    if (first < 0)
        return fmt;
    int last = first;
    for (int i = first; i < fmt.size(); ++i)
        if (QStringLiteral("0#.,").contains(fmt.at(i)))
            last = i;
    const QString prefix = fmt.left(first);
    const QString pattern = fmt.mid(first, last - first + 1);
    QString suffix = fmt.mid(last + 1);
    // A '%' anywhere in the chosen section, prefix and suffix included, scales the value by 100:
    // 0.125 with "0.00%" becomes 12.5 and prints "12.50%".
    if (fmt.contains(QLatin1Char('%')))
        x *= 100;
    const int dot = int(pattern.indexOf(QLatin1Char('.')));
    const QString intPart = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPart = dot < 0 ? QString() : pattern.mid(dot + 1);
    // Each 0 or # after the point allows a decimal, and each 0 forces one. Zeros before the point
    // set the minimum number of integer digits. "0.##" prints 2.5 as "2.5" and 3 as "3".
    const int maxDec = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    const int minDec = int(fracPart.count(QLatin1Char('0')));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const bool grouping = intPart.contains(QLatin1Char(','));
    const bool negative = x < 0;
    const double scale = std::pow(10.0, maxDec);
    // Rounds half away from zero on the scaled magnitude, unlike bankersRound, and the sign is
    // restored at the end.
    const double rounded = std::round(std::fabs(x) * scale) / scale; // half away from zero
    QString digits = QString::number(rounded, 'f', maxDec);
    QString ip = digits, fp;
    if (maxDec > 0) {
        ip = digits.section(QLatin1Char('.'), 0, 0);
        fp = digits.section(QLatin1Char('.'), 1, 1);
        // Trailing zeros are dropped only down to the forced count of decimals.
        while (fp.size() > minDec && fp.endsWith(QLatin1Char('0')))
            fp.chop(1);
    }
    // With no 0 before the point, a zero integer part disappears, so "#.00" with 0.5 gives ".50".
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(QLatin1Char('0'));
    // Commas go in every three digits from the right: "1234567" becomes "1234,567" and then
    // "1,234,567". Only the presence of a comma in the integer part matters, not its position, so
    // "#,##0.00" with 1234.567 gives "1,234.57".
    if (grouping) {
        for (int pos = int(ip.size()) - 3; pos > 0; pos -= 3)
            ip.insert(pos, QLatin1Char(','));
    }
    QString out = ip;
    // The point is printed when decimals remain or are forced, or when the pattern ends with it,
    // so "0." with 3 gives "3.".
    if (!fp.isEmpty() || (dot >= 0 && minDec > 0))
        out += QLatin1Char('.') + fp;
    else if (dot >= 0 && fp.isEmpty() && pattern.endsWith(QLatin1Char('.')))
        out += QLatin1Char('.');
    // The minus sign is added only when the rounded magnitude is not zero, so -0.001 with "0.00"
    // prints "0.00".
    if (negative && rounded != 0)
        out.prepend(QLatin1Char('-'));
    return prefix + out + suffix;
}

QString jetFormat(sqlite3_value *value, const QString &fmtIn)
{
    // Names are matched on the trimmed, lowercased format, so "Short Date" works. The order of
    // checks is: the general forms, named dates, yes/no words, named numbers, and finally a custom
    // pattern.
    const QString fmt = fmtIn.trimmed();
    const QString key = fmt.toLower();
    const int type = sqlite3_value_type(value);
    const bool numeric = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
    // Numbers are treated as day numbers, while text must parse as a date, so numeric text such as
    // "45000" is not a date here.
    auto asDate = [&]() -> std::optional<JetDate> {
        if (numeric)
            return fromOle(sqlite3_value_double(value));
        return parseDateText(textOf(value));
    };
    auto asNumber = [&]() -> std::optional<double> {
        if (numeric)
            return sqlite3_value_double(value);
        bool ok = false;
        const double d = textOf(value).trimmed().toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    };
    // Text that parses as a date is normalised to yyyy-MM-dd, with the time when there is one.
    // Numbers are never treated as dates in this branch.
    if (fmt.isEmpty() || key == QLatin1String("general number")) {
        if (!numeric)
            if (auto d = parseDateText(textOf(value)))
                return dateText(d->value, d->hasTime);
        return jetText(value);
    }
    // Named formats are rewritten into patterns for formatDate. "long date" wraps its CJK unit
    // characters in quotes so that formatDate copies them literally.
    static const QHash<QString, QString> namedDate = {
        {QStringLiteral("short date"), QStringLiteral("yyyy-mm-dd")},
        {QStringLiteral("medium date"), QStringLiteral("yyyy-mm-dd")},
        {QStringLiteral("long date"), QStringLiteral("yyyy\"年\"m\"月\"d\"日\"")},
        {QStringLiteral("short time"), QStringLiteral("hh:nn")},
        {QStringLiteral("medium time"), QStringLiteral("hh:nn AM/PM")},
        {QStringLiteral("long time"), QStringLiteral("hh:nn:ss")},
    };
    static const QHash<QString, QString> namedNumber = {
        {QStringLiteral("fixed"), QStringLiteral("0.00")},
        {QStringLiteral("standard"), QStringLiteral("#,##0.00")},
        {QStringLiteral("percent"), QStringLiteral("0.00%")},
        {QStringLiteral("currency"), QStringLiteral("#,##0.00")},
    };
    if (key == QLatin1String("general date")) {
        if (auto d = asDate())
            return dateText(d->value, true);
        return jetText(value);
    }
    if (namedDate.contains(key)) {
        if (auto d = asDate())
            return formatDate(d->value, namedDate.value(key));
        return jetText(value);
    }
    // Truth is a nonzero number, so 0 and text that is not a number both select the second word.
    // The word is capitalised from the lowercased key: "yes/no" gives "Yes" or "No".
    if (key == QLatin1String("yes/no") || key == QLatin1String("true/false") ||
        key == QLatin1String("on/off")) {
        const auto n = asNumber();
        const bool truth = n && *n != 0;
        const QStringList words = key.split(QLatin1Char('/'));
        const QString w = words.at(truth ? 0 : 1);
        return w.left(1).toUpper() + w.mid(1);
    }
    if (namedNumber.contains(key)) {
        if (auto n = asNumber())
            return formatNumber(*n, namedNumber.value(key));
        return jetText(value);
    }
    // A pattern: dates for date values (text that reads as a date), numbers otherwise.
    static const QRegularExpression dateTokens(QStringLiteral("[yYqQmMdDhHnNsS]"));
    const bool looksDate = fmt.contains(dateTokens);
    // A format containing any date letter is tried as a date first for text values. Text that does
    // not parse drops through to number formatting.
    if (looksDate && !numeric)
        if (auto d = parseDateText(textOf(value)))
            return formatDate(d->value, fmt);
    // A number is taken as a day number only when the pattern has no 0 or # digits. Thus 5 with "0
    // days" contains d and s yet prints "5 days" through formatNumber.
    if (looksDate && numeric && !fmt.contains(QRegularExpression(QStringLiteral("[0#]"))))
        if (auto d = fromOle(sqlite3_value_double(value)))
            return formatDate(d->value, fmt);
    // Last resort: non-numeric text given a numeric pattern comes back as its own text.
    if (auto n = asNumber())
        return formatNumber(*n, fmt);
    return jetText(value);
}

// ---- registration ---------------------------------------------------------------------------

using Impl = void (*)(sqlite3_context *, int, sqlite3_value **);

// Wraps each implementation so that no C++ exception unwinds through the engine's C callback
// frames. FunctionError and std::exception become the statement's error result. The UTF-8 length
// is passed explicitly for FunctionError, and -1 makes the engine read what() up to its
// terminator.
template <void (*F)(sqlite3_context *, int, sqlite3_value **)>
void guarded(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    try {
        F(ctx, argc, argv);
    } catch (const FunctionError &e) {
        const QByteArray msg = e.message.toUtf8();
        sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// SQLITE_TRANSIENT makes the engine copy the bytes, which is needed because the QByteArray is
// destroyed on return.
void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// Whole values below 9e15 in magnitude are returned as INTEGER, so Val("12") and Int(2.7) yield 12
// and 2 rather than 12.0 and 2.0. Fractions and larger values stay REAL.
void resultNumber(sqlite3_context *ctx, double d)
{
    if (d == std::trunc(d) && std::fabs(d) < 9e15)
        sqlite3_result_int64(ctx, sqlite3_int64(d));
    else
        sqlite3_result_double(ctx, d);
}

// True when any argument is Null. DateSerial and DateAdd use it to return Null early.
bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i]))
            return true;
    return false;
}

// Null arguments add nothing to the text. The result is Null only when every argument is Null,
// which includes a call with no arguments.
void fnConcat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    QString out;
    bool allNull = true;
    for (int i = 0; i < argc; ++i) {
        if (!isNull(argv[i]))
            allNull = false;
        out += jetText(argv[i]);
    }
    if (allNull)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, out);
}

// A non-Null first argument is passed through with its type. A Null one is replaced by the second
// argument, which may itself be Null, or by empty text when there is no second argument.
void fnNz(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (!isNull(argv[0]))
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

void fnIsNull(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_int(ctx, isNull(argv[0]) ? 1 : 0);
}

// Counts UTF-16 code units of the Jet text form, so REAL 3.0 has length 1 and a character outside
// the Basic Multilingual Plane counts twice.
void fnLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, jetText(argv[0]).size());
}

// Start is 1-based and is converted to QString's 0-based index, and a start past the end gives
// empty text.
void fnMid(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const QString s = jetText(argv[0]);
    const qint64 start = wholeOf("mid", argv[1]);
    if (start < 1)
        fail("mid", QStringLiteral("起始位置至少是1"));
    // -1 tells QString::mid to take the rest of the string when no length is given. mid("abcdef",
    // 2, 3) gives "bcd".
    qint64 len = -1;
    if (argc > 2) {
        len = wholeOf("mid", argv[2]);
        if (len < 0)
            fail("mid", QStringLiteral("长度不能是负数"));
    }
    resultText(ctx, s.mid(start - 1, len));
}

// A length beyond the text returns the whole text, and a length of 0 gives empty text.
void fnLeft(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const qint64 n = wholeOf("left", argv[1]);
    if (n < 0)
        fail("left", QStringLiteral("长度不能是负数"));
    resultText(ctx, jetText(argv[0]).left(n));
}

void fnRight(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const qint64 n = wholeOf("right", argv[1]);
    if (n < 0)
        fail("right", QStringLiteral("长度不能是负数"));
    resultText(ctx, jetText(argv[0]).right(n));
}

void fnUcase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, jetText(argv[0]).toUpper());
}

void fnLcase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, jetText(argv[0]).toLower());
}

// The 1,000,000 cap bounds the allocation. Fractions are truncated, so space(2.9) gives two
// spaces.
void fnSpace(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const qint64 n = wholeOf("space", argv[0]);
    if (n < 0 || n > 1'000'000)
        fail("space", QStringLiteral("长度无效"));
    resultText(ctx, QString(n, QLatin1Char(' ')));
}

// instr([start,] s1, s2 [, compare]): compare 1 = case-insensitive.
void fnInstr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // a is the index of the searched text and moves to 1 when a start position leads the
    // arguments. Only the three- and four-argument forms are registered, so start is always
    // present.
    int a = 0;
    qint64 start = 1;
    if (argc >= 3) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        start = wholeOf("instr", argv[0]);
        a = 1;
        if (start < 1)
            fail("instr", QStringLiteral("起始位置至少是1"));
    }
    if (isNull(argv[a]) || isNull(argv[a + 1]))
        return sqlite3_result_null(ctx);
    // The match is case-insensitive only when the compare argument is numerically 1; 0 or any
    // other number keeps the exact match.
    const bool noCase = argc == 4 && numberOf("instr", argv[3]) == 1;
    const QString s1 = jetText(argv[a]);
    const QString s2 = jetText(argv[a + 1]);
    // A start beyond the end of the text returns 0 without searching.
    if (start > s1.size())
        return sqlite3_result_int(ctx, 0);
    // indexOf's -1 for "not found" becomes 0 after the +1. instr(3, "abcabc", "bc") searches from
    // index 2 and returns 5.
    const qint64 pos = s1.indexOf(s2, start - 1, noCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    sqlite3_result_int64(ctx, pos + 1);
}

// One template serves Year through Weekday. Part indexes names for error messages and selects the
// component, and Null input returns Null through dateOf.
template <int Part> void fnDatePart(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    static const char *const names[] = {"year", "month", "day", "hour", "minute", "second", "weekday"};
    const auto d = dateOf(names[Part], argv[0]);
    if (!d)
        return sqlite3_result_null(ctx);
    const QDate date = d->value.date();
    const QTime time = d->value.time();
    int r = 0;
    switch (Part) {
    case 0:
        r = date.year();
        break;
    case 1:
        r = date.month();
        break;
    case 2:
        r = date.day();
        break;
    case 3:
        r = time.hour();
        break;
    case 4:
        r = time.minute();
        break;
    case 5:
        r = time.second();
        break;
    // Qt numbers Monday 1 to Sunday 7. The Sunday-based value is shifted so that the chosen first
    // day becomes 1: with first = 2 (Monday), a Monday gives 1 and a Sunday gives 7. Values below
    // 1 act as Sunday, and wholeOf's limit rejects anything above 7.
    default: {
        const int first =
            argc > 1 && !isNull(argv[1]) ? int(wholeOf("weekday", argv[1], 7)) : 1; // 1 = Sunday
        const int sundayBased = date.dayOfWeek() % 7 + 1;                           // Sunday 1 .. Saturday 7
        r = (sundayBased - (first < 1 ? 1 : first) + 7) % 7 + 1;
    }
    }
    sqlite3_result_int(ctx, r);
}

// Returns text, not a day number. The time is included only when the source had a non-midnight
// time.
void fnCdate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto d = dateOf("cdate", argv[0]);
    if (!d)
        return sqlite3_result_null(ctx);
    resultText(ctx, dateText(d->value, d->hasTime));
}

// Same conversion as CDate, but the time is always dropped.
void fnDateValue(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto d = dateOf("datevalue", argv[0]);
    if (!d)
        return sqlite3_result_null(ctx);
    resultText(ctx, dateText(d->value, false));
}

// The limits keep the int casts in range. Month and day are applied as offsets from the first of
// January, so overflow rolls over: month 13 is January of the next year, and day 0 is the last day
// of the previous month.
void fnDateSerial(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const int y = int(wholeOf("dateserial", argv[0], 1e6));
    const int m = int(wholeOf("dateserial", argv[1], 1e6));
    const int d = int(wholeOf("dateserial", argv[2], 1e8));
    const QDate date = QDate(y, 1, 1).addMonths(m - 1).addDays(d - 1); // overflow rolls like Jet
    if (!date.isValid())
        fail("dateserial", QStringLiteral("日期无效"));
    resultText(ctx, dateText(QDateTime(date, QTime(0, 0)), false));
}

void fnDateAdd(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // The interval and the count are checked before the date, so an unknown unit fails even when
    // the date is also bad.
    const QString iv = intervalOf("dateadd", argv[0]);
    const qint64 k = wholeOf("dateadd", argv[1], 1e8);
    const auto d = dateOf("dateadd", argv[2]);
    QDateTime r = d->value;
    bool timeUnit = false;
    // "y", "d" and "w" all add days. Month and year steps use Qt's addMonths and addYears, which
    // clamp to the last valid day, so one month after the 31st of January is the last day of
    // February.
    if (iv == QLatin1String("yyyy"))
        r = r.addYears(int(k));
    else if (iv == QLatin1String("q"))
        r = r.addMonths(int(k * 3));
    else if (iv == QLatin1String("m"))
        r = r.addMonths(int(k));
    else if (iv == QLatin1String("d") || iv == QLatin1String("y") || iv == QLatin1String("w"))
        r = r.addDays(k);
    else if (iv == QLatin1String("ww"))
        r = r.addDays(k * 7);
    else {
        timeUnit = true;
        // Hours, minutes and seconds go through addSecs, and k ≤ 1e8 keeps k × 3600 well within
        // qint64.
        r = r.addSecs(k * (iv == QLatin1String("h") ? 3600 : iv == QLatin1String("n") ? 60 : 1));
    }
    if (!r.isValid())
        fail("dateadd", QStringLiteral("日期超出范围"));
    // The time is shown when the input had one or a time unit was added, and dateText still hides
    // it if the result lands on midnight.
    resultText(ctx, dateText(r, d->hasTime || timeUnit));
}

// Each interval counts boundaries crossed rather than time elapsed, and b earlier than a gives
// negative results.
void fnDateDiff(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2]))
        return sqlite3_result_null(ctx);
    const QString iv = intervalOf("datediff", argv[0]);
    const QDateTime a = dateOf("datediff", argv[1])->value;
    const QDateTime b = dateOf("datediff", argv[2])->value;
    qint64 r = 0;
    // Only the years are compared, so the last day of one year to the first day of the next counts
    // as 1.
    if (iv == QLatin1String("yyyy")) {
        r = b.date().year() - a.date().year();
    } else if (iv == QLatin1String("q")) {
        // Quarters and months are numbered continuously (year × 4 + quarter, year × 12 + month),
        // so the difference counts boundaries across years.
        r = (b.date().year() * 4 + (b.date().month() - 1) / 3) -
            (a.date().year() * 4 + (a.date().month() - 1) / 3);
    } else if (iv == QLatin1String("m")) {
        r = (b.date().year() * 12 + b.date().month()) - (a.date().year() * 12 + a.date().month());
    } else if (iv == QLatin1String("d") || iv == QLatin1String("y")) {
        r = a.date().daysTo(b.date());
    } else if (iv == QLatin1String("w")) {
        // Counts whole seven-day spans. Integer division truncates toward zero, so 13 days gives 1
        // and -13 days gives -1.
        r = a.date().daysTo(b.date()) / 7;
    } else if (iv == QLatin1String("ww")) {
        // Sundays crossed (weeks starting on the first day of the week, Sunday by default).
        const int first = argc > 3 && !isNull(argv[3]) ? int(wholeOf("datediff", argv[3], 7)) : 1;
        // Moves a date back to the most recent first day of the week (Sunday when first is 1) and
        // returns it as a day number. Both results are whole weeks apart, so the division below is
        // exact.
        auto weekStart = [&](const QDate &d) {
            const int dow = d.dayOfWeek() % 7 + 1; // Sunday 1
            return kOleEpoch.daysTo(d.addDays(-((dow - first + 7) % 7)));
        };
        r = (weekStart(b.date()) - weekStart(a.date())) / 7;
    } else {
        const qint64 unit = iv == QLatin1String("h") ? 3600 : iv == QLatin1String("n") ? 60 : 1;
        // Floor division keeps times before the epoch, whose seconds are negative, in the right
        // unit: floorDiv(-1, 3600) is -1, not 0. So 10:59:59 to 11:00:00 counts as 1 hour.
        auto floorDiv = [](qint64 x, qint64 u) { return x >= 0 ? x / u : -((-x + u - 1) / u); };
        r = floorDiv(secondsSinceEpoch(b), unit) - floorDiv(secondsSinceEpoch(a), unit);
    }
    sqlite3_result_int64(ctx, r);
}

void fnDatePartJet(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    // Returns the one component selected by the interval code, where "w" is Sunday-based (Sunday 1
    // through Saturday 7). Only the two-argument form is registered.
    const QString iv = intervalOf("datepart", argv[0]);
    const QDateTime d = dateOf("datepart", argv[1])->value;
    qint64 r = 0;
    if (iv == QLatin1String("yyyy"))
        r = d.date().year();
    else if (iv == QLatin1String("q"))
        r = (d.date().month() - 1) / 3 + 1;
    else if (iv == QLatin1String("m"))
        r = d.date().month();
    else if (iv == QLatin1String("y"))
        r = d.date().dayOfYear();
    else if (iv == QLatin1String("d"))
        r = d.date().day();
    else if (iv == QLatin1String("w"))
        r = d.date().dayOfWeek() % 7 + 1;
    else if (iv == QLatin1String("ww")) {
        // Week 1 is the week containing January 1, with weeks starting on Sunday, and offset is
        // January 1's Sunday-based index (Sunday 0). If January 1 is a Wednesday (offset 3),
        // January 4 gives (3 + 3) / 7 + 1 = 1 and the following Sunday, January 5, gives (4 + 3) /
        // 7 + 1 = 2.
        const QDate jan1(d.date().year(), 1, 1);
        const int offset = jan1.dayOfWeek() % 7; // days of week 1 before jan1's Sunday-based slot
        r = (d.date().dayOfYear() - 1 + offset) / 7 + 1;
    } else if (iv == QLatin1String("h"))
        r = d.time().hour();
    else if (iv == QLatin1String("n"))
        r = d.time().minute();
    else
        r = d.time().second();
    Q_UNUSED(argc);
    sqlite3_result_int64(ctx, r);
}

void fnNow(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Local wall-clock time as text. Now, Date and Time are registered as non-deterministic, so
    // the engine does not treat repeated calls as the same value.
    resultText(ctx, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void fnDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

void fnTime(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

void fnCstr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Converts through jetText, so REAL 3.0 becomes "3".
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, jetText(argv[0]));
}

// CInt (16 bits) and CLng (32 bits): round half to even, overflow is an error as in Jet.
template <int Bits> void fnCint(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // One template serves both widths, and Bits only selects the name and the limit.
    const char *name = Bits == 16 ? "cint" : "clng";
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const double r = bankersRound(numberOf(name, argv[0]));
    // The accepted range is [-limit, limit) after rounding: 32767.5 rounds to 32768 and fails,
    // while -32768.5 rounds to -32768 and is accepted. The negated comparison also rejects NaN.
    const double limit = Bits == 16 ? 32768.0 : 2147483648.0;
    if (!(r >= -limit && r < limit))
        fail(name, QStringLiteral("结果超出范围"));
    sqlite3_result_int64(ctx, sqlite3_int64(r));
}

void fnCdbl(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Text must be a full number, and the result is always REAL. CSng shares this implementation.
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, numberOf("cdbl", argv[0]));
}

void fnCcur(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Rounds half to even at four decimals and returns a REAL.
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, bankersRound(numberOf("ccur", argv[0]), 4));
}

void fnCbool(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Any nonzero number gives 1. Text that is not a number fails rather than reading as false.
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, numberOf("cbool", argv[0]) != 0 ? 1 : 0);
}

// Val: the leading number of a text (spaces ignored), 0 when there is none.
void fnVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return sqlite3_result_value(ctx, argv[0]);
    QString t = textOf(argv[0]);
    // Spaces and tabs are removed everywhere before matching, so "1 2 3abc" reads as 123. Any
    // other character ends the number.
    t.remove(QLatin1Char(' '));
    t.remove(QLatin1Char('\t'));
    // Matches an optional sign, digits with an optional point and fraction (or a point followed by
    // digits), and an optional exponent. "12.5kg" gives 12.5, "1e3x" gives 1000 as an INTEGER, and
    // "abc" gives 0.
    static const QRegularExpression lead(QStringLiteral(R"(^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)"));
    const auto m = lead.match(t);
    resultNumber(ctx, m.hasMatch() ? m.captured(0).toDouble() : 0.0);
}

template <int Mode> // 0 int (floor), 1 fix (truncate), 2 sgn
void fnIntFix(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // Mode picks the name used in errors and the operation: Int(-2.5) floors to -3, Fix(-2.5)
    // truncates to -2, and Sgn gives -1, 0 or 1.
    const double x = numberOf(Mode == 0 ? "int" : Mode == 1 ? "fix" : "sgn", argv[0]);
    if (Mode == 2)
        return sqlite3_result_int(ctx, x > 0 ? 1 : x < 0 ? -1 : 0);
    resultNumber(ctx, Mode == 0 ? std::floor(x) : std::trunc(x));
}

void fnIsDate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Only TEXT values are tested. Numbers give 0 even when they would be valid day numbers, and
    // Null gives 0.
    sqlite3_result_int(ctx,
                       sqlite3_value_type(argv[0]) == SQLITE_TEXT && parseDateText(textOf(argv[0])) ? 1 : 0);
}

void fnIsNumeric(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Integers and reals count as numeric, and text must parse fully after trimming. Null and BLOB
    // values give 0.
    const int type = sqlite3_value_type(argv[0]);
    bool ok = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
    if (type == SQLITE_TEXT)
        textOf(argv[0]).trimmed().toDouble(&ok);
    sqlite3_result_int(ctx, ok ? 1 : 0);
}

void fnFormat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // A Null value stays Null. A missing or Null format selects the general form in jetFormat.
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, jetFormat(argv[0], argc > 1 && !isNull(argv[1]) ? textOf(argv[1]) : QString()));
}

void fnChr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // The code must lie in 0..0x10FFFF, and any fraction is truncated by the char32_t conversion.
    const double code = numberOf("chr", argv[0]);
    if (!(code >= 0 && code <= 0x10FFFF))
        fail("chr", QStringLiteral("字符编码无效"));
    const char32_t c = char32_t(code);
    resultText(ctx, QString::fromUcs4(&c, 1));
}

void fnAsc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const QString s = jetText(argv[0]);
    if (s.isEmpty())
        fail("asc", QStringLiteral("文本为空"));
    // toUcs4 joins surrogate pairs, so a character outside the Basic Multilingual Plane yields its
    // full code point.
    sqlite3_result_int64(ctx, s.toUcs4().value(0));
}

void fnSqr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    const double x = numberOf("sqr", argv[0]);
    // A negative argument is rejected before std::sqrt, so the result is never NaN.
    if (x < 0)
        fail("sqr", QStringLiteral("参数不能是负数"));
    sqlite3_result_double(ctx, std::sqrt(x));
}

// choose(i, v1, v2, ...): the i-th value, Null when i is out of range.
void fnChoose(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    // argv[0] holds the index, so choice i is argv[i]: choose(2, "a", "b", "c") has argc 4 and
    // returns "b", while an index of 0 or 4 returns Null.
    const qint64 i = wholeOf("choose", argv[0]);
    if (i < 1 || i >= argc)
        return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, argv[i]);
}

// switch(c1, v1, c2, v2, ...): the value of the first true condition, else Null.
void fnSwitch(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc % 2 != 0)
        fail("switch", QStringLiteral("需要成对的条件和值"));
    // Conditions are tested left to right: a Null condition is skipped, a nonzero number is true,
    // and text that is not a number fails. With no arguments the result is Null.
    for (int i = 0; i + 1 < argc; i += 2)
        if (!isNull(argv[i]) && numberOf("switch", argv[i]) != 0)
            return sqlite3_result_value(ctx, argv[i + 1]);
    sqlite3_result_null(ctx);
}

// One row of the registration table. The same name may appear with several argument counts, and
// each row is registered separately.
struct FunctionDef {
    const char *name;
    int args; // -1: any number
    Impl impl;
    // Maps to SQLITE_DETERMINISTIC, which lets the engine reuse a result for the same arguments.
    // It is false only for the clock functions.
    bool deterministic;
};

const FunctionDef kFunctions[] = {
    {"jet_concat", -1, guarded<fnConcat>, true},
    {"jet_isnull", 1, guarded<fnIsNull>, true},
    {"jet_left", 2, guarded<fnLeft>, true},
    {"jet_right", 2, guarded<fnRight>, true},
    {"jet_instr", 3, guarded<fnInstr>, true},
    {"jet_instr", 4, guarded<fnInstr>, true},
    {"jet_format", 1, guarded<fnFormat>, true},
    {"jet_format", 2, guarded<fnFormat>, true},
    {"jet_date", 0, guarded<fnDate>, false},
    {"jet_time", 0, guarded<fnTime>, false},
    {"jet_now", 0, guarded<fnNow>, false},
    {"now", 0, guarded<fnNow>, false},
    {"nz", 1, guarded<fnNz>, true},
    {"nz", 2, guarded<fnNz>, true},
    {"len", 1, guarded<fnLen>, true},
    {"mid", 2, guarded<fnMid>, true},
    {"mid", 3, guarded<fnMid>, true},
    {"ucase", 1, guarded<fnUcase>, true},
    {"lcase", 1, guarded<fnLcase>, true},
    {"space", 1, guarded<fnSpace>, true},
    {"year", 1, guarded<fnDatePart<0>>, true},
    {"month", 1, guarded<fnDatePart<1>>, true},
    {"day", 1, guarded<fnDatePart<2>>, true},
    {"hour", 1, guarded<fnDatePart<3>>, true},
    {"minute", 1, guarded<fnDatePart<4>>, true},
    {"second", 1, guarded<fnDatePart<5>>, true},
    {"weekday", 1, guarded<fnDatePart<6>>, true},
    {"weekday", 2, guarded<fnDatePart<6>>, true},
    {"cdate", 1, guarded<fnCdate>, true},
    {"cvdate", 1, guarded<fnCdate>, true},
    {"datevalue", 1, guarded<fnDateValue>, true},
    {"dateserial", 3, guarded<fnDateSerial>, true},
    {"dateadd", 3, guarded<fnDateAdd>, true},
    {"datediff", 3, guarded<fnDateDiff>, true},
    {"datediff", 4, guarded<fnDateDiff>, true},
    {"datepart", 2, guarded<fnDatePartJet>, true},
    {"cstr", 1, guarded<fnCstr>, true},
    {"cint", 1, guarded<fnCint<16>>, true},
    {"clng", 1, guarded<fnCint<32>>, true},
    {"cdbl", 1, guarded<fnCdbl>, true},
    {"csng", 1, guarded<fnCdbl>, true},
    {"ccur", 1, guarded<fnCcur>, true},
    {"cbool", 1, guarded<fnCbool>, true},
    {"val", 1, guarded<fnVal>, true},
    {"int", 1, guarded<fnIntFix<0>>, true},
    {"fix", 1, guarded<fnIntFix<1>>, true},
    {"sgn", 1, guarded<fnIntFix<2>>, true},
    {"isdate", 1, guarded<fnIsDate>, true},
    {"isnumeric", 1, guarded<fnIsNumeric>, true},
    {"chr", 1, guarded<fnChr>, true},
    {"jet_asc", 1, guarded<fnAsc>, true},
    {"sqr", 1, guarded<fnSqr>, true},
    {"choose", -1, guarded<fnChoose>, true},
    {"switch", -1, guarded<fnSwitch>, true},
};

} // namespace

// Registers every row of kFunctions on db with no user data and no destructor. The first failure
// throws StorageError with the engine's message and code, and the rows before it stay registered.
void registerJetFunctions(sqlite3 *db)
{
    for (const FunctionDef &f : kFunctions) {
        // All functions ask for UTF-8, which is the form textOf reads.
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc =
            sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.impl, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw StorageError(QStringLiteral("cannot register SQL function %1: %2")
                                   .arg(QLatin1String(f.name), QString::fromUtf8(sqlite3_errmsg(db))),
                               rc);
    }
}

} // namespace zq::storage
