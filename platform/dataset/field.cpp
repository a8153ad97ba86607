/*
 * Converts, reads and formats the value of one column of a ClientDataSet's current record. Field
 * holds no value itself: value, oldValue and setValue find the field's position through index and
 * go to the dataset. convert turns text, numbers, dates and booleans into the stored form of the
 * field's type or throws DataSetError; the as* getters turn a stored value back into a C++ type.
 * Shown and edited texts go through onGetText when set, otherwise through formatted, which uses
 * formatFloat for classic number pictures and toQtDateFormat for date pictures.
 */
#include "platform/dataset/field.h"

#include "platform/dataset/clientdataset.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace zq::dataset
{

namespace
{

// Removes thousands separators, currency signs and every space, so "1 234" and "1,234" both read
// as 1234; trimmed first, so an all-space text becomes empty, which callers treat as null.
QString stripNumberText(QString text)
{
    text = text.trimmed();
    text.remove(QLatin1Char(','));
    text.remove(QChar(0xFFE5)); // full-width yuan sign
    text.remove(QChar(0x00A5)); // yen/yuan sign
    text.remove(QLatin1Char(' '));
    return text;
}

QDate parseDate(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    // Pictures are tried in turn and the first valid result wins: a month written with one digit
    // fails yyyy-MM-dd and is taken by yyyy-M-d.
    for (const char *form : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(t, QLatin1String(form));
        if (d.isValid()) {
            *ok = true;
            return d;
        }
    }
    // A date-time text read as a date keeps its date part.
    const QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
    *ok = dt.isValid();
    return dt.date();
}

QDateTime parseDateTime(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    for (const char *form : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd h:mm:ss", "yyyy-MM-dd hh:mm",
                             "yyyy-M-d h:m:s", "yyyy-M-d h:m", "yyyy/M/d h:m:s", "yyyy-MM-ddThh:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(form));
        if (dt.isValid()) {
            *ok = true;
            return dt;
        }
    }
    // Text matching no date-time picture is retried as a date and taken at its start of day; if
    // that fails too, ok is false and an invalid QDateTime is returned.
    const QDate d = parseDate(t, ok);
    return *ok ? d.startOfDay() : QDateTime();
}

QString plainNumber(double v)
{
    // Fifteen significant digits hide the binary tail, so 0.1+0.2 shows as 0.3, and drop trailing
    // zeros; very large or tiny values come out in exponent form.
    QString s = QString::number(v, 'g', 15);
    return s;
}

// Classic date pictures say "mm" for months and "nn" (or "mm" after hours) for minutes; Qt
// says "MM" and "mm".
QString toQtDateFormat(const QString &format)
{
    QString out;
    // Decides whether an 'm' run means minutes: set by an 'h' run, cleared by m, y, d, s and z
    // runs. "hh:mm" stays "hh:mm", while "yyyy-mm-dd" becomes "yyyy-MM-dd".
    bool lastWasHour = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        // A quoted literal is copied inside single quotes, Qt's literal marker; an unclosed quote
        // runs to the end of the picture.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = format.indexOf(c, i + 1);
            const QString lit = format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            out += QLatin1Char('\'') + lit + QLatin1Char('\'');
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        int j = i;
        // Letters are taken in runs of the same letter regardless of case, and each run is
        // rewritten as a whole.
        while (j < format.size() && format.at(j).toLower() == c.toLower())
            ++j;
        const int run = j - i;
        const QChar lc = c.toLower();
        if (lc == QLatin1Char('m')) {
            out += QString(run, lastWasHour ? QLatin1Char('m') : QLatin1Char('M'));
            lastWasHour = false;
        } else if (lc == QLatin1Char('n')) {
            out += QString(run, QLatin1Char('m'));
        } else if (lc == QLatin1Char('y') || lc == QLatin1Char('d') || lc == QLatin1Char('s') ||
                   lc == QLatin1Char('z')) {
            out += QString(run, lc);
            lastWasHour = false;
        } else if (lc == QLatin1Char('h')) {
            out += QString(run, lc);
            lastWasHour = true;
        } else {
            // Any other character is copied with its run length unchanged.
            out += QString(run, c);
        }
        i = j;
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Number pictures

namespace
{
// One section of a number picture. intZeros counts the '0's before the point, minDecimals the
// decimals up to the last '0' after the point, and maxDecimals every placeholder after it;
// hasDigits is false when the section has no '0' or '#'.
struct Picture {
    QString prefix, suffix;
    int intZeros = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool hasPoint = false;
    bool thousands = false;
    bool hasDigits = false;
};

// Splits at ';' outside quotes into positive, negative and zero sections, keeping quotes for
// parsePicture: "#,##0;(#,##0)" gives two sections, and "0;" gives a second, empty one.
QStringList splitSections(const QString &format)
{
    QStringList sections;
    QString cur;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            sections << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    sections << cur;
    return sections;
}

Picture parsePicture(const QString &section)
{
    Picture p;
    // first and last are the positions of the first and last placeholder outside quotes; what lies
    // before is the prefix and what lies after is the suffix.
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (first < 0)
                first = i;
            last = i;
        }
        // A comma anywhere outside quotes, even in the prefix or suffix, turns grouping on.
        if (c == QLatin1Char(','))
            p.thousands = true;
    }
    // Drops quote marks and unquoted commas; quoted text keeps its commas.
    auto literal = [](const QString &s) {
        QString out;
        QChar quote;
        for (const QChar c : s) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                else
                    out += c;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c != QLatin1Char(',')) {
                out += c;
            }
        }
        return out;
    };
    if (first < 0) {
        p.prefix = literal(section);
        return p;
    }
    p.hasDigits = true;
    // A point right after the last placeholder ("0.") still counts.
    int end = last;
    if (end + 1 < section.size() && section.at(end + 1) == QLatin1Char('.'))
        ++end;
    p.prefix = literal(section.left(first));
    p.suffix = literal(section.mid(end + 1));
    bool afterPoint = false;
    // Example: "#,##0.00#" gives intZeros 1, minDecimals 2, maxDecimals 3 and thousands true.
    for (int i = first; i <= end; ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('.')) {
            afterPoint = true;
            p.hasPoint = true;
        } else if (c == QLatin1Char('0')) {
            if (afterPoint) {
                ++p.maxDecimals;
                p.minDecimals = p.maxDecimals;
            } else {
                ++p.intZeros;
            }
        } else if (c == QLatin1Char('#')) {
            if (afterPoint)
                ++p.maxDecimals;
        }
    }
    return p;
}

