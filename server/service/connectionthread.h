#pragma once

#include "server/service/clientconnection.h"

#include <QObject>
#include <QThread>

namespace zq::service
{

// One thread per connection; its run() owns the ClientConnection so that the connection,
// its socket and its share of the session die on the thread that used them.
class ConnectionThread : public QThread
{
    Q_OBJECT
public:
    ConnectionThread(qintptr descriptor, const ConnectionContext &ctx, QObject *parent = nullptr);

protected:
    void run() override;

private:
    qintptr m_descriptor;
    ConnectionContext m_ctx;
};

} // namespace zq::service
