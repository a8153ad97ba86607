#include "server/storage/jetfunctions.h"

#include "server/storage/database.h"

#include <sqlite3.h>

namespace zq::storage {

void registerJetFunctions(sqlite3 *)
{
}

} // namespace zq::storage
