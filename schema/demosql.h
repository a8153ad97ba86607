#pragma once

// Internal helper of the demo data files: rows written as SQL insert statements.

#include <QStringList>
#include <QVariant>
#include <cmath>

namespace zq::schema::detail
{

// A value as SQL text: NULL, a quoted text, X'..' for bytes, 0/1 for truths, numbers with
// two decimals at most.
QString demoSqlValue(const QVariant &v);
// "INSERT INTO table (columns) VALUES (values)" appended to out.
void demoInsert(QStringList &out, const QString &table, const QStringList &columns,
                const QVariantList &values);

// The short names the demo files write their rows with.
inline void insert(QStringList &out, const QString &table, const QStringList &columns,
                   const QVariantList &values)
{
    demoInsert(out, table, columns, values);
}
// An amount rounded to cents.
inline double money(double v)
{
    return std::round(v * 100.0) / 100.0;
}
inline QString u(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace zq::schema::detail
