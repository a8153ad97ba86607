/*
 * Converts between database values, user text, numbers and dates, and builds SQL literals.
 * Rounding and parsing work on the decimal text form rather than the binary value, and failed
 * parses throw ConversionError. Pinyin initials map each character to its GB2312 code through a
 * reverse index built once from the generated table. That code becomes a letter by range for the
 * first level or by table lookup for the second.
 */
#include "client/data/texthelpers.h"

#include "client/data/pinyintable.h"

#include <QHash>
#include <QLocale>
#include <QSysInfo>
#include <cmath>

namespace zq::session
{

// Negative decimals also give "0".
QString DecimalMask(int decimals)
{
    if (decimals <= 0)
        return QStringLiteral("0");
    return QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
}

double RoundTo(double value, int decimals)
{
    // Infinity and NaN return unchanged; negative decimals count as 0.
    if (!std::isfinite(value))
        return value;
    if (decimals < 0)
        decimals = 0;
    // Round the shortest decimal form of the value (15 significant digits), not its binary
    // approximation, so 2.675 becomes 2.68 as a person expects.
    const QString text = QString::number(value, 'g', 15);
    bool ok = false;
    const double exact = text.toDouble(&ok);
    const double scale = std::pow(10.0, decimals);
    // The scaled product is printed and reread too, so 2.675*100 is exactly 267.5 before flooring
    // 268.0; the sign is restored afterwards, so -2.675 gives -2.68.
    const double scaled = QString::number(std::fabs(exact) * scale, 'g', 15).toDouble();
    const double rounded = std::floor(scaled + 0.5) / scale;
    return exact < 0 ? -rounded : rounded;
}

// Null, invalid and empty-string values all count as empty.
static bool isEmptyVariant(const QVariant &v)
{
    return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

double VarToFloat(const QVariant &v)
{
    if (isEmptyVariant(v))
        return 0;
    if (v.typeId() == QMetaType::QString)
        return TextToFloat(v.toString());
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' 不是有效的数值").arg(v.toString()));
    return d;
}

qint64 VarToInt64(const QVariant &v)
{
    if (isEmptyVariant(v))
        return 0;
    // Integer and bool types convert directly, keeping 64-bit precision; the rest round halves
    // away from zero, so "2.5" gives 3.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return v.toLongLong();
    default:
        return qint64(std::llround(VarToFloat(v)));
    }
}

QString VarToText(const QVariant &v)
{
    if (isEmptyVariant(v))
        return QStringLiteral("0");
    // Doubles print 15 significant digits, so 0.1+0.2 gives "0.3"; dates use fixed formats
    // independent of locale.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return v.toString();
    }
}

// C locale after trimming and removing every comma: "1,234.5" parses, "1.234,5" throws.
double TextToFloat(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' 不是有效的数值").arg(text));
    return d;
}

bool IsZeroText(const QString &text)
{
    if (text.trimmed().isEmpty())
        return true;
    return TextToFloat(text) == 0.0;
}

QString RepeatText(const QString &text, int count)
{
    return count > 0 ? text.repeated(count) : QString();
}

// Only one trailing empty piece is dropped: "a,b," gives a, b; "a,," gives a and an empty piece.
QStringList SplitText(const QString &text, const QString &separator)
{
    if (text.isEmpty() || separator.isEmpty())
        return {};
    QStringList parts = text.split(separator);
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && QDate::isLeapYear(year))
        return 29;
    return days[month - 1];
}

QDate FirstDayOfYear(const QDate &date)
{
    return QDate(date.year(), 1, 1);
}

QDate FirstDayOfMonth(const QDate &date)
{
    return QDate(date.year(), date.month(), 1);
}

QDate LastDayOfMonth(const QDate &date)
{
    return QDate(date.year(), date.month(), DaysInMonth(date.year(), date.month()));
}

// Any other text, including multi-character text, gives "0".
QString DigitToChinese(const QString &digit)
{
    static const QString names = QStringLiteral("一二三四五六七八九");
    if (digit.size() == 1 && digit[0] >= QLatin1Char('1') && digit[0] <= QLatin1Char('9'))
        return names.mid(digit[0].unicode() - '1', 1);
    return QStringLiteral("0");
}

