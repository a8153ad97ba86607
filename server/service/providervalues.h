#pragma once

#include "schema/fieldtype.h"

#include <QString>
#include <QVariant>

namespace zq::service
{

// Converts a value as SQLite returned it (null, qint64, double, QString, QByteArray) into
// the wire form of its field type: Date -> QDate, DateTime -> QDateTime, Boolean -> bool,
// Currency -> double rounded to 4 places, integers -> qint64, Float -> double,
// Text/Memo -> QString, Binary -> QByteArray. A value that does not fit its type is null.
QVariant toWireValue(const QVariant &raw, FieldType type);

// Type of a value whose column has no known type (expressions): from the value itself.
FieldType inferFieldType(const QVariant &raw);

// Type of a column from its declared SQLite type (STRICT tables: INTEGER, REAL, TEXT, BLOB).
FieldType fieldTypeFromDeclType(const QString &declType, bool *known);

// The server's "now": local time, or ZQ_FAKE_NOW ("yyyy-MM-dd HH:mm:ss") when set, so that
// tests can fix the clock.
QDateTime serverNow();

} // namespace zq::service
