#pragma once

#include "wire/types.h"

#include <exception>

namespace zq::service
{

// What a client is told of a failure below the session: the one place where engine, storage and
// other failures become the RemoteError a client receives. A RemoteError passes as it is.
wire::RemoteError clientError(const std::exception_ptr &failure);

} // namespace zq::service
