/*
 * Gives filter operators and links their labels and decides, from a field's type, which operators
 * a condition on that field may offer.
 */
#include "client/masterdata/filtercondition.h"

namespace zq::masterdata
{

const QList<FilterOperator> &allFilterOperators()
{
    // The list is in code order, so each operator's index equals its code. filterOperatorsFor
    // depends on this order.
    static const QList<FilterOperator> all = {
        FilterOperator::Equal,          FilterOperator::NotEqual,      FilterOperator::Greater,
        FilterOperator::GreaterOrEqual, FilterOperator::Less,          FilterOperator::LessOrEqual,
        FilterOperator::BeginsWith,     FilterOperator::NotBeginsWith, FilterOperator::EndsWith,
        FilterOperator::NotEndsWith,    FilterOperator::Contains,      FilterOperator::NotContains,
    };
    return all;
}

QString filterOperatorLabel(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Equal:
        return QStringLiteral("等于");
    case FilterOperator::NotEqual:
        return QStringLiteral("不等于");
    case FilterOperator::Greater:
        return QStringLiteral("大于");
    case FilterOperator::GreaterOrEqual:
        return QStringLiteral("大于或等于");
    case FilterOperator::Less:
        return QStringLiteral("小于");
    case FilterOperator::LessOrEqual:
        return QStringLiteral("小于或等于");
    case FilterOperator::BeginsWith:
        return QStringLiteral("始于");
    case FilterOperator::NotBeginsWith:
        return QStringLiteral("并非起始于");
    case FilterOperator::EndsWith:
        return QStringLiteral("止于");
    case FilterOperator::NotEndsWith:
        return QStringLiteral("并非结束于");
    case FilterOperator::Contains:
        return QStringLiteral("包含");
    case FilterOperator::NotContains:
        return QStringLiteral("不包含");
    }
    // A value outside the enumerators yields an empty label.
    return {};
}

QString filterLinkLabel(FilterLink link)
{
    // Any link other than Or is labelled as And.
    return link == FilterLink::Or ? QStringLiteral("或者") : QStringLiteral("并且");
}

QList<FilterOperator> filterOperatorsFor(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Date:
    case FieldType::DateTime:
        // The first six entries, Equal through LessOrEqual, are the pure comparisons.
        return allFilterOperators().mid(0, 6);
    case FieldType::Boolean:
        return {FilterOperator::Equal, FilterOperator::NotEqual};
    case FieldType::Binary:
        return {};
    case FieldType::Text:
    case FieldType::Memo:
        break;
    }
    // Text, Memo and any type not listed above get all twelve operators.
    return allFilterOperators();
}

} // namespace zq::masterdata
