#pragma once

#include "schema/updatetarget.h"

#include <QString>

namespace zq::service
{

// The update target of a dataset's text (one rule for the catalogue and the server).
using schema::updateTargetTable;

// The statement guard: true when the text must not run (its first six characters, upper
// case, are "UPDATE" and "SET" appears nowhere in it).
bool isGuardRefused(const QString &sqlText);

// "name" with embedded quotes doubled: safe to place in SQLite text.
QString quoteIdentifier(const QString &name);

} // namespace zq::service
