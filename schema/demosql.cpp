/*
 * Turns QVariant values into SQL literal text and joins them into INSERT statements appended to a
 * statement list. demoInsert converts each value with demoSqlValue in the given order, so values
 * must line up with columns.
 */
#include "schema/demosql.h"

#include "schema/tables_builder.h"

namespace zq::schema::detail
{

QString demoSqlValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::QString:
        return sqlText(v.toString());
    case QMetaType::QByteArray:
        // Bytes become a hex literal: 0x0A 0xFF gives X'0aff'.
        return QStringLiteral("X'") + QString::fromLatin1(v.toByteArray().toHex()) + QLatin1Char('\'');
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
        // Always exactly two decimals: 2.5 gives 2.50 and 3.14159 gives 3.14.
        return QString::number(v.toDouble(), 'f', 2);
    default:
        return v.toString();
    }
}

void demoInsert(QStringList &out, const QString &table, const QStringList &columns,
                const QVariantList &values)
{
    QStringList sql;
    for (const QVariant &v : values)
        sql << demoSqlValue(v);
    out << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
               .arg(table, columns.join(QStringLiteral(", ")), sql.join(QStringLiteral(", ")));
}

} // namespace zq::schema::detail
