#pragma once

#include "server/storage/connection.h"

#include <utility>

namespace zq::service
{

// The server's own transaction on a connection that also runs client text. Client text may not
// control transactions: a BEGIN would keep the account database's write lock for the rest of the
// session and block every other one. The authorizer of client connections therefore refuses
// transaction statements (and schema changes) unless active() says the server itself is
// beginning, committing or rolling back (or creating a table of its own). The flag is per thread, as SQLite
// consults the authorizer on the thread that prepares (or re-prepares) a statement.
//
// Begins on construction (nested: a savepoint); commit() or rollback() end it; leaving the scope
// without either rolls back, so a failure anywhere in between leaves nothing behind.
class ServerTransaction
{
public:
    // Runs f with the server's own transaction statements allowed (e.g. the read transaction of
    // a backup's copy).
    template <typename F> static decltype(auto) run(F &&f)
    {
        const bool previous = s_active;
        s_active = true;
        struct Restore {
            bool previous;
            ~Restore() { s_active = previous; }
        } restore{previous};
        return std::forward<F>(f)();
    }
    static bool active() { return s_active; }

    explicit ServerTransaction(storage::Connection &conn, bool immediate = false) : m_conn(conn)
    {
        run([&] { m_conn.begin(immediate); });
        m_open = true;
    }
    ~ServerTransaction()
    {
        if (!m_open)
            return;
        try {
            run([&] { m_conn.rollback(); });
        } catch (const storage::StorageError &) {
            // Already failing: the first failure is the one worth reporting.
        }
    }
    ServerTransaction(const ServerTransaction &) = delete;
    ServerTransaction &operator=(const ServerTransaction &) = delete;

    // A commit that fails (e.g. busy) leaves the transaction open: the scope rolls it back.
    void commit()
    {
        run([&] { m_conn.commit(); });
        m_open = false;
    }
    void rollback()
    {
        run([&] { m_conn.rollback(); });
        m_open = false;
    }

private:
    storage::Connection &m_conn;
    bool m_open = false;
    static inline thread_local bool s_active = false;
};

} // namespace zq::service
