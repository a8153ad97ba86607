#pragma once

#include <QObject>
#include <QString>
#include <mutex>

namespace zq::service {

// The statement log: newest first, entries separated by CR LF CR LF, at most 10240
// characters. Thread-safe; appends and clear are serialised.
class StatementLog : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxChars = 10240;
    explicit StatementLog(QObject *parent = nullptr);
    void append(const QString &statement, bool refused); // refused -> "Not Execute: " prefix
    void clear();
    QString text() const;
Q_SIGNALS:
    void changed(); // emitted from the appending thread; connect queued for UI
private:
    mutable std::mutex m_mutex; // NOLINT
    QString m_text;
};

} // namespace zq::service