// Each digit run is zero-padded and cut to its last width digits: width 2 turns "A7-123" into
// "A07-23". Width 0 or less removes digit runs.
QString PadDigitRuns(const QString &text, int width)
{
    QString out;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            out += c;
            ++i;
            continue;
        }
        int j = i;
        while (j < text.size() && text[j] >= QLatin1Char('0') && text[j] <= QLatin1Char('9'))
            ++j;
        const QString padded = QString(qMax(width, 0), QLatin1Char('0')) + text.mid(i, j - i);
        out += padded.right(qMax(width, 0));
        i = j;
    }
    return out;
}

namespace
{

// GB2312 code (first byte * 256 + second byte) of a Chinese character; 0 when it is not one.
int gb2312Code(char16_t ch)
{
    using namespace zq::session::pinyin;
    // Entry i sits in row 16 + i/94, column i%94, so entry 0 gets 0xB0A1 and entry 94 gets 0xB1A1.
    // Zero entries are skipped.
    static const QHash<char16_t, int> index = [] {
        QHash<char16_t, int> h;
        h.reserve(kGbHanziCount);
        for (int i = 0; i < kGbHanziCount; ++i)
            if (kGbHanzi[i])
                h.insert(kGbHanzi[i], ((0xA0 + kGbFirstRow + i / 94) << 8) | (0xA1 + i % 94));
        return h;
    }();
    return index.value(ch, 0);
}

// Initial of a two-byte code: the first level by its reading-ordered ranges, the second level
// from the table; anything else is "V".
QChar initialOfCode(int c)
{
    struct Range {
        int last;
        char letter;
    };
    static const Range ranges[] = {
        {0xB0C4, 'A'}, {0xB2C0, 'B'}, {0xB4ED, 'C'}, {0xB6E9, 'D'}, {0xB7A1, 'E'}, {0xB8C0, 'F'},
        {0xB9FD, 'G'}, {0xBBF6, 'H'}, {0xBFA5, 'J'}, {0xC0AB, 'K'}, {0xC2E7, 'L'}, {0xC4C2, 'M'},
        {0xC5B5, 'N'}, {0xC5BD, 'O'}, {0xC6D9, 'P'}, {0xC8BA, 'Q'}, {0xC8F5, 'R'}, {0xCBF9, 'S'},
        {0xCDD9, 'T'}, {0xCEF3, 'W'}, {0xD1B8, 'X'}, {0xD4D0, 'Y'}, {0xD7F9, 'Z'},
    };
    using namespace zq::session::pinyin;
    // Ranges are ascending, so the first range whose last code is at or above c gives the letter.
    if (c >= 0xB0A1 && c <= 0xD7F9) {
        for (const auto &r : ranges)
            if (c <= r.last)
                return QLatin1Char(r.letter);
    }
    if (c >= 0xD8A1 && c <= 0xD8A1 + 8030) {
        // Second-level codes index the table row by row from 0xD8A1: 0xD8A1 gives 0, 0xD9A2 gives
        // 95.
        const int index = ((c >> 8) - 0xD8) * 94 + ((c & 0xFF) - 0xA1);
        if (index >= 0 && index < kLevel2Count && (c & 0xFF) >= 0xA1)
            return QLatin1Char(kLevel2Initials[index]);
    }
    return QLatin1Char('V');
}

} // namespace

// ASCII copies unchanged, other characters become one initial each, output stops at five. A
// surrogate pair counts once and yields "V".
QString PinyinInitials(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size() && out.size() < 5; ++i) {
        const QChar ch = text[i];
        if (ch.unicode() < 0x80) {
            out += ch;
            continue;
        }
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // a character outside the basic plane has no GB2312 code
        out += initialOfCode(gb2312Code(ch.unicode()));
    }
    return out;
}

QString ComputerName()
{
    const QString name = QSysInfo::machineHostName();
    if (name.isEmpty())
        throw std::runtime_error("无法读取计算机名称");
    return name;
}

// O'Brien becomes 'O''Brien'.
QString QuotedStr(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString JetDate(const QDate &date)
{
    return QLatin1Char('#') + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('#');
}

} // namespace zq::session
