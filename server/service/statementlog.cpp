/*
 * Keeps recent SQL statements, refused ones marked with a prefix, as a newest-first list of text
 * entries with a running character total capped near kMaxChars. A mutex guards the list; an atomic
 * flag makes only the first change since the last text() emit changed, so a burst of appends
 * raises one signal until a reader calls text().
 */
#include "server/service/statementlog.h"

namespace zq::service
{

namespace
{
const QString kSeparator = QStringLiteral("\r\n\r\n");
const QString kRefusedPrefix = QStringLiteral("Not Execute: ");
} // namespace

StatementLog::StatementLog(QObject *parent) : QObject(parent) {}

void StatementLog::append(const QString &statement, bool refused)
{
    QString entry = refused ? kRefusedPrefix + statement : statement;
    entry += kSeparator;
    {
        std::lock_guard lock(m_mutex);
        m_chars += entry.size();
        m_entries.push_front(std::move(entry));
        // Drop the oldest entries the text can no longer reach.
        while (m_entries.size() > 1 && m_chars - m_entries.back().size() >= kMaxChars) {
            m_chars -= m_entries.back().size();
            m_entries.pop_back();
        }
    }
    if (!m_unseen.exchange(true))
        Q_EMIT changed();
}

void StatementLog::clear()
{
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
        m_chars = 0;
    }
    if (!m_unseen.exchange(true))
        Q_EMIT changed();
}

QString StatementLog::text() const
{
    std::lock_guard lock(m_mutex);
    // Cleared under the lock: an append after this point notifies again.
    m_unseen.store(false);
    QString out;
    out.reserve(qMin<qsizetype>(m_chars, kMaxChars));
    for (const QString &e : m_entries) {
        // Stops at kMaxChars: the entry that would reach the limit is cut to the characters left,
        // so the result never exceeds kMaxChars.
        if (out.size() + e.size() >= kMaxChars) {
            out += QStringView(e).left(kMaxChars - out.size());
            break;
        }
        out += e;
    }
    return out;
}

} // namespace zq::service
