#pragma once

// The registry that ties a session's "datas" connection to its "DatasBb" connections by the
// session token.

#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace zq::service
{

class ConnectionThread;
class DataFolder;
class Session;
class StatementLog;

// Live sessions by token. Thread-safe: connection threads create, join and leave sessions.
class SessionRegistry
{
public:
    SessionRegistry(const DataFolder &folder, StatementLog &log, std::function<void(int)> countChanged);
    ~SessionRegistry();

    // A new session for a datas connection; *token receives its token.
    std::shared_ptr<Session> create(ConnectionThread *owner, QString *token);
    // The session of a token for a DatasBb connection; nullptr for an unknown token.
    std::shared_ptr<Session> join(const QString &token, ConnectionThread *member);
    // A connection ends. When it is a session's datas connection the session ends too, and
    // the session's DatasBb connections are asked to close.
    void leave(ConnectionThread *conn);
    int count() const;

private:
    struct Entry {
        std::shared_ptr<Session> session;
        ConnectionThread *owner = nullptr;
        QSet<ConnectionThread *> members;
    };
    const DataFolder &m_folder;
    StatementLog &m_log;
    std::function<void(int)> m_countChanged;
    mutable std::mutex m_mutex;
    std::map<QString, Entry> m_sessions; // by token
};

} // namespace zq::service
