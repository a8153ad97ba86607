/*
 * Reads back a workbook written by the writer without any office library, for the tests to check.
 * It checks the compound file header and gathers the allocation table from the sectors the header
 * lists. It then follows sector chains to load the directory and the Workbook stream, and walks
 * that stream record by record. Along the way it collects the sheet name and the text and number
 * cells into XlsContent. Any failure sets error and returns false; only 512-byte sectors and
 * streams of at least 4096 bytes are read.
 */
#include "xlsreader.h"

#include <QFile>
#include <QtEndian>
#include <cstring>

namespace
{

quint16 u16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 u32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

bool fail(XlsContent *c, const QString &why)
{
    c->error = why;
    return false;
}

// Builds count characters from either 16-bit little-endian units or single bytes taken as code
// points below 256.
QString utf16(const QByteArray &b, qsizetype at, int count, bool wide)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += wide ? QChar(u16(b, at + 2 * i)) : QChar(uchar(b.at(at + i)));
    return s;
}

} // namespace

bool readXls(const QString &fileName, XlsContent *c)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(c, QStringLiteral("cannot open"));
    const QByteArray f = file.readAll();
    if (f.size() < 512 || !f.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return fail(c, QStringLiteral("no compound file signature"));
    if (u16(f, 0x1C) != 0xFFFE || u16(f, 0x1E) != 9)
        return fail(c, QStringLiteral("byte order or sector size"));
    const int sector = 512;
    // Sector s starts after the 512-byte header, so sector 3 begins at 512 + 3 * 512 = 2048.
    auto sectorAt = [&](quint32 s) { return qsizetype(512) + qsizetype(s) * sector; };
    const quint32 fatCount = u32(f, 0x2C);
    QList<quint32> fat;
    // Only the allocation sector numbers held in the header are read, at most 109. Each sector
    // adds 128 entries.
    for (quint32 i = 0; i < fatCount && i < 109; ++i) {
        const quint32 s = u32(f, 0x4C + 4 * i);
        if (sectorAt(s) + sector > f.size())
            return fail(c, QStringLiteral("allocation sector outside the file"));
        for (int e = 0; e < sector / 4; ++e)
            fat << u32(f, sectorAt(s) + 4 * e);
    }
    auto chain = [&](quint32 start, QByteArray *out) {
        int guard = 0;
        // The chain ends at the end marker. A sector past the table fails the range check, and
        // more steps than table entries means a loop, so it fails too.
        for (quint32 s = start; s != 0xFFFFFFFEu; s = fat.value(qsizetype(s), 0xFFFFFFFFu)) {
            if (s >= quint32(fat.size()) || ++guard > fat.size() || sectorAt(s) + sector > f.size())
                return false;
            out->append(f.mid(sectorAt(s), sector));
        }
        return true;
    };
    QByteArray dir;
    if (!chain(u32(f, 0x30), &dir))
        return fail(c, QStringLiteral("broken directory chain"));
    QByteArray stream;
    bool found = false;
    // Directory entries are 128 bytes each. The stored name length counts bytes including a
    // terminating null, so a 9-character name has length 20.
    for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
        const int nameBytes = u16(dir, at + 64);
        if (nameBytes < 2)
            continue;
        const QString name = utf16(dir, at, nameBytes / 2 - 1, true);
        if (name == QLatin1String("Workbook") && dir.at(at + 66) == 2) {
            const quint32 size = u32(dir, at + 120);
            if (size < 4096)
                return fail(c, QStringLiteral("stream in the small-block area"));
            // The chain yields whole sectors, so the stream must be at least its stated size and
            // is then cut to it.
            if (!chain(u32(dir, at + 116), &stream) || stream.size() < size)
                return fail(c, QStringLiteral("broken stream chain"));
            stream.truncate(size);
            found = true;
        }
    }
    if (!found)
        return fail(c, QStringLiteral("no Workbook stream"));
    qsizetype at = 0;
    int bofs = 0;
    int eofs = 0;
    quint32 sheetOffset = 0;
    while (at + 4 <= stream.size()) {
        const quint16 type = u16(stream, at);
        const quint16 length = u16(stream, at + 2);
        const qsizetype body = at + 4;
        if (body + length > stream.size())
            return fail(c, QStringLiteral("record past the stream's end"));
        // Zero padding ends the walk only after the second EOF; before that a zero record is
        // skipped like any other unknown record.
        if (type == 0 && length == 0 && eofs == 2)
            break; // padding after the last record
        switch (type) {
        case 0x0809:
            if (u16(stream, body) != 0x0600)
                return fail(c, QStringLiteral("not BIFF8"));
            // The second BOF must sit at the offset the sheet record gave, which checks the
            // writer's offsets.
            if (bofs == 1 && quint32(at) != sheetOffset)
                return fail(c, QStringLiteral("sheet offset does not point at its BOF"));
            ++bofs;
            break;
        case 0x000A:
            ++eofs;
            break;
        case 0x0085: {
            sheetOffset = u32(stream, body);
            const int count = uchar(stream.at(body + 6));
            const bool wide = stream.at(body + 7) & 1;
            c->sheetName = utf16(stream, body + 8, count, wide);
            break;
        }
        case 0x0204: {
            const int count = u16(stream, body + 6);
            const bool wide = stream.at(body + 8) & 1;
            // Cells are keyed by (row, column); a later record for the same cell replaces the
            // earlier one.
            c->cells.insert(qMakePair(int(u16(stream, body)), int(u16(stream, body + 2))),
                            utf16(stream, body + 9, count, wide));
            break;
        }
        case 0x0203: {
            double v;
            // The eight bytes after row, column and format are read as the cell's double.
            const quint64 bits = qFromLittleEndian<quint64>(stream.constData() + body + 6);
            std::memcpy(&v, &bits, sizeof v);
            c->cells.insert(qMakePair(int(u16(stream, body)), int(u16(stream, body + 2))), v);
            break;
        }
        default:
            break;
        }
        at = body + length;
    }
    // Exactly one workbook part and one sheet part, each opened and closed, are accepted.
    if (bofs != 2 || eofs != 2)
        return fail(c, QStringLiteral("expected two BOF and two EOF records"));
    return true;
}
