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
    {
        std::lock_guard lock(m_mutex);
        // Newest first; only the head of the log is kept, so build at most what survives.
        QString entry = refused ? kRefusedPrefix + statement : statement;
        entry += kSeparator;
        if (entry.size() >= kMaxChars) {
            m_text = entry.left(kMaxChars);
        } else {
            entry += QStringView(m_text).left(kMaxChars - entry.size());
            m_text = std::move(entry);
        }
    }
    Q_EMIT changed();
}

void StatementLog::clear()
{
    {
        std::lock_guard lock(m_mutex);
        m_text.clear();
    }
    Q_EMIT changed();
}

QString StatementLog::text() const
{
    std::lock_guard lock(m_mutex);
    return m_text;
}

} // namespace zq::service
