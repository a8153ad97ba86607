/*
 * Keeps live sessions in a token-keyed map behind one mutex so connection threads can create, join
 * and leave them at once. create stores a new Session with its owning connection under a fresh
 * token, join adds a connection to a token's member set, and leave either drops a member or, for
 * an owner, ends the whole session. The count callback gets the new total only after a create or
 * an owner's leave.
 */
#include "server/service/sessionregistry.h"

#include "server/service/connectionthread.h"
#include "server/service/session.h"

#include <QRandomGenerator>
#include <utility>

namespace zq::service
{

namespace
{

// Four random 32-bit words, each written as 8 zero-padded lowercase hex digits, make a
// 32-character token; join lowercases its input so it matches.
QString newToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString token;
    for (quint32 w : words)
        token += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    return token;
}

} // namespace

SessionRegistry::SessionRegistry(const DataFolder &folder, StatementLog &log,
                                 std::function<void(int)> countChanged)
    : m_folder(folder), m_log(log), m_countChanged(std::move(countChanged))
{
}

SessionRegistry::~SessionRegistry() = default;

std::shared_ptr<Session> SessionRegistry::create(ConnectionThread *owner, QString *token)
{
    auto session = std::make_shared<Session>(m_folder, m_log);
    int n = 0;
    {
        std::lock_guard lock(m_mutex);
        QString t;
        do {
            t = newToken();
        } while (m_sessions.count(t));
        m_sessions[t] = Entry{session, owner, {}};
        *token = t;
        n = int(m_sessions.size());
    }
    // Called after the lock is released, so a callback that calls count() cannot deadlock on the
    // non-recursive mutex.
    if (m_countChanged)
        m_countChanged(n);
    return session;
}

std::shared_ptr<Session> SessionRegistry::join(const QString &token, ConnectionThread *member)
{
    std::lock_guard lock(m_mutex);
    auto it = m_sessions.find(token.toLower());
    if (it == m_sessions.end())
        return nullptr;
    it->second.members.insert(member);
    return it->second.session;
}

void SessionRegistry::leave(ConnectionThread *conn)
{
    int n = -1;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
            Entry &e = it->second;
            if (e.owner == conn) {
                // The session ends with its datas connection; its report connections go too.
                // Their threads are alive: a member leaves under this same lock before it ends.
                for (ConnectionThread *m : std::as_const(e.members))
                    m->quit();
                // Erasing invalidates the iterator, hence the break right after.
                m_sessions.erase(it);
                n = int(m_sessions.size());
                break;
            }
            // A member leaving changes no count, so n stays -1 and no callback runs; a connection
            // found nowhere leaves n at -1 too.
            if (e.members.remove(conn))
                break;
        }
    }
    if (n >= 0 && m_countChanged)
        m_countChanged(n);
}

int SessionRegistry::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_sessions.size());
}

} // namespace zq::service
