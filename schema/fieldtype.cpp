/*
 * Converts FieldType and UpdateRole values to and from their lower-case names by scanning two
 * fixed pair tables. The name lookups ignore case and report failure rather than guessing.
 */
#include "schema/fieldtype.h"

#include <array>
#include <utility>

namespace zq
{

namespace
{
// Each of the eleven FieldType values appears exactly once here, so each direction has a single
// answer. Entry order affects only scan time.
constexpr std::array<std::pair<FieldType, const char *>, 11> kTypeNames{{
    {FieldType::Text, "text"},
    {FieldType::Integer, "integer"},
    {FieldType::SmallInt, "smallint"},
    {FieldType::Float, "float"},
    {FieldType::Currency, "currency"},
    {FieldType::Date, "date"},
    {FieldType::DateTime, "datetime"},
    {FieldType::Boolean, "boolean"},
    {FieldType::Memo, "memo"},
    {FieldType::Binary, "binary"},
    {FieldType::AutoInc, "autoinc"},
}};
constexpr std::array<std::pair<UpdateRole, const char *>, 4> kRoleNames{{
    {UpdateRole::Key, "key"},
    {UpdateRole::Identity, "identity"},
    {UpdateRole::Data, "data"},
    {UpdateRole::Display, "display"},
}};
} // namespace

QString fieldTypeName(FieldType type)
{
    for (const auto &[t, n] : kTypeNames)
        if (t == type)
            return QString::fromLatin1(n);
    return {};
}

// On no match *type is left untouched and false is returned, so callers must test the result.
// "TEXT" and "text" both give Text.
bool fieldTypeFromName(const QString &name, FieldType *type)
{
    for (const auto &[t, n] : kTypeNames) {
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
            *type = t;
            return true;
        }
    }
    return false;
}

QString updateRoleName(UpdateRole role)
{
    for (const auto &[r, n] : kRoleNames)
        if (r == role)
            return QString::fromLatin1(n);
    return {};
}

bool updateRoleFromName(const QString &name, UpdateRole *role)
{
    for (const auto &[r, n] : kRoleNames) {
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
            *role = r;
            return true;
        }
    }
    return false;
}

} // namespace zq
