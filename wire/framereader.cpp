#include "wire/framereader.h"

#include <QtEndian>
#include <algorithm>

namespace zq::wire
{

void FrameReader::append(const QByteArray &bytes)
{
    append(bytes.constData(), bytes.size());
}

void FrameReader::append(const char *data, qsizetype size)
{
    if (!m_error.isEmpty() || size <= 0)
        return;
    // Drop consumed bytes before growing, so the buffer holds at most one frame and a bit.
    if (m_pos > 0 && (m_pos == m_buf.size() || m_pos >= m_buf.size() / 2)) {
        m_buf.remove(0, m_pos);
        m_pos = 0;
    }
    m_buf.append(data, size);
    // Once a large frame's length is known, its whole body gets room at once instead of the
    // buffer growing (and perhaps moving) step by step while it arrives.
    if (buffered() >= kHeaderBytes) {
        const quint32 len = qFromBigEndian<quint32>(m_buf.constData() + m_pos);
        const qsizetype whole = m_pos + kHeaderBytes + qsizetype(len);
        if (qint64(len) <= m_max && whole > m_buf.capacity())
            m_buf.reserve(whole);
    }
}

qint64 FrameReader::pendingBodyBytes() const
{
    if (buffered() < kHeaderBytes)
        return 0;
    const quint32 len = qFromBigEndian<quint32>(m_buf.constData() + m_pos);
    return std::max<qint64>(0, qint64(len) - (buffered() - kHeaderBytes));
}

FrameReader::Status FrameReader::next(QByteArray *body)
{
    if (!m_error.isEmpty())
        return Status::Error;
    if (buffered() < kHeaderBytes)
        return Status::NeedMore;
    const quint32 len = qFromBigEndian<quint32>(m_buf.constData() + m_pos);
    if (len == 0) {
        m_error = QStringLiteral("empty frame");
        return Status::Error;
    }
    if (qint64(len) > m_max) {
        m_error = QStringLiteral("frame of %1 bytes exceeds the limit of %2 bytes").arg(len).arg(m_max);
        return Status::Error;
    }
    if (buffered() - kHeaderBytes < qsizetype(len))
        return Status::NeedMore;
    if (m_pos == 0 && m_buf.size() == kHeaderBytes + qsizetype(len)) {
        // The common case of one whole frame in the buffer: hand it over without copying twice.
        m_buf.remove(0, kHeaderBytes);
        *body = std::move(m_buf);
        m_buf = QByteArray();
        return Status::Frame;
    }
    *body = m_buf.mid(m_pos + kHeaderBytes, qsizetype(len));
    m_pos += kHeaderBytes + qsizetype(len);
    if (m_pos == m_buf.size()) {
        m_buf.clear();
        m_pos = 0;
    }
    return Status::Frame;
}

} // namespace zq::wire