QString groupThousands(const QString &digits)
{
    QString out;
    const int n = digits.size();
    // A comma goes before each group of three counted from the right: "1234567" becomes
    // "1,234,567".
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}
} // namespace

QString formatFloat(const QString &format, double value)
{
    if (format.isEmpty())
        return plainNumber(value);
    if (!std::isfinite(value))
        return plainNumber(value);
    const QStringList sections = splitSections(format);
    QString section = sections.value(0);
    bool negative = value < 0;
    double v = std::fabs(value);
    bool signInPicture = false;
    // A non-empty negative section replaces the first one and carries its own sign, so no '-' is
    // added later; the absolute value is what gets formatted.
    if (negative && sections.size() > 1 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
        signInPicture = true;
    }
    Picture p = parsePicture(section);
    if (!p.hasDigits)
        return p.prefix; // a picture without placeholders is a fixed text
    // Round half away from zero to the kept decimals.
    const double scale = std::pow(10.0, p.maxDecimals);
    // Through 15 significant digits first, so that 2.675 rounds to 2.68 as written.
    double rounded = std::round(QString::number(v * scale, 'g', 15).toDouble()) / scale;
    // The zero section applies when the value rounds to 0 at the chosen section's decimals: with
    // "0.00;-0.00;Nil", 0.004 and -0.004 both show as Nil.
    if (rounded == 0 && sections.size() > 2 && !sections.at(2).isEmpty()) {
        const Picture z = parsePicture(sections.at(2));
        if (!z.hasDigits)
            return z.prefix;
        p = z;
        negative = false;
        signInPicture = false;
        rounded = 0;
    }
    // A negative value that rounds to zero loses its sign, so -0.001 with "0.00" shows 0.00.
    if (rounded == 0)
        negative = false;
    // Fixed notation at maxDecimals, then trailing zeros beyond minDecimals are dropped: 2.5 with
    // "0.0#" gives "2.50", then "2.5".
    QString text = QString::number(rounded, 'f', p.maxDecimals);
    QString intPart = text.section(QLatin1Char('.'), 0, 0);
    QString decPart = p.maxDecimals > 0 ? text.section(QLatin1Char('.'), 1, 1) : QString();
    while (decPart.size() > p.minDecimals && decPart.endsWith(QLatin1Char('0')))
        decPart.chop(1);
    // With no '0' before the point a zero integer part is left out, so 0.5 with "#.00" shows
    // ".50".
    if (intPart == QLatin1String("0") && p.intZeros == 0)
        intPart.clear();
    while (intPart.size() < p.intZeros)
        intPart.prepend(QLatin1Char('0'));
    if (p.thousands)
        intPart = groupThousands(intPart);
    QString number = intPart;
    if (!decPart.isEmpty())
        number += QLatin1Char('.') + decPart;
    // Reached when both parts are empty, as for 0 with "#.##"; the value still shows as 0.
    if (number.isEmpty())
        number = QStringLiteral("0");
    QString result = p.prefix + number + p.suffix;
    // The '-' goes before the prefix: -5 with "$0" gives "-$5".
    if (negative && !signInPicture)
        result.prepend(QLatin1Char('-'));
    return result;
}

