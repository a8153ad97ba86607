#pragma once

#include <QByteArray>
#include <QString>
#include <algorithm>

namespace zq::wire
{

// Appends CBOR items straight to a byte array: the server encodes rows from the database
// cursor with it, one value at a time, without a QVariant or a QIODevice call per value.
// Definite lengths only, shortest heads; the caller keeps the item counts of arrays right.
// Text must be valid UTF-8 (see isValidText).
class CborAppender
{
public:
    explicit CborAppender(QByteArray &out) : m_out(out) {}
    void appendNull()
    {
        room(1);
        m_out.append(char(0xf6));
    }
    void appendBool(bool b)
    {
        room(1);
        m_out.append(char(b ? 0xf5 : 0xf4));
    }
    void appendInt(qint64 v)
    {
        if (v >= 0)
            head(0, quint64(v));
        else
            head(1, quint64(-1 - v));
    }
    void appendDouble(double d);
    void appendText(const char *utf8, qsizetype size)
    {
        room(9 + size);
        head(3, quint64(size));
        m_out.append(utf8, size);
    }
    void appendText(const QString &s);
    void appendBytes(const char *data, qsizetype size)
    {
        room(9 + size);
        head(2, quint64(size));
        m_out.append(data, size);
    }
    void startArray(quint64 count) { head(4, count); }
    void startMap(quint64 pairs) { head(5, pairs); }

private:
    void head(int major, quint64 value);
    // Grows the array through reserve, which lets a large block grow where it lies; an append
    // past the capacity would copy everything into a new block instead, and at megabytes of
    // rows that copy and the fresh pages it touches cost more than encoding them.
    void room(qsizetype n)
    {
        if (m_out.capacity() - m_out.size() < n)
            m_out.reserve(std::max(m_out.size() + n, 2 * m_out.capacity()));
    }
    QByteArray &m_out;
};

} // namespace zq::wire
