/*
 * Routes POSIX signals into the Qt event loop through one process-wide, non-blocking socket pair.
 * The handler writes one byte per signal. A QSocketNotifier on the other end wakes readSignals(),
 * which emits signalled() once per byte read.
 */
#include "server/app/signalwatcher.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zq::serverapp
{

namespace
{

int g_fds[2] = {-1, -1}; // [0] written by the handler, [1] read by the event loop

void onSignal(int signo)
{
    // write() may change errno; restoring it keeps the interrupted code's error state intact.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    [[maybe_unused]] const ssize_t n = ::write(g_fds[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

SignalWatcher::SignalWatcher(const QList<int> &signalNumbers, QObject *parent)
    : QObject(parent), m_signals(signalNumbers)
{
    // A second watcher gets no notifier, so its isValid() is false and its destructor does
    // nothing.
    if (g_fds[0] != -1)
        return; // another watcher owns the handlers
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0) {
        g_fds[0] = g_fds[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalWatcher::readSignals);

    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART makes system calls the signal interrupted resume instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    for (const int signo : m_signals)
        ::sigaction(signo, &sa, nullptr);
}

SignalWatcher::~SignalWatcher()
{
    if (!m_notifier)
        return;
    // Each watched signal is set back to its default action before the pair closes, so the handler
    // never writes to a closed descriptor.
    for (const int signo : m_signals)
        std::signal(signo, SIG_DFL);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
}

void SignalWatcher::readSignals()
{
    unsigned char buffer[16];
    // Drains until read() returns nothing; on the non-blocking socket that is -1 once empty.
    // Several signals queued together are then emitted in arrival order.
    for (;;) {
        const ssize_t n = ::read(g_fds[1], buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            Q_EMIT signalled(buffer[i]);
    }
}

} // namespace zq::serverapp