// Decimals allowed by the first section only; -1 when there is no picture.
int formatDecimals(const QString &format)
{
    if (format.isEmpty())
        return -1;
    const Picture p = parsePicture(splitSections(format).value(0));
    return p.maxDecimals;
}

// ---------------------------------------------------------------------------------------------

Field::Field(ClientDataSet *dataSet, const QString &name, FieldType type, int size, FieldKind kind)
    : m_dataSet(dataSet), m_name(name), m_type(type), m_size(size), m_kind(kind)
{
}

int Field::index() const
{
    // Searches the dataset's fields for this object; -1 when the field is not among them, which
    // value and oldValue read as null.
    for (int i = 0; i < m_dataSet->fieldCount(); ++i)
        if (m_dataSet->field(i) == this)
            return i;
    return -1;
}

bool Field::isNumeric() const
{
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
    case FieldType::Float:
    case FieldType::Currency:
        return true;
    default:
        return false;
    }
}

bool Field::isFloating() const
{
    return m_type == FieldType::Float || m_type == FieldType::Currency;
}
bool Field::isTextual() const
{
    return m_type == FieldType::Text || m_type == FieldType::Memo;
}
bool Field::isDateLike() const
{
    return m_type == FieldType::Date || m_type == FieldType::DateTime;
}
bool Field::isBlob() const
{
    return m_type == FieldType::Memo || m_type == FieldType::Binary;
}

Qt::Alignment Field::alignment() const
{
    // A zero m_alignment means none was set; numbers then align right, everything else left.
    if (m_alignment)
        return m_alignment;
    return isNumeric() ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter;
}

bool Field::canModify() const
{
    // Calculated and lookup fields are never modifiable, and a closed or read-only dataset refuses
    // changes to any field.
    return !m_readOnly && m_kind == FieldKind::Data && m_dataSet->isActive() && !m_dataSet->isReadOnly();
}

void Field::setLookup(const QString &keyFields, ClientDataSet *lookupDataSet, const QString &lookupKeyFields,
                      const QString &lookupResultField)
{
    // Only stores the settings and changes the kind; no value is looked up here, and canModify
    // becomes false.
    m_kind = FieldKind::Lookup;
    m_keyFields = keyFields;
    m_lookupDataSet = lookupDataSet;
    m_lookupKeyFields = lookupKeyFields;
    m_lookupResultField = lookupResultField;
}

