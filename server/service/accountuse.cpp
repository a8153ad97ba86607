/*
 * Keeps a process-wide table, keyed by a database's absolute path, of how many sessions lease it
 * and whether one holder has sole use, all under one mutex. acquire refuses while sole use is
 * held, exclusive refuses while any lease or sole use exists, and the Lease and Exclusive
 * destructors undo their mark and drop the entry once idle.
 */
#include "server/service/accountuse.h"

#include <QFileInfo>
#include <QHash>
#include <mutex>

namespace zq::service
{

namespace
{

struct Use {
    int leases = 0;
    bool exclusive = false;
};

std::mutex &useLock()
{
    static std::mutex m;
    return m;
}

QHash<QString, Use> &uses()
{
    static QHash<QString, Use> h;
    return h;
}

QString keyOf(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

// Caller must hold useLock(); an entry with no leases and no sole use is erased, so the table
// holds only paths in use.
void forgetIfIdle(const QString &key)
{
    const auto it = uses().find(key);
    if (it != uses().end() && it->leases == 0 && !it->exclusive)
        uses().erase(it);
}

} // namespace

AccountUse::Lease::~Lease()
{
    std::lock_guard lock(useLock());
    auto it = uses().find(m_key);
    if (it != uses().end() && it->leases > 0)
        --it->leases;
    forgetIfIdle(m_key);
}

AccountUse::Exclusive::~Exclusive()
{
    std::lock_guard lock(useLock());
    auto it = uses().find(m_key);
    if (it != uses().end())
        it->exclusive = false;
    forgetIfIdle(m_key);
}

std::unique_ptr<AccountUse::Lease> AccountUse::acquire(const QString &path)
{
    const QString key = keyOf(path);
    std::lock_guard lock(useLock());
    Use &u = uses()[key];
    if (u.exclusive)
        return nullptr;
    ++u.leases;
    return std::make_unique<Lease>(key);
}

std::unique_ptr<AccountUse::Exclusive> AccountUse::exclusive(const QString &path)
{
    const QString key = keyOf(path);
    std::lock_guard lock(useLock());
    Use &u = uses()[key];
    // operator[] above may have just inserted an empty entry; it is dropped again when refused.
    if (u.exclusive || u.leases > 0) {
        forgetIfIdle(key);
        return nullptr;
    }
    u.exclusive = true;
    return std::make_unique<Exclusive>(key);
}

int AccountUse::users(const QString &path)
{
    std::lock_guard lock(useLock());
    const auto it = uses().constFind(keyOf(path));
    // Counts leases only; a held Exclusive alone gives 0.
    return it == uses().constEnd() ? 0 : it->leases;
}

} // namespace zq::service
