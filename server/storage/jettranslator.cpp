#include "server/storage/jettranslator.h"

namespace zq::storage {

// Temporary pass-through until the token translator lands.
QString translateJet(const QString &jetSql)
{
    return jetSql;
}

} // namespace zq::storage
