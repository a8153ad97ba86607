/*
 * Writes CBOR items into the byte array the appender refers to. Each item starts with a head whose
 * first byte holds the major type in its top three bits. The size argument takes the fewest bytes
 * that fit. Every write calls room first, so the append that follows stays within capacity.
 */
#include "wire/cborappender.h"

#include <QtEndian>
#include <cstring>

namespace zq::wire
{

void CborAppender::head(int major, quint64 value)
{
    // Nine bytes is the longest head: one initial byte plus an eight-byte argument.
    room(9);
    const char m = char(major << 5);
    // For example, major 0 with value 10 is the single byte 0x0a.
    if (value < 24) {
        m_out.append(char(m | char(value)));
        return;
    }
    char buf[9];
    int n = 0;
    // For example, 300 is above 0xff, so it becomes 0x19 0x01 0x2c: additional info 25, then two
    // big-endian bytes.
    if (value <= 0xff) {
        buf[0] = char(m | 24);
        buf[1] = char(value);
        n = 2;
    } else if (value <= 0xffff) {
        buf[0] = char(m | 25);
        qToBigEndian<quint16>(quint16(value), buf + 1);
        n = 3;
    } else if (value <= 0xffffffffu) {
        buf[0] = char(m | 26);
        qToBigEndian<quint32>(quint32(value), buf + 1);
        n = 5;
    } else {
        buf[0] = char(m | 27);
        qToBigEndian<quint64>(value, buf + 1);
        n = 9;
    }
    m_out.append(buf, n);
}

void CborAppender::appendDouble(double d)
{
    room(9);
    char buf[9];
    // Doubles always take the full nine bytes, with no shorter float form.
    buf[0] = char(0xfb);
    quint64 bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    qToBigEndian<quint64>(bits, buf + 1);
    m_out.append(buf, 9);
}

void CborAppender::appendText(const QString &s)
{
    const QByteArray utf8 = s.toUtf8();
    appendText(utf8.constData(), utf8.size());
}

} // namespace zq::wire
