#pragma once

// The engine's own error text as a StorageError, for the storage classes that call it.

#include <QString>

struct sqlite3;

namespace zq::storage
{

// The engine's message for the last failure on db ("out of memory" without a handle).
QString engineMessage(sqlite3 *db);
// Throws StorageError with the engine's message (after context, when given) and code rc.
[[noreturn]] void throwEngine(sqlite3 *db, int rc, const QString &context = {});

} // namespace zq::storage
