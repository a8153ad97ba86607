/*
 * Serves one client connection on its own thread, building and destroying the ClientConnection
 * inside run().
 */
#include "server/service/connectionthread.h"

namespace zq::service
{

ConnectionThread::ConnectionThread(qintptr descriptor, const ConnectionContext &ctx, QObject *parent)
    : QThread(parent), m_descriptor(descriptor), m_ctx(ctx)
{
}

void ConnectionThread::run()
{
    ClientConnection conn(m_descriptor, m_ctx, this);
    // If start() fails, run() returns without an event loop, so the thread finishes at once.
    if (conn.start())
        exec();
}

} // namespace zq::service
