#pragma once

#include <QtGlobal>

namespace zq::wire
{

// A frame is a 4-byte big-endian body length followed by that many bytes of one CBOR map.
constexpr int kHeaderBytes = 4;
constexpr quint16 kDefaultPort = 211;
constexpr qint64 kDefaultMaxFrameBytes = 64 * 1024 * 1024;

} // namespace zq::wire
