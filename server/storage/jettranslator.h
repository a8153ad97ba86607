#pragma once

#include <QString>

namespace zq::storage
{

// Translates Jet-flavoured SQL text into SQLite text. Token based: string literals,
// quoted and bracketed identifiers and comments pass through untouched. Throws
// StorageError naming the construct it cannot translate. Results are cached per text
// (thread-safe; at most about 16 MB, texts over 64 KiB not at all), so translating the same
// text again costs a hash lookup.
QString translateJet(const QString &jetSql);

} // namespace zq::storage
