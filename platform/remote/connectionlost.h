#pragma once

#include "wire/types.h"

#include <QString>

namespace zq::remote
{

// The connection to the server is gone (the server stopped or restarted, the network broke, or
// it stopped answering). Whatever the cause, the user is told the same sentence; the client's
// data stay as they were and the session can be resumed over a new connection.
class ConnectionLost : public wire::RemoteError
{
public:
    // detail: a short Chinese note on the cause, shown after the sentence in brackets.
    explicit ConnectionLost(const QString &detail = {})
        : wire::RemoteError(detail.isEmpty() ? text() : text() + QStringLiteral("（%1）").arg(detail),
                            wire::ErrorCode::Disconnected)
    {
    }
    static QString text() { return QStringLiteral("与服务器的连接已中断"); }
};

} // namespace zq::remote