QVariant Field::convert(const QVariant &in) const
{
    // Null or invalid input gives null for every field type.
    if (!in.isValid() || in.isNull())
        return QVariant();
    // Builds the refusal for input that does not fit the type; callers throw it.
    const auto bad = [&](const QString &what) -> DataSetError {
        return DataSetError(
            QStringLiteral("'%1' 不是字段 '%2' 的有效%3").arg(in.toString(), displayLabel(), what));
    };
    const bool isText = in.typeId() == QMetaType::QString;
    switch (m_type) {
    case FieldType::Text:
    case FieldType::Memo: {
        QString s;
        // Non-text values get the same texts asString gives, so a date stored into a text field
        // reads yyyy-MM-dd.
        if (in.typeId() == QMetaType::QDate)
            s = in.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        else if (in.typeId() == QMetaType::QDateTime)
            s = in.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        else if (in.typeId() == QMetaType::Double)
            s = plainNumber(in.toDouble());
        else if (in.typeId() == QMetaType::Bool)
            s = in.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else
            s = in.toString();
        // A value longer than the field is refused rather than cut: cutting would lose data
        // the user never sees go.
        if (m_type == FieldType::Text && m_size > 0 && s.size() > m_size)
            throw DataSetError(
                QStringLiteral("'%1' 超过字段 '%2' 的长度 %3").arg(s, displayLabel()).arg(m_size));
        return s;
    }
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc: {
        qint64 v = 0;
        if (isText) {
            const QString t = stripNumberText(in.toString());
            if (t.isEmpty())
                return QVariant();
            bool ok = false;
            v = t.toLongLong(&ok);
            if (!ok) {
                const double d = t.toDouble(&ok);
                // The 9.2e18 bound keeps the rounded value inside the qint64 range.
                if (!ok || !std::isfinite(d) || std::fabs(d) > 9.2e18)
                    throw bad(QStringLiteral("整数"));
                v = qRound64(d);
            }
        } else if (in.typeId() == QMetaType::Bool) {
            v = in.toBool() ? 1 : 0;
        } else if (in.typeId() == QMetaType::Double || in.typeId() == QMetaType::Float) {
            const double d = in.toDouble();
            if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
                throw bad(QStringLiteral("整数"));
            v = qRound64(d);
        } else {
            bool ok = false;
            v = in.toLongLong(&ok);
            if (!ok)
                throw bad(QStringLiteral("整数"));
        }
        // An integer column holds 64 bits: a document's ID is its number's digits, eleven of
        // them once a month passes 9,999 documents of a kind.
        if (m_type != FieldType::SmallInt)
            return v;
        // Only SmallInt is range-checked: 32767 passes, 40000 throws.
        const qint64 lo = -32768;
        const qint64 hi = 32767;
        if (v < lo || v > hi)
            throw DataSetError(QStringLiteral("%1 超出字段 '%2' 的范围 (%3 到 %4)")
                                   .arg(v)
                                   .arg(displayLabel())
                                   .arg(lo)
                                   .arg(hi));
        return v;
    }
    case FieldType::Float:
    case FieldType::Currency: {
        double d = 0;
        bool ok = true;
        if (isText) {
            const QString t = stripNumberText(in.toString());
            // Text that is empty after stripping becomes null, not 0.
            if (t.isEmpty())
                return QVariant();
            d = t.toDouble(&ok);
        } else if (in.typeId() == QMetaType::Bool) {
            d = in.toBool() ? 1 : 0;
        } else {
            d = in.toDouble(&ok);
        }
        if (!ok || !std::isfinite(d))
            throw bad(QStringLiteral("数值"));
        // Currency keeps four decimals: 1.23456 becomes 1.2346.
        if (m_type == FieldType::Currency)
            d = std::round(d * 10000.0) / 10000.0;
        return d;
    }
    case FieldType::Date: {
        // An invalid date is stored as null rather than refused; a date-time keeps only its date
        // part.
        if (in.typeId() == QMetaType::QDate)
            return in.toDate().isValid() ? in : QVariant();
        if (in.typeId() == QMetaType::QDateTime)
            return in.toDateTime().isValid() ? QVariant(in.toDateTime().date()) : QVariant();
        const QString t = in.toString().trimmed();
        if (t.isEmpty())
            return QVariant();
        bool ok = false;
        const QDate d = parseDate(t, &ok);
        if (!ok)
            throw bad(QStringLiteral("日期 (yyyy-MM-dd)"));
        return d;
    }
    case FieldType::DateTime: {
        if (in.typeId() == QMetaType::QDateTime)
            return in.toDateTime().isValid() ? in : QVariant();
        if (in.typeId() == QMetaType::QDate)
            return in.toDate().isValid() ? QVariant(in.toDate().startOfDay()) : QVariant();
        const QString t = in.toString().trimmed();
        if (t.isEmpty())
            return QVariant();
        bool ok = false;
        const QDateTime dt = parseDateTime(t, &ok);
        if (!ok)
            throw bad(QStringLiteral("日期时间"));
        return dt;
    }
    case FieldType::Boolean: {
        if (in.typeId() == QMetaType::Bool)
            return in;
        if (isText) {
            // Text is matched case-insensitively against fixed yes and no words; any other
            // non-empty text is refused.
            const QString t = in.toString().trimmed().toLower();
            if (t.isEmpty())
                return QVariant();
            if (t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("yes") ||
                t == QLatin1String("y") || t == QLatin1String("1") || t == QStringLiteral("是") ||
                t == QStringLiteral("真"))
                return true;
            if (t == QLatin1String("false") || t == QLatin1String("f") || t == QLatin1String("no") ||
                t == QLatin1String("n") || t == QLatin1String("0") || t == QStringLiteral("否") ||
                t == QStringLiteral("假"))
                return false;
            throw bad(QStringLiteral("逻辑值"));
        }
        // Numbers count as true when non-zero: 2 gives true, 0.0 false.
        bool ok = false;
        const double d = in.toDouble(&ok);
        if (!ok)
            throw bad(QStringLiteral("逻辑值"));
        return d != 0;
    }
    case FieldType::Binary:
        // Byte arrays are kept as they are; anything else becomes the UTF-8 bytes of its text.
        if (in.typeId() == QMetaType::QByteArray)
            return in;
        return in.toString().toUtf8();
    }
    return in;
}

