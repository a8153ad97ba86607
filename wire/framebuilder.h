#pragma once

#include <QByteArray>
#include <memory>

class QBuffer;
class QCborStreamWriter;

namespace zq::wire
{

// Builds one frame: the header is reserved first and patched in finish(), so the body is
// streamed straight into the output buffer.
class FrameBuilder
{
public:
    FrameBuilder();
    ~FrameBuilder();
    QCborStreamWriter &writer();
    QByteArray finish(); // the whole frame, header included
private:
    QByteArray m_buf;
    std::unique_ptr<QBuffer> m_device;
    std::unique_ptr<QCborStreamWriter> m_writer;
};

} // namespace zq::wire
