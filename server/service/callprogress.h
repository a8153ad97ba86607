#pragma once

#include "wire/protocol.h"
#include "wire/types.h"

#include <QString>
#include <functional>

namespace zq::service
{

// What a long operation is handed to tell how far it is (done of total; total 0 when not known,
// text may be empty) and to learn whether to go on: false asks it to stop, remove what it made
// and throw cancelledCall(). Empty when nobody listens: the operation simply runs.
using CallProgress = std::function<bool(qint64 done, qint64 total, const QString &text)>;

// The refusal of a call the client cancelled.
inline wire::RemoteError cancelledCall()
{
    return wire::RemoteError(wire::cancelledMessage(), wire::ErrorCode::Cancelled);
}

} // namespace zq::service
