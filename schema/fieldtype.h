#pragma once

#include <QString>

namespace zq
{

// Column and field types shared by the database schema, the wire protocol and the client
// datasets. The names travel on the wire with every field description.
enum class FieldType {
    Text,     // text n: at most n characters
    Integer,  // 32-bit signed
    SmallInt, // 16-bit signed
    Float,    // 8-byte floating point
    Currency, // fixed point, four decimal places
    Date,     // 'YYYY-MM-DD'
    DateTime, // 'YYYY-MM-DD HH:MM:SS'
    Boolean,  // yes/no, stored 0/1
    Memo,     // long text
    Binary,   // long binary
    AutoInc,  // 32-bit integer assigned by the database on insert
};

// "text", "integer", "smallint", "float", "currency", "date", "datetime", "boolean",
// "memo", "binary", "autoinc".
QString fieldTypeName(FieldType type);
// Inverse of fieldTypeName (case-insensitive); returns false for an unknown name.
bool fieldTypeFromName(const QString &name, FieldType *type);

// Update role of a provider field (what goes into generated WHERE clauses and SET lists).
enum class UpdateRole { Key, Identity, Data, Display };
QString updateRoleName(UpdateRole role); // "key", "identity", "data", "display"
bool updateRoleFromName(const QString &name, UpdateRole *role);

} // namespace zq
