#pragma once

struct sqlite3;

namespace zq::storage
{

// Registers on one connection the scalar functions that Jet-flavoured SQL calls and SQLite
// lacks (iif's friends: nz, cdate, format, year, datediff, mid, ...). The translator maps a
// few names to these (e.g. left -> jet_left); the list and the rules are in docs/sql-dialect.md.
// Throws StorageError when SQLite refuses a registration.
void registerJetFunctions(sqlite3 *db);

} // namespace zq::storage
