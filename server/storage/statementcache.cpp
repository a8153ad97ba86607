/*
 * Returns idle statements to the LRU list and closes the cache. give() first resets a statement
 * and clears its bindings, so a later take() gets a clean statement.
 */
#include "server/storage/statementcache.h"

#include <sqlite3.h>

namespace zq::storage
{

void StatementCache::give(const QString &sql, sqlite3_stmt *stmt)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (m_closed || sql.size() > kMaxCachedChars || m_index.contains(sql)) {
        sqlite3_finalize(stmt);
        return;
    }
    m_order.emplace_front(sql, stmt);
    m_index.insert(sql, m_order.begin());
    // With 256 entries already held, a 257th evicts and finalises the oldest one at the back.
    while (int(m_order.size()) > kCapacity) {
        m_index.remove(m_order.back().first);
        sqlite3_finalize(m_order.back().second);
        m_order.pop_back();
    }
}

void StatementCache::close()
{
    for (auto &entry : m_order)
        sqlite3_finalize(entry.second);
    m_order.clear();
    m_index.clear();
    m_closed = true;
}

} // namespace zq::storage
