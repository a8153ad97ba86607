/*
 * Streams one frame's CBOR body into a byte array after a reserved header of kHeaderBytes.
 * finish() then writes the body length, big-endian, into that header and hands the whole array
 * over. writer() is usable only until finish() runs.
 */
#include "wire/framebuilder.h"

#include "wire/constants.h"
#include "wire/remoteerror.h"

#include <QBuffer>
#include <QCborStreamWriter>
#include <QtEndian>
#include <limits>

namespace zq::wire
{

FrameBuilder::FrameBuilder() : m_device(std::make_unique<QBuffer>(&m_buf))
{
    // The body goes after the header, which finish() fills in.
    m_device->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    m_device->seek(kHeaderBytes);
    m_writer = std::make_unique<QCborStreamWriter>(m_device.get());
}

FrameBuilder::~FrameBuilder() = default;

QCborStreamWriter &FrameBuilder::writer()
{
    return *m_writer;
}

QByteArray FrameBuilder::finish()
{
    // The writer and the device both refer to m_buf, so they are released before the buffer is
    // measured and moved out.
    m_writer.reset();
    m_device.reset();
    const qint64 len = m_buf.size() - kHeaderBytes;
    if (len > qint64(std::numeric_limits<quint32>::max()))
        throw RemoteError(QStringLiteral("消息长 %1 字节，超过了可发送的上限").arg(len), ErrorCode::TooLarge);
    qToBigEndian<quint32>(quint32(len), m_buf.data());
    return std::move(m_buf);
}

} // namespace zq::wire
