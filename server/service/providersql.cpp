/*
 * Implements the text test behind the statement guard and the quoting of SQLite identifiers that
 * generated statements rely on.
 */
#include "server/service/providersql.h"

namespace zq::service
{

bool isGuardRefused(const QString &sqlText)
{
    const QString upper = sqlText.toUpper();
    return upper.left(6) == QLatin1String("UPDATE") && !upper.contains(QLatin1String("SET"));
}

QString quoteIdentifier(const QString &name)
{
    QString escaped = name;
    escaped.replace(u'"', QLatin1String("\"\""));
    return u'"' + escaped + u'"';
}

} // namespace zq::service
