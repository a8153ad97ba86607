/*
 * Converts values read from SQLite into the wire form of a field's type, maps declared or observed
 * column types to field types, and supplies the server's clock. toWireValue relies on
 * parseDateTime for text dates. inferFieldType serves columns with no declared type, and
 * fieldTypeFromDeclType serves those with one. No conversion here throws: a value that cannot be
 * read as its type becomes a null QVariant.
 */
#include "server/service/providervalues.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace zq::service
{

namespace
{

// Tries each format in turn and returns the first valid parse, so the stricter layouts win over
// the loose single-digit one.
QDateTime parseDateTime(const QString &text)
{
    const QString s = text.trimmed();
    for (const char *fmt : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz",
                            "yyyy-MM-dd HH:mm", "yyyy-M-d H:m:s"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(fmt));
        if (dt.isValid())
            return dt;
    }
    // When no format fits, a text whose first ten characters form yyyy-MM-dd, followed by
    // anything, gives midnight of that day. Otherwise the result is an invalid QDateTime, which
    // callers turn into null.
    const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.startOfDay() : QDateTime();
}

} // namespace

QVariant toWireValue(const QVariant &raw, FieldType type)
{
    if (raw.isNull() || !raw.isValid())
        return {};
    const int id = raw.typeId();
    const bool isText = id == QMetaType::QString;
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        if (id == QMetaType::QByteArray)
            return QString::fromUtf8(raw.toByteArray());
        return raw.toString();
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc: {
        // A double rounds half away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        if (id == QMetaType::Double)
            return qint64(std::llround(raw.toDouble()));
        bool ok = false;
        const qint64 v = raw.toLongLong(&ok);
        if (ok)
            return v;
        // Text that is not a whole number, such as "12.6", is read as a double and rounded to 13.
        // Unreadable text gives null.
        const double d = raw.toString().toDouble(&ok);
        return ok ? QVariant(qint64(std::llround(d))) : QVariant();
    }
    case FieldType::Float: {
        bool ok = false;
        const double v = raw.toDouble(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    case FieldType::Currency: {
        bool ok = false;
        const double v = raw.toDouble(&ok);
        // Rounds to four places. For example, 1.23456 * 10000 = 12345.6, which rounds to 12346 and
        // divides back to 1.2346.
        return ok ? QVariant(std::round(v * 10000.0) / 10000.0) : QVariant();
    }
    case FieldType::Date: {
        // Only text is converted; an integer or double stored for a date yields null. A full
        // date-time text fails the ten-character test only when malformed, and then parseDateTime
        // may still recover its date part.
        if (isText) {
            const QDate d = QDate::fromString(raw.toString().left(10), QStringLiteral("yyyy-MM-dd"));
            if (d.isValid())
                return d;
            const QDateTime dt = parseDateTime(raw.toString());
            return dt.isValid() ? QVariant(dt.date()) : QVariant();
        }
        return {};
    }
    case FieldType::DateTime: {
        if (isText) {
            const QDateTime dt = parseDateTime(raw.toString());
            return dt.isValid() ? QVariant(dt) : QVariant();
        }
        return {};
    }
    case FieldType::Boolean:
        if (isText) {
            const QString s = raw.toString().trimmed().toLower();
            // Text counts as true for "true", "yes" or any nonzero integer text. "false", "no" and
            // unparsable text give false, because toLongLong returns 0 for them.
            return s == u"true" || s == u"yes" || (s.toLongLong() != 0);
        }
        // A numeric value is true when nonzero, so 0.5 is true and 0 is false.
        return raw.toDouble() != 0.0;
    case FieldType::Binary:
        if (id == QMetaType::QByteArray)
            return raw;
        // A non-blob value is stored as the UTF-8 bytes of its text form.
        return raw.toString().toUtf8();
    }
    // Reached only for a type outside the cases above; the raw value passes through unchanged.
    return raw;
}

FieldType inferFieldType(const QVariant &raw)
{
    // SQLite integers map to Integer, reals to Float and blobs to Binary. Text and anything else,
    // including a null value, map to Text.
    switch (raw.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return FieldType::Integer;
    case QMetaType::Double:
        return FieldType::Float;
    case QMetaType::QByteArray:
        return FieldType::Binary;
    default:
        return FieldType::Text;
    }
}

FieldType fieldTypeFromDeclType(const QString &declType, bool *known)
{
    // The tests run in order and the first match wins. So "BIGINT" is Integer, and "DATETIME" or
    // "TIMESTAMP" becomes DateTime before the broader DATE test can claim it.
    const QString t = declType.trimmed().toUpper();
    *known = true;
    if (t.contains(QLatin1String("INT")))
        return FieldType::Integer;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
        t.contains(QLatin1String("DOUB")))
        return FieldType::Float;
    if (t.contains(QLatin1String("DATETIME")) || t.contains(QLatin1String("TIMESTAMP")))
        return FieldType::DateTime;
    if (t.contains(QLatin1String("DATE")))
        return FieldType::Date;
    if (t.contains(QLatin1String("BOOL")))
        return FieldType::Boolean;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) ||
        t.contains(QLatin1String("CLOB")))
        return FieldType::Text;
    if (t.contains(QLatin1String("BLOB")))
        return FieldType::Binary;
    *known = false;
    return FieldType::Text;
}

QDateTime serverNow()
{
    // An unset, blank or unparsable ZQ_FAKE_NOW falls back to the real local clock.
    const QString fake = qEnvironmentVariable("ZQ_FAKE_NOW").trimmed();
    if (!fake.isEmpty()) {
        const QDateTime dt = QDateTime::fromString(fake, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (dt.isValid())
            return dt;
    }
    return QDateTime::currentDateTime();
}

} // namespace zq::service
