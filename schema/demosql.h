#pragma once

// Internal helper of the demo data files: rows written as SQL insert statements.

#include <QStringList>
#include <QVariant>

namespace zq::schema::detail
{

// A value as SQL text: NULL, a quoted text, X'..' for bytes, 0/1 for truths, numbers with
// two decimals at most.
QString demoSqlValue(const QVariant &v);
// "INSERT INTO table (columns) VALUES (values)" appended to out.
void demoInsert(QStringList &out, const QString &table, const QStringList &columns, const QVariantList &values);

} // namespace zq::schema::detail
