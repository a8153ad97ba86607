/*
 * Compiles a list of filter conditions against a dataset's fields and then tests records against
 * them. The constructor looks up each condition's field and refuses value texts that cannot be
 * read for that field's type. It then turns each condition into a Compiled entry via compile,
 * which parses the text once into the matching integer, number, date, date-time or truth slot.
 * accepts walks those entries in list order, evaluate picks the operator, and compare orders a
 * stored value against the parsed text. The static test runs compile and evaluate for a single
 * value without any dataset.
 */
#include "client/masterdata/filterevaluator.h"

#include "platform/dataset/clientdataset.h"

#include <QLocale>

namespace zq::masterdata
{

namespace
{

using dataset::DataSetError;

// Integer, SmallInt and AutoInc are all parsed and compared as 64-bit integers.
bool isIntegerType(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::SmallInt || type == FieldType::AutoInc;
}

// Float and Currency are parsed and compared as doubles.
bool isNumberType(FieldType type)
{
    return type == FieldType::Float || type == FieldType::Currency;
}

// Surrounding spaces are dropped. A text such as "12.5" or "1,000" fails, since toLongLong reads
// whole numbers only.
bool readInteger(const QString &text, qint64 *out)
{
    bool ok = false;
    *out = text.trimmed().toLongLong(&ok);
    return ok;
}

bool readNumber(const QString &text, double *out)
{
    QString t = text.trimmed();
    // Commas are stripped as thousands separators, so "1,234.5" reads as 1234.5. The C locale then
    // fixes the decimal point as '.' whatever the user's locale is.
    t.remove(QLatin1Char(','));
    bool ok = false;
    *out = QLocale::c().toDouble(t, &ok);
    return ok;
}

bool readDate(const QString &text, QDate *out)
{
    const QString t = text.trimmed();
    // Formats are tried in order and the first valid one wins. A text without zero padding fails
    // the first form and is read by the second; eight digits with no separator are read only by
    // the last.
    for (const char *format : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid()) {
            *out = d;
            return true;
        }
    }
    return false;
}

bool readDateTime(const QString &text, QDateTime *out)
{
    const QString t = text.trimmed();
    // Full date-time forms are tried first, with or without seconds, and then the ISO form with a
    // 'T'.
    for (const char *format : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd h:m:s", "yyyy-MM-dd hh:mm",
                               "yyyy-MM-dd h:m", "yyyy/M/d h:m:s", "yyyy/M/d h:m", "yyyy-MM-ddThh:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid()) {
            *out = dt;
            return true;
        }
    }
    // A bare date is accepted too and stands for the start of that day, so a date-only text
    // against a DateTime field compares as midnight.
    QDate d;
    if (readDate(t, &d)) {
        *out = d.startOfDay();
        return true;
    }
    return false;
}

// "True"/"False" in any case, or a number (0 is false); any other text counts as true.
bool readTruth(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    // Numeric texts such as "0" or "0.0" are false and "2" is true; commas are ignored, as in
    // readNumber.
    double n = 0;
    if (readNumber(t, &n))
        return n != 0;
    return true;
}