bool Field::isNull() const
{
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QVariant Field::value() const
{
    // Reads the dataset's current record at this field's position.
    const int i = index();
    return i < 0 ? QVariant() : m_dataSet->currentValue(i);
}

void Field::setValue(const QVariant &value)
{
    // Writes through the dataset, which holds the record values.
    m_dataSet->setCurrentValue(*this, value);
}

QVariant Field::oldValue() const
{
    // Reads the dataset's originalValue at this field's position.
    const int i = index();
    return i < 0 ? QVariant() : m_dataSet->originalValue(i);
}

QString Field::asString() const
{
    // The plain text of the value, independent of any picture: floats with 15 significant digits,
    // dates as yyyy-MM-dd, booleans as True or False; null gives an empty string.
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    switch (m_type) {
    case FieldType::Float:
    case FieldType::Currency:
        return plainNumber(v.toDouble());
    case FieldType::Date:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case FieldType::DateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Binary:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

void Field::setAsString(const QString &text)
{
    // Empty text clears a non-text field to null, while a text or memo field stores the empty
    // string; other text goes on as a QString.
    if (text.isEmpty() && !isTextual()) {
        setValue(QVariant());
        return;
    }
    setValue(text);
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return 0;
    // Doubles round half away from zero, so 2.5 gives 3; null gives 0.
    if (v.typeId() == QMetaType::Double)
        return qRound64(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        // Text is read like convert reads it, a decimal text being rounded; only unreadable text
        // throws.
        const QString t = stripNumberText(v.toString());
        qint64 r = t.toLongLong(&ok);
        if (ok)
            return r;
        const double d = t.toDouble(&ok);
        if (!ok)
            throw DataSetError(QStringLiteral("'%1' 不是有效的整数").arg(v.toString()));
        return qRound64(d);
    }
    return v.toLongLong();
}

double Field::asFloat() const
{
    const QVariant v = value();
    // Null and empty text give 0, booleans 1 or 0; text that is not a number throws DataSetError.
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString) {
        const QString t = stripNumberText(v.toString());
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok)
            throw DataSetError(QStringLiteral("'%1' 不是有效的数值").arg(v.toString()));
        return d;
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    return v.toDouble();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    // A stored date-time yields its date; text is parsed with the same pictures as convert.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    bool ok = false;
    const QDate d = parseDate(v.toString(), &ok);
    if (!ok)
        throw DataSetError(QStringLiteral("'%1' 不是有效的日期").arg(v.toString()));
    return d;
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    bool ok = false;
    const QDateTime d = parseDateTime(v.toString(), &ok);
    if (!ok)
        throw DataSetError(QStringLiteral("'%1' 不是有效的日期时间").arg(v.toString()));
    return d;
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return false;
    // Text counts as true only for a few words (true, 1, yes and one other); any other text,
    // including t or y, gives false rather than throwing.
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes") ||
               t == QStringLiteral("是");
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return v.toDouble() != 0;
}

QString Field::formatted(const QString &format, bool forDisplay) const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    // The order matters: number picture first, then date pictures, then the midnight rule for
    // display, then a two-part boolean picture, and asString for everything else.
    if (isNumeric()) {
        if (format.isEmpty()) {
            if (isFloating())
                return plainNumber(v.toDouble());
            // Integers without a picture print as whole numbers, never in exponent form.
            return QString::number(v.toLongLong());
        }
        return formatFloat(format, v.toDouble());
    }
    if (m_type == FieldType::Date && !format.isEmpty())
        return v.toDate().toString(toQtDateFormat(format));
    if (m_type == FieldType::DateTime && !format.isEmpty())
        return v.toDateTime().toString(toQtDateFormat(format));
    if (m_type == FieldType::DateTime && forDisplay) {
        const QDateTime dt = v.toDateTime();
        // Midnight shows as a plain date, as users expect of date-time columns.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    }
    // A two-part picture such as "Yes;No" shows its first part for true and its second for false.
    if (m_type == FieldType::Boolean && !format.isEmpty() && format.contains(QLatin1Char(';'))) {
        return v.toBool() ? format.section(QLatin1Char(';'), 0, 0) : format.section(QLatin1Char(';'), 1, 1);
    }
    return asString();
}

QString Field::displayText() const
{
    // onGetText takes over entirely when set; a non-null binary value shows a fixed text rather
    // than its bytes.
    if (onGetText)
        return onGetText(*this, true);
    if (m_type == FieldType::Binary && !isNull())
        return QStringLiteral("(二进制)");
    return formatted(m_displayFormat, true);
}

QString Field::editText() const
{
    if (onGetText)
        return onGetText(*this, false);
    // Numbers edit with the edit format or, when it is empty, the display format; booleans use the
    // display format so their edit text matches what setEditText recognises; other types use only
    // the edit format.
    if (isNumeric())
        return formatted(m_editFormat.isEmpty() ? m_displayFormat : m_editFormat, false);
    if (m_type == FieldType::Boolean)
        return formatted(m_displayFormat, false);
    return formatted(m_editFormat, false);
}

void Field::setEditText(const QString &text)
{
    if (onSetText) {
        onSetText(*this, text);
        return;
    }
    // Trimmed text equal to either part of a two-part boolean display format maps back to true or
    // false; anything else falls through to setAsString.
    if (m_type == FieldType::Boolean && m_displayFormat.contains(QLatin1Char(';'))) {
        const QString t = text.trimmed();
        if (t == m_displayFormat.section(QLatin1Char(';'), 0, 0)) {
            setValue(true);
            return;
        }
        if (t == m_displayFormat.section(QLatin1Char(';'), 1, 1)) {
            setValue(false);
            return;
        }
    }
    setAsString(text);
}

} // namespace zq::dataset
