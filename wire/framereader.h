#pragma once

#include "wire/constants.h"

#include <QByteArray>
#include <QString>

namespace zq::wire
{

// Splits a byte stream into frame bodies. Oversized or empty frames are errors as soon as their
// header arrives, so a hostile length never makes us buffer its body.
class FrameReader
{
public:
    enum class Status { NeedMore, Frame, Error };
    explicit FrameReader(qint64 maxFrameBytes = kDefaultMaxFrameBytes) : m_max(maxFrameBytes) {}
    void append(const QByteArray &bytes);
    void append(const char *data, qsizetype size);
    // Takes the next complete frame body out of the buffer.
    Status next(QByteArray *body);
    QString errorString() const { return m_error; }
    qsizetype buffered() const { return m_buf.size() - m_pos; }
    // Bytes still missing for the frame in progress (0 when between frames or unknown).
    qint64 pendingBodyBytes() const;

private:
    QByteArray m_buf;
    qsizetype m_pos = 0;
    qint64 m_max;
    QString m_error;
};

} // namespace zq::wire