// An invalid variant and a null one both count as an empty field.
bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// Gives a three-way result of -1, 0 or 1 from operator< alone. With 0 as the second argument it
// clamps localeAwareCompare's result.
template <typename T> int sign(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

FilterEvaluator::FilterEvaluator(const dataset::ClientDataSet &dataSet,
                                 const QList<FilterCondition> &conditions)
{
    m_conditions.reserve(size_t(conditions.size()));
    for (const FilterCondition &condition : conditions) {
        // A condition whose field is not in the dataset keeps fieldIndex -1 and a null field, so
        // accepts counts it as failed. Its link is still kept, so the chain stays in order.
        const dataset::Field *field = dataSet.findField(condition.field);
        Compiled c;
        if (field) {
            // checkValue throws before the entry is stored, so a single unreadable value text
            // fails the whole constructor.
            checkValue(field->dataType(), condition.value, field->displayLabel());
            c = compile(field->dataType(), condition.op, condition.value);
            c.fieldIndex = field->index();
            // The Field pointer is kept so that isCurrentFor can notice a reopen that replaced the
            // field objects.
            c.field = field;
        }
        c.link = condition.link;
        m_conditions.push_back(c);
    }
}

bool FilterEvaluator::isCurrentFor(const dataset::ClientDataSet &dataSet) const
{
    // Only conditions with a found field are checked. The compiled data is stale when a position
    // lies past the current field count or holds a different Field object.
    for (const Compiled &c : m_conditions) {
        if (c.fieldIndex >= 0 &&
            (c.fieldIndex >= dataSet.fieldCount() || dataSet.field(c.fieldIndex) != c.field))
            return false;
    }
    return true;
}

bool FilterEvaluator::accepts(const dataset::Record &record) const
{
    // With no conditions the loop never runs, and every record passes.
    bool result = true;
    bool first = true;
    for (const Compiled &c : m_conditions) {
        // The first condition's link is ignored. Take [A, B or, C and]: if A is true, the call
        // returns true at B without looking at C. If A is false, B's result becomes the running
        // result, and C decides only when B was true.
        if (!first) {
            if (c.link == FilterLink::Or && result)
                return true;
            if (c.link == FilterLink::And && !result)
                return false;
        }
        first = false;
        // A condition whose field was not found always yields false here.
        result = c.fieldIndex >= 0 && evaluate(c, record.value(c.fieldIndex));
    }
    return result;
}

void FilterEvaluator::checkValue(FieldType type, const QString &value, const QString &caption)
{
    // An empty or blank text means "no value" and is valid for every type.
    if (value.trimmed().isEmpty())
        return;
    // Only integer, number, date and date-time fields are checked; every other field type accepts
    // any text.
    QString kind;
    if (isIntegerType(type)) {
        qint64 i = 0;
        if (!readInteger(value, &i))
            kind = QStringLiteral("整数");
    } else if (isNumberType(type)) {
        double n = 0;
        if (!readNumber(value, &n))
            kind = QStringLiteral("数值");
    } else if (type == FieldType::Date) {
        QDate d;
        if (!readDate(value, &d))
            kind = QStringLiteral("日期");
    } else if (type == FieldType::DateTime) {
        QDateTime dt;
        if (!readDateTime(value, &dt))
            kind = QStringLiteral("日期时间");
    }
    // The message names the field by its caption, quotes the text and names the kind of value
    // expected.
    if (!kind.isEmpty())
        throw DataSetError(QStringLiteral("“%1”的条件值“%2”不是有效的%3").arg(caption, value, kind));
}

QString FilterEvaluator::plainText(FieldType type, const QVariant &value)
{
    // A null field gives an empty string for every type.
    if (isNull(value))
        return {};
    switch (type) {
    case FieldType::Float:
    case FieldType::Currency:
        // The value is written with up to 15 significant digits and no grouping. For example,
        // 1234.5 gives "1234.5", and the sum 0.1+0.2 gives "0.3".
        return QString::number(value.toDouble(), 'g', 15);
    case FieldType::Date:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case FieldType::DateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Binary:
        // Binary contents are read as UTF-8 text.
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

bool FilterEvaluator::test(FieldType type, const QVariant &value, FilterOperator op, const QString &text)
{
    // Parses the text on every call, whereas the constructor path compiles each condition once.
    return evaluate(compile(type, op, text), value);
}

FilterEvaluator::Compiled FilterEvaluator::compile(FieldType type, FilterOperator op, const QString &text)
{
    Compiled c;
    c.type = type;
    c.op = op;
    c.text = text;
    // A blank text stays unparsed: the typed slots keep their defaults, and textEmpty decides the
    // comparisons.
    c.textEmpty = text.trimmed().isEmpty();
    if (c.textEmpty)
        return c;
    // Parse results are not checked here. The constructor has already refused bad texts through
    // checkValue; test keeps whatever the reader left, such as an invalid date.
    if (isIntegerType(type))
        readInteger(text, &c.integer);
    else if (isNumberType(type))
        readNumber(text, &c.number);
    else if (type == FieldType::Date)
        readDate(text, &c.date);
    else if (type == FieldType::DateTime)
        readDateTime(text, &c.dateTime);
    // The truth slot is filled for every type, but only compare's Boolean branch reads it.
    c.truth = readTruth(text);
    return c;
}

int FilterEvaluator::compare(const Compiled &c, const QVariant &value)
{
    // Booleans yield only 0 or 1, so Greater holds exactly when NotEqual does and Less never
    // holds. A null field counts as false, and an empty condition text means true.
    if (c.type == FieldType::Boolean) {
        const bool truth = isNull(value) ? false : value.toBool();
        return truth == (c.textEmpty ? true : c.truth) ? 0 : 1;
    }
    // Only the stored text is trimmed, not the condition text. A blank condition text is an
    // ordinary string here, so a blank field equals it.
    if (c.type == FieldType::Text || c.type == FieldType::Memo || c.type == FieldType::Binary)
        return sign(QString::localeAwareCompare(plainText(c.type, value).trimmed(), c.text), 0);
    // Numbers and dates: an empty field is below every value and equals an empty value text.
    if (isNull(value))
        return c.textEmpty ? 0 : -1;
    if (c.textEmpty)
        return 1;
    // The parsed slot is compared, never the raw text.
    if (isIntegerType(c.type))
        return sign(value.toLongLong(), c.integer);
    if (isNumberType(c.type))
        return sign(value.toDouble(), c.number);
    if (c.type == FieldType::Date)
        return sign(value.toDate(), c.date);
    // Any type not handled above, DateTime included, ends up here.
    return sign(value.toDateTime(), c.dateTime);
}

bool FilterEvaluator::evaluate(const Compiled &c, const QVariant &value)
{
    // Operators 0–5 go through compare with its type rules. The text operators work on plainText,
    // case-sensitive and untrimmed, so BeginsWith on a Date field sees "yyyy-MM-dd" text.
    switch (c.op) {
    case FilterOperator::Equal:
        return compare(c, value) == 0;
    case FilterOperator::NotEqual:
        return compare(c, value) != 0;
    case FilterOperator::Greater:
        return compare(c, value) > 0;
    case FilterOperator::GreaterOrEqual:
        return compare(c, value) >= 0;
    case FilterOperator::Less:
        return compare(c, value) < 0;
    case FilterOperator::LessOrEqual:
        return compare(c, value) <= 0;
    case FilterOperator::BeginsWith:
        return plainText(c.type, value).startsWith(c.text, Qt::CaseSensitive);
    case FilterOperator::NotBeginsWith:
        return !plainText(c.type, value).startsWith(c.text, Qt::CaseSensitive);
    case FilterOperator::EndsWith:
        return plainText(c.type, value).endsWith(c.text, Qt::CaseSensitive);
    case FilterOperator::NotEndsWith:
        return !plainText(c.type, value).endsWith(c.text, Qt::CaseSensitive);
    case FilterOperator::Contains:
        return plainText(c.type, value).contains(c.text, Qt::CaseSensitive);
    case FilterOperator::NotContains:
        return !plainText(c.type, value).contains(c.text, Qt::CaseSensitive);
    }
    // Reached only for an operator value outside the enumerators; such a condition fails.
    return false;
}

} // namespace zq::masterdata
