#pragma once

#include <QList>
#include <QObject>

class QSocketNotifier;

namespace zq::serverapp
{

// Turns POSIX signals (SIGTERM, SIGINT) into a Qt signal on the thread that created the watcher.
// The handler only writes the signal number into a socket pair (the self-pipe trick); all Qt work
// happens when the event loop reads it. One watcher at a time per process.
class SignalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit SignalWatcher(const QList<int> &signalNumbers, QObject *parent = nullptr);
    ~SignalWatcher() override; // restores the previous handlers

    bool isValid() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void signalled(int signalNumber);

private:
    void readSignals();

    QList<int> m_signals;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace zq::serverapp
