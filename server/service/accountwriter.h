#pragma once

#include "server/storage/connection.h"

#include <QString>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace zq::service
{

// The one connection that writes an account set's database for every session of this process,
// and the line its sessions' writes wait in.
//
// Fifty sessions writing through fifty connections of their own spend their time handing the
// write lock from connection to connection, and each connection, finding the file changed by
// another, starts again from a cold page cache. Here a session's write runs on the shared
// connection instead: the first writer in line takes every write queued behind it (up to a
// limit) into one transaction, runs each in a savepoint of its own, commits once and tells each
// its own outcome. A write that fails is undone alone (its savepoint) and throws in its own
// session; the others commit. Nothing is reported done before the commit that holds it.
// Reads stay on the sessions' own connections; they see each write once its call returned.
class AccountWriter
{
public:
    using Job = std::function<void(storage::Connection &)>;

    // The writer of the database file at path; one per file while any session holds it.
    // configure is called once on a new writer's connection (e.g. to install the access check).
    // Throws StorageError when the file cannot be opened.
    static std::shared_ptr<AccountWriter>
    forFile(const QString &path, const std::function<void(storage::Connection &)> &configure);

    explicit AccountWriter(std::unique_ptr<storage::Connection> conn);
    ~AccountWriter();
    AccountWriter(const AccountWriter &) = delete;
    AccountWriter &operator=(const AccountWriter &) = delete;

    // Runs job on the shared connection inside a write transaction and returns once that
    // transaction committed; rethrows what the job threw (its changes undone), or the failure
    // of the commit. alone: the job runs in a transaction of its own (for client statements
    // that could end a transaction by themselves, e.g. an "OR ROLLBACK" conflict clause).
    // Waits its turn up to the connection's busy time-out; a job not begun by then is
    // refused as busy and never runs.
    void run(const Job &job, bool alone = false);

    // Writes in line, the running ones included; writes that shared the transaction of another;
    // and transactions run (for tests and diagnostics).
    int waiting() const;
    qint64 groupedJobs() const;
    qint64 transactions() const;

private:
    struct Pending;
    void lead(Pending *self, std::unique_lock<std::mutex> &lock);

    std::unique_ptr<storage::Connection> m_conn;
    mutable std::mutex m_lock;
    std::deque<Pending *> m_queue; // first in line leads; begun jobs stay until told
    qint64 m_grouped = 0;
    qint64 m_transactions = 0;
};

} // namespace zq::service
