#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <deque>
#include <mutex>

namespace zq::service
{

// The statement log: newest first, entries separated by CR LF CR LF, at most 10240
// characters. Thread-safe; appends and clear are serialised.
class StatementLog : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxChars = 10240;
    explicit StatementLog(QObject *parent = nullptr);
    void append(const QString &statement, bool refused); // refused -> "Not Execute: " prefix
    void clear();
    QString text() const;
Q_SIGNALS:
    // Emitted from the appending thread (connect queued for UI) at the first change after the
    // last text(): a burst of statements costs one notification, not one cross-thread wake-up
    // of the receiver per statement (a document's save runs dozens).
    void changed();

private:
    mutable std::mutex m_mutex; // NOLINT
    // Entries newest first, each with its separator; only as many as the text can show.
    // Appending is cheap (sessions append inside their write turn); text() joins them.
    std::deque<QString> m_entries;
    qsizetype m_chars = 0;
    mutable std::atomic<bool> m_unseen{false}; // a change text() has not returned yet
};

} // namespace zq::service
