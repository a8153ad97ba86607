#pragma once

#include "wire/errorcode.h"

#include <QString>
#include <stdexcept>

namespace zq::wire
{

// A failed call: carries the server's message (or a transport message) and the code of the
// reason, on which callers decide.
class RemoteError : public std::runtime_error
{
public:
    explicit RemoteError(const QString &message, ErrorCode code = ErrorCode::Failed)
        : std::runtime_error(message.toStdString()), m_code(code)
    {
    }
    QString message() const { return QString::fromStdString(what()); }
    ErrorCode code() const { return m_code; }

private:
    ErrorCode m_code;
};

// The code of a RemoteError; Failed for any other exception.
inline ErrorCode errorCodeOf(const std::exception &e)
{
    const auto *remote = dynamic_cast<const RemoteError *>(&e);
    return remote ? remote->code() : ErrorCode::Failed;
}

} // namespace zq::wire
