#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace zq::storage
{

// The right to write one database file, handed out in arrival order within this process.
// SQLite lets one writer in at a time and makes the others retry from a busy handler that
// sleeps; under many sessions that turns into long, unfair waits and leaves no quiet moment
// for a checkpoint. Connections of the same file share one gate and take it around their
// write transactions, so writers queue here instead and the next one starts the moment the
// previous one releases. Reentrant per thread: a thread that holds the gate passes through
// again (a second connection of that thread then meets SQLite's own locking, as before).
class WriterGate
{
public:
    // The gate of a database file (by its canonical path); one per file while any is held.
    static std::shared_ptr<WriterGate> forFile(const QString &canonicalPath);

    // Waits in line up to timeoutMs; false when the time ran out (nothing is held then).
    bool acquire(int timeoutMs);
    void release();
    // Whether another writer is waiting in line (a quiet moment lets the log be emptied).
    bool hasWaiters() const;
    int waiting() const; // writers in line (for tests and diagnostics)

private:
    struct Waiter {
        std::condition_variable wake;
        std::thread::id thread;
        std::atomic<bool> granted{false};
        bool next = false; // first in line
    };
    void wakeNext(); // tells the new first in line (m_lock held)
    mutable std::mutex m_lock;
    bool m_held = false;
    std::thread::id m_owner;
    int m_depth = 0;
    std::list<Waiter *> m_queue; // first come, first served
};

} // namespace zq::storage
