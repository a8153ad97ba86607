#pragma once

#include <QString>

namespace zq::schema
{

// The table a change set is written to: the first table named after FROM in a dataset's SQL
// text (the first table of a join; opening parentheses skipped). FROM is sought outside
// literals, comments and parenthesised sub-queries first, then anywhere. Brackets, double
// quotes and back-ticks around the name are removed; an owner prefix ("dbo.T") is dropped.
// Empty when the text names no table. The catalogue and the server's change sets both use it.
QString updateTargetTable(const QString &sqlText);

} // namespace zq::schema
