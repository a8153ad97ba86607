#include "server/service/accountwriter.h"

#include "server/service/servertransaction.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <chrono>
#include <sys/stat.h>
#include <vector>

namespace zq::service
{

namespace
{

// How long a write waits for its turn, as a connection waits for a busy database.
constexpr int kWaitMs = 10000;
// Writes taken into one transaction at most: enough for every session of a busy account set,
// few enough that the first of them is not kept long from its answer.
constexpr std::size_t kMaxGroup = 64;
// SQLite's code for a database that stayed busy (the kind StorageError reports as Busy).
constexpr int kBusyCode = 5;

// The file a path names now: a folder moved aside and created again under the same name is
// another database, and must get a writer of its own.
QString fileKey(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical =
        info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    struct stat st {
    };
    if (::stat(QFile::encodeName(canonical).constData(), &st) != 0)
        return canonical;
    return canonical + QStringLiteral("|%1:%2").arg(quint64(st.st_dev)).arg(quint64(st.st_ino));
}

} // namespace

struct AccountWriter::Pending {
    const Job *job = nullptr;
    bool alone = false;
    bool begun = false; // taken into a transaction: it will be told, it can no longer leave
    bool done = false;
    std::exception_ptr error;
    std::condition_variable wake;
};

std::shared_ptr<AccountWriter>
AccountWriter::forFile(const QString &path, const std::function<void(storage::Connection &)> &configure)
{
    static std::mutex registryLock;
    static QHash<QString, std::weak_ptr<AccountWriter>> registry;
    const QString key = fileKey(path);
    std::lock_guard<std::mutex> guard(registryLock);
    if (std::shared_ptr<AccountWriter> writer = registry.value(key).lock())
        return writer;
    for (auto it = registry.begin(); it != registry.end();)
        it = it.value().expired() ? registry.erase(it) : std::next(it);
    auto conn = std::make_unique<storage::Connection>(path, false, kWaitMs);
    if (configure)
        configure(*conn);
    auto writer = std::make_shared<AccountWriter>(std::move(conn));
    registry.insert(key, writer);
    return writer;
}

AccountWriter::AccountWriter(std::unique_ptr<storage::Connection> conn) : m_conn(std::move(conn)) {}

AccountWriter::~AccountWriter() = default;

void AccountWriter::run(const Job &job, bool alone)
{
    Pending me;
    me.job = &job;
    me.alone = alone;
    std::unique_lock<std::mutex> lock(m_lock);
    m_queue.push_back(&me);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    bool late = false;
    while (!me.done && m_queue.front() != &me) {
        if (late) {
            me.wake.wait(lock); // begun in another's transaction: its outcome is coming
            continue;
        }
        if (me.wake.wait_until(lock, deadline) == std::cv_status::timeout && !me.done &&
            m_queue.front() != &me) {
            if (!me.begun) {
                m_queue.erase(std::find(m_queue.begin(), m_queue.end(), &me));
                throw storage::StorageError(QStringLiteral("database is locked"), kBusyCode);
            }
            late = true;
        }
    }
    if (!me.done)
        lead(&me, lock);
    if (me.error)
        std::rethrow_exception(me.error);
}

void AccountWriter::lead(Pending *self, std::unique_lock<std::mutex> &lock)
{
    // The first in line takes those behind it, up to one that must run alone.
    std::vector<Pending *> group;
    for (Pending *p : m_queue) {
        if (group.size() == kMaxGroup || (p->alone && !group.empty()))
            break;
        p->begun = true;
        group.push_back(p);
        if (p->alone)
            break;
    }
    lock.unlock();

    storage::Connection &c = *m_conn;
    std::size_t ran = 0; // jobs that ran; the rest go back into line
    try {
        ServerTransaction::run([&] { c.begin(true); });
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        for (Pending *p : group)
            p->error = error;
        ran = group.size();
    }
    if (ran == 0) {
        bool lost = false;
        while (ran < group.size() && !lost) {
            Pending *p = group[ran++];
            try {
                ServerTransaction tx(c); // a savepoint: a failing job is undone alone
                (*p->job)(c);
                tx.commit();
            } catch (...) {
                p->error = std::current_exception();
            }
            // The engine itself can end the whole transaction (a full disk, an I/O error): the
            // jobs before this one are gone with it and must not be reported done.
            lost = !c.inTransaction();
        }
        std::exception_ptr failure;
        if (lost) {
            failure = std::make_exception_ptr(storage::StorageError(
                QStringLiteral("the transaction was rolled back by the database engine")));
        } else {
            try {
                ServerTransaction::run([&] { c.commit(); });
            } catch (...) {
                failure = std::current_exception();
                try {
                    ServerTransaction::run([&] { c.rollback(); });
                } catch (...) {
                    // The commit's failure is the one to report.
                }
            }
        }
        if (failure) {
            for (std::size_t i = 0; i < ran; ++i) {
                if (!group[i]->error)
                    group[i]->error = failure;
            }
        }
    }

    lock.lock();
    for (std::size_t i = 0; i < group.size(); ++i) {
        m_queue.pop_front(); // the group is the head of the line: only jobs not begun leave early
        Pending *p = group[i];
        if (i < ran) {
            p->done = true;
            if (p != self)
                p->wake.notify_one();
        } else {
            p->begun = false;
        }
    }
    for (std::size_t i = group.size(); i-- > ran;)
        m_queue.push_front(group[i]); // not run: first in line again, in their order
    ++m_transactions;
    m_grouped += qint64(ran) - 1;
    if (!m_queue.empty())
        m_queue.front()->wake.notify_one(); // the next leader
}

int AccountWriter::waiting() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return int(m_queue.size());
}

qint64 AccountWriter::groupedJobs() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_grouped;
}

qint64 AccountWriter::transactions() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_transactions;
}

} // namespace zq::service
