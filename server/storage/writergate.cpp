#include "server/storage/writergate.h"

#include <QHash>
#include <chrono>

namespace
{
// How long the writer next in line waits awake for the gate before it sleeps.
constexpr int kSpinMicroseconds = 1000;
// How many writers at the head of the line wait awake. More than one: the writer after the
// next is already running when its turn comes, instead of first being woken and scheduled.
constexpr qsizetype kAwakeWaiters = 3;
} // namespace

namespace zq::storage
{

std::shared_ptr<WriterGate> WriterGate::forFile(const QString &canonicalPath)
{
    static std::mutex registryLock;
    static QHash<QString, std::weak_ptr<WriterGate>> registry;
    std::lock_guard<std::mutex> guard(registryLock);
    std::shared_ptr<WriterGate> gate = registry.value(canonicalPath).lock();
    if (!gate) {
        // Drop entries of files no connection has open any more.
        for (auto it = registry.begin(); it != registry.end();)
            it = it.value().expired() ? registry.erase(it) : std::next(it);
        gate = std::make_shared<WriterGate>();
        registry.insert(canonicalPath, gate);
    }
    return gate;
}

bool WriterGate::acquire(int timeoutMs)
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(m_lock);
    if (m_held && m_owner == self) {
        ++m_depth;
        return true;
    }
    if (!m_held && m_queue.empty()) {
        m_held = true;
        m_owner = self;
        m_depth = 1;
        return true;
    }
    Waiter me;
    me.thread = self;
    m_queue.push_back(&me);
    me.next = m_queue.size() <= kAwakeWaiters;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qMax(0, timeoutMs));
    // release() hands the gate over directly (granted, owner set), so no later arrival can
    // overtake a waiter between the release and the waiter waking up. The writer next in line
    // stays awake for a moment instead of sleeping: most write transactions end within it,
    // and a sleeping thread would first have to be scheduled again before it could start.
    bool spun = false;
    while (!me.granted.load(std::memory_order_acquire)) {
        if (me.next && !spun) {
            spun = true;
            guard.unlock();
            const auto until =
                std::chrono::steady_clock::now() + std::chrono::microseconds(kSpinMicroseconds);
            while (!me.granted.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            guard.lock();
            continue;
        }
        if (me.wake.wait_until(guard, deadline) == std::cv_status::timeout &&
            !me.granted.load(std::memory_order_acquire)) {
            m_queue.remove(&me);
            wakeNext();
            return false;
        }
    }
    return true;
}

void WriterGate::wakeNext()
{
    qsizetype i = 0;
    for (Waiter *w : m_queue) {
        if (i++ == kAwakeWaiters)
            break;
        if (!w->next) {
            w->next = true;
            w->wake.notify_one();
        }
    }
}

void WriterGate::release()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Only a holder calls this (its connection knows it holds the gate).
    if (!m_held)
        return;
    if (--m_depth > 0)
        return;
    if (m_queue.empty()) {
        m_held = false;
        m_owner = {};
        return;
    }
    Waiter *next = m_queue.front();
    m_queue.pop_front();
    m_owner = next->thread;
    m_depth = 1;
    next->granted.store(true, std::memory_order_release);
    next->wake.notify_one();
    wakeNext();
}

bool WriterGate::hasWaiters() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return !m_queue.empty();
}

int WriterGate::waiting() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return int(m_queue.size());
}

} // namespace zq::storage
