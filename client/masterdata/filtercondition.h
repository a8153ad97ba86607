#pragma once

#include "schema/fieldtype.h"

#include <QList>
#include <QString>

namespace zq::masterdata
{

// The operators of a filter condition, by their code (the order of the operator box).
enum class FilterOperator {
    Equal = 0,
    NotEqual = 1,
    Greater = 2,
    GreaterOrEqual = 3,
    Less = 4,
    LessOrEqual = 5,
    BeginsWith = 6,
    NotBeginsWith = 7,
    EndsWith = 8,
    NotEndsWith = 9,
    Contains = 10,
    NotContains = 11,
};

// How a condition joins the running result of the conditions before it.
enum class FilterLink { And = 0, Or = 1 };

// One condition of a filter: the link (read for every condition but the first), the dataset
// field's name, the operator and the value text as the user typed or chose it. Conditions are
// kept as values, not as joined text, so a value may hold any character, ";" included.
struct FilterCondition {
    FilterLink link = FilterLink::And;
    QString field;
    FilterOperator op = FilterOperator::Equal;
    QString value;
    bool operator==(const FilterCondition &) const = default;
};

// Every operator in code order, and its label ("等于" … "不包含").
const QList<FilterOperator> &allFilterOperators();
QString filterOperatorLabel(FilterOperator op);
// The link's label: "并且" or "或者".
QString filterLinkLabel(FilterLink link);
// The operators a field of the type may be filtered with: numbers and dates compare only,
// truth values test (in)equality only, binary values (pictures) none, texts all twelve.
QList<FilterOperator> filterOperatorsFor(FieldType type);

} // namespace zq::masterdata
