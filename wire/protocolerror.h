#pragma once

#include <QString>
#include <stdexcept>

namespace zq::wire
{

// A protocol violation (malformed frame or answer): the connection cannot go on.
class ProtocolError : public std::runtime_error
{
public:
    explicit ProtocolError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace zq::wire
