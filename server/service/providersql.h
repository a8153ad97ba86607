#pragma once

#include <QString>

namespace zq::service
{

// The update target of a dataset: the first table named after FROM in its SQL text (the
// first table of a join; opening parentheses skipped). FROM is sought outside literals,
// comments and parenthesised sub-queries first, then anywhere. Brackets, double quotes
// and back-ticks around the name are removed; an owner prefix ("dbo.T") is dropped.
// Empty when the text names no table.
QString updateTargetTable(const QString &sqlText);

// The statement guard: true when the text must not run (its first six characters, upper
// case, are "UPDATE" and "SET" appears nowhere in it).
bool isGuardRefused(const QString &sqlText);

// "name" with embedded quotes doubled: safe to place in SQLite text.
QString quoteIdentifier(const QString &name);

} // namespace zq::service
