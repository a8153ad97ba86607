#pragma once

#include <QHash>
#include <QString>
#include <list>
#include <utility>

struct sqlite3_stmt;

namespace zq::storage
{

// Idle prepared statements of one connection keyed by SQL text, least recently used evicted.
// Shared by the connection and its statements so that a statement outliving its connection
// finalises itself instead of returning into a closed cache.
class StatementCache
{
public:
    static constexpr int kCapacity = 256;
    // Longer texts are prepared afresh each time: real statements are far shorter, and 256
    // statements of a megabyte each (key, SQL copy and parse) would hold gigabytes.
    static constexpr qsizetype kMaxCachedChars = 16 * 1024;

    sqlite3_stmt *take(const QString &sql)
    {
        auto it = m_index.find(sql);
        if (it == m_index.end())
            return nullptr;
        sqlite3_stmt *stmt = it.value()->second;
        m_order.erase(it.value());
        m_index.erase(it);
        return stmt;
    }

    // Returns the statement to the cache; finalises it when the cache is closed or already
    // holds an idle statement for the same text.
    void give(const QString &sql, sqlite3_stmt *stmt);

    void close();

    int size() const { return int(m_order.size()); }

private:
    using Entry = std::pair<QString, sqlite3_stmt *>;
    std::list<Entry> m_order; // most recently returned first
    QHash<QString, std::list<Entry>::iterator> m_index;
    bool m_closed = false;
};

} // namespace zq::storage
