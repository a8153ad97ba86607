/*
 * Builds a one-sheet .xls file in memory. The write methods only check positions and collect
 * cells, custom number formats and column widths. toBytes turns them into a BIFF8 workbook stream
 * and wraps that stream in a compound file of 512-byte sectors. workbookStream writes the global
 * records (fonts, formats, cell formats, the sheet entry) and then the sheet's own records, with
 * cells sorted by row and column. A position outside 65536 × 256 sets an error that stays, after
 * which toBytes returns nothing and save returns false.
 */
#include "client/reports/xlswriter.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace zq::reports
{

namespace
{

// Limits checked by place and setColumnWidth; rows and columns are written into 16-bit fields of
// the cell records.
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;

// The cell formats (XF records) every workbook carries after the 15 style formats.
enum CellXf { XfGeneral = 15, XfBold, XfMoney, XfQuantity, XfDate, XfFixed, XfFirstCustom };

// Appends little-endian integers, doubles and UTF-16 strings; every record body, the workbook
// stream and the compound file are built with it.
class Bytes
{
public:
    void u8(int v) { m_data.append(char(v & 0xFF)); }
    void u16(int v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(quint32 v)
    {
        u16(int(v & 0xFFFF));
        u16(int(v >> 16));
    }
    void f64(double v)
    {
        // Copies the double's bits unchanged and writes the low 32 bits first, so the 8 bytes come
        // out little-endian.
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(quint32(bits & 0xFFFFFFFFu));
        u32(quint32(bits >> 32));
    }
    void utf16(const QString &s)
    {
        for (QChar c : s)
            u16(c.unicode());
    }
    // A string with a 16-bit (or 8-bit) length and the flag byte "UTF-16".
    void string16(const QString &s)
    {
        u16(int(s.size()));
        u8(1);
        utf16(s);
    }
    void string8(const QString &s)
    {
        // The length counts UTF-16 units and keeps only its low 8 bits, so this is used for short
        // texts such as the sheet name (at most 31) and the font name.
        u8(int(s.size()));
        u8(1);
        utf16(s);
    }
    void append(const QByteArray &b) { m_data.append(b); }
    int size() const { return int(m_data.size()); }
    QByteArray &data() { return m_data; }

private:
    QByteArray m_data;
};

// Every record is a 16-bit type, a 16-bit body length and the body, so a body must stay under
// 65536 bytes; cell texts are cut to 255 characters for that reason.
void record(Bytes &out, int type, const QByteArray &body)
{
    out.u16(type);
    out.u16(int(body.size()));
    out.append(body);
}

QByteArray bof(int kind)
{
    Bytes b;
    b.u16(0x0600); // BIFF8
    b.u16(kind);   // 5 workbook globals, 0x10 worksheet
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0);
    b.u32(6);
    return b.data();
}

QByteArray font(bool bold)
{
    Bytes b;
    b.u16(200); // 10 pt in twips
    b.u16(0);
    b.u16(0x7FFF);
    b.u16(bold ? 700 : 400);
    b.u16(0);
    b.u8(0);
    b.u8(0);
    b.u8(0x86); // GB2312 character set
    b.u8(0);
    b.string8(QStringLiteral("宋体"));
    return b.data();
}

QByteArray xf(int fontIndex, int formatIndex, bool style)
{
    Bytes b;
    b.u16(fontIndex);
    b.u16(formatIndex);
    b.u16(style ? 0xFFF5 : 0x0001); // style XF (parent none) or a cell XF under style 0, locked
    b.u8(0x20);                     // bottom aligned
    b.u8(0);
    b.u8(0);
    b.u8(style ? 0 : 0xFC); // a cell XF states its own number format, font, alignment, ...
    b.u32(0);
    b.u32(0);
    b.u16(0x20C0);
    return b.data();
}

QString sanitizedSheetName(QString name)
{
    for (const QChar bad : QStringLiteral("[]:*?/\\"))
        name.replace(bad, QLatin1Char('_'));
    name = name.trimmed().left(31);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

} // namespace

XlsWriter::XlsWriter(const QString &sheetName) : m_sheetName(sanitizedSheetName(sheetName)) {}

bool XlsWriter::place(int row, int column)
{
    // An out-of-range position records an error and stores nothing; later valid cells are still
    // collected, but toBytes returns nothing while the error is set.
    if (row < 0 || column < 0 || row >= kMaxRows || column >= kMaxColumns) {
        m_error = QStringLiteral("表格超出 .xls 文件的大小（最多 65536 行、256 列）");
        return false;
    }
    // m_rows and m_columns hold one past the largest index used; writing at row 9 makes m_rows at
    // least 10.
    m_rows = std::max(m_rows, row + 1);
    m_columns = std::max(m_columns, column + 1);
    return true;
}

void XlsWriter::writeText(int row, int column, const QString &text, bool bold)
{
    // The position is checked first, so an empty text still widens the used range but adds no
    // cell.
    if (!place(row, column) || text.isEmpty())
        return;
    // A cell text holds at most 255 characters in this format.
    m_cells << Cell{row, column, bold ? XfBold : XfGeneral, false, 0, text.left(255)};
}

// Maps a format code to a cell XF index: the four known codes reuse fixed XFs, and any other code
// is normalized and added to m_formats once, its XF being XfFirstCustom plus its position.
int XlsWriter::formatXf(const QString &numberFormat)
{
    if (numberFormat.isEmpty())
        return XfGeneral;
    if (numberFormat == QLatin1String("#,##0.00") || numberFormat == QLatin1String("#,0.00"))
        return XfMoney;
    if (numberFormat == QLatin1String("#,##0.###") || numberFormat == QLatin1String("#,0.###"))
        return XfQuantity;
    if (numberFormat == QLatin1String("0.00"))
        return XfFixed;
    QString code = numberFormat;
    // Example: "#,0.000" contains "#,0" but not "#,##0", so it becomes "#,##0.000"; as the first
    // new code it gets index 0, XF 21 and format code 166.
    if (code.contains(QLatin1String("#,0")) && !code.contains(QLatin1String("#,##0")))
        code.replace(QLatin1String("#,0"), QLatin1String("#,##0"));
    int index = int(m_formats.indexOf(code));
    if (index < 0) {
        index = int(m_formats.size());
        m_formats << code;
    }
    return XfFirstCustom + index;
}

void XlsWriter::writeNumber(int row, int column, double value, const QString &numberFormat)
{
    if (!place(row, column))
        return;
    m_cells << Cell{row, column, formatXf(numberFormat), true, value, {}};
}

void XlsWriter::writeDate(int row, int column, const QDate &date)
{
    // An invalid date writes nothing and does not widen the used range.
    if (!date.isValid() || !place(row, column))
        return;
    // Day numbers count from 1899-12-30 (day 0) in the 1900 date system.
    const double serial = double(QDate(1899, 12, 30).daysTo(date));
    // The day after day 0 has serial 1; the serial is stored as a number cell with the date XF.
    m_cells << Cell{row, column, XfDate, true, serial, {}};
}

void XlsWriter::setColumnWidth(int column, double characters)
{
    // Widths for columns outside 0..255 are ignored; each call adds its own width record, even for
    // the same column.
    if (column >= 0 && column < kMaxColumns)
        m_widths << qMakePair(column, characters);
}

// The globals and the sheet are built separately because the sheet entry must carry the sheet's
// byte offset, and that offset is known only after every global record before it is written.
QByteArray XlsWriter::workbookStream() const
{
    // Globals: everything before the sheet, whose offset BOUNDSHEET names.
    Bytes globals;
    record(globals, 0x0809, bof(0x0005));
    {
        Bytes b;
        b.u16(1200); // code page: UTF-16
        record(globals, 0x0042, b.data());
    }
    {
        Bytes b;
        b.u16(0);
        b.u16(0);
        b.u16(0x3000);
        b.u16(0x1E00);
        b.u16(0x0038);
        b.u16(0);
        b.u16(0);
        b.u16(1);
        b.u16(0x0258);
        record(globals, 0x003D, b.data());
    }
    // Fonts 0-3 and 5 (index 4 does not exist in this format); font 1 is bold.
    for (int i = 0; i < 5; ++i)
        record(globals, 0x0031, font(i == 1));
    // Codes 164 and 165 are the quantity and date formats, and 166 on are the m_formats entries in
    // order, so they match formatXf's XfFirstCustom + index.
    auto addFormat = [&globals](int index, const QString &code) {
        Bytes b;
        b.u16(index);
        b.string16(code);
        record(globals, 0x041E, b.data());
    };
    addFormat(164, QStringLiteral("#,##0.###"));
    addFormat(165, QStringLiteral("yyyy-mm-dd"));
    for (int i = 0; i < m_formats.size(); ++i)
        addFormat(166 + i, m_formats.at(i));
    // XF records are indexed by their order: the 15 style XFs take 0..14, so the cell XFs below
    // must stay in CellXf enum order, starting with XfGeneral at 15.
    for (int i = 0; i < 15; ++i)
        record(globals, 0x00E0, xf(0, 0, true));
    record(globals, 0x00E0, xf(0, 0, false));   // XfGeneral
    record(globals, 0x00E0, xf(1, 0, false));   // XfBold
    record(globals, 0x00E0, xf(0, 4, false));   // XfMoney: "#,##0.00"
    record(globals, 0x00E0, xf(0, 164, false)); // XfQuantity
    record(globals, 0x00E0, xf(0, 165, false)); // XfDate
    record(globals, 0x00E0, xf(0, 2, false));   // XfFixed: "0.00"
    // Custom XF i uses format 166 + i, so XF XfFirstCustom + i and format code 166 + i refer to
    // the same m_formats entry.
    for (int i = 0; i < m_formats.size(); ++i)
        record(globals, 0x00E0, xf(0, 166 + i, false));
    {
        Bytes b;
        b.u16(0x8000); // built-in style "Normal" on XF 0
        b.u8(0);
        b.u8(0xFF);
        record(globals, 0x0293, b.data());
    }
    Bytes sheetName;
    sheetName.string8(m_sheetName);
    // The sheet entry is 4 header bytes, 6 fixed body bytes and the name; for "Sheet1" the name
    // takes 1 + 1 + 12 = 14 bytes, so the entry is 24 in all.
    const int boundSheetSize = 4 + 6 + sheetName.size();
    const int eofSize = 4;
    // The sheet starts right after the sheet entry and the 4-byte end record, so the offset adds
    // both of those sizes to what globals holds now.
    const quint32 sheetOffset = quint32(globals.size() + boundSheetSize + eofSize);
    {
        Bytes b;
        b.u32(sheetOffset);
        b.u8(0);
        b.u8(0);
        b.append(sheetName.data());
        record(globals, 0x0085, b.data());
    }
    // Ends the globals; its 4 bytes are the eofSize counted in sheetOffset.
    record(globals, 0x000A, {});

    Bytes sheet;
    record(sheet, 0x0809, bof(0x0010));
    {
        Bytes b;
        b.u32(0);
        // Used range: rows and columns from 0 up to one past the last index used.
        b.u32(quint32(m_rows));
        b.u16(0);
        b.u16(m_columns);
        b.u16(0);
        record(sheet, 0x0200, b.data());
    }
    for (const auto &w : m_widths) {
        Bytes b;
        b.u16(w.first);
        b.u16(w.first);
        // The width is clamped to 1..255 characters and stored in 1/256 of a character; 12.5
        // characters gives 3200.
        b.u16(int(std::clamp(w.second, 1.0, 255.0) * 256));
        b.u16(XfGeneral);
        b.u16(0);
        b.u16(0);
        record(sheet, 0x007D, b.data());
    }
    // Sorts a copy by row, then column, so the method stays const; cells written to the same
    // position keep their write order, and all of them are emitted.
    QList<Cell> cells = m_cells;
    std::stable_sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    for (const Cell &c : cells) {
        Bytes b;
        b.u16(c.row);
        b.u16(c.column);
        b.u16(c.xf);
        // Numbers and dates become a number record holding the 8-byte double; texts become a text
        // record with a 16-bit length and UTF-16 characters.
        if (c.number) {
            b.f64(c.value);
            record(sheet, 0x0203, b.data());
        } else {
            b.string16(c.text);
            record(sheet, 0x0204, b.data());
        }
    }
    {
        Bytes b;
        b.u16(0x06B6);
        b.u16(0);
        b.u16(0);
        b.u32(64);
        b.u16(0);
        b.u16(0);
        b.u32(0);
        record(sheet, 0x023E, b.data());
    }
    record(sheet, 0x000A, {});

    // The sheet follows the globals directly, which is where sheetOffset points.
    QByteArray stream = globals.data() + sheet.data();
    return stream;
}

// Lays out the compound file as the 512-byte header, the stream's sectors, one directory sector
// and the allocation sectors, in that order, so sector n starts at byte 512 × (n + 1).
QByteArray XlsWriter::toBytes()
{
    if (!m_error.isEmpty())
        return {};
    constexpr int kSector = 512;
    constexpr quint32 kEndOfChain = 0xFFFFFFFEu;
    constexpr quint32 kFree = 0xFFFFFFFFu;
    constexpr quint32 kFatSector = 0xFFFFFFFDu;
    constexpr quint32 kNoStream = 0xFFFFFFFFu;

    QByteArray stream = workbookStream();
    // Streams under 4096 bytes would belong in the small-block area; padding keeps the one
    // stream in regular sectors.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    // Pads the stream to whole sectors, while streamSize keeps the length before this padding; a
    // 5000-byte stream needs 10 sectors and 120 padding bytes.
    const int streamSize = int(stream.size());
    const int streamSectors = (streamSize + kSector - 1) / kSector;
    stream.append(QByteArray(streamSectors * kSector - streamSize, '\0'));

    // Sectors: the stream, one directory sector, then the allocation table.
    int fatSectors = 1;
    // Each allocation sector holds 128 entries and must cover the stream, the directory and
    // itself: 8 stream sectors need 8 + 1 + 1 = 10 ≤ 128, so one sector; 127 need 129 > 128, so
    // two.
    while (streamSectors + 1 + fatSectors > fatSectors * (kSector / 4))
        ++fatSectors;
    // The header lists at most 109 allocation sectors and no further list is written, so a larger
    // file is refused.
    if (fatSectors > 109) {
        m_error = QStringLiteral("表格太大，不能写成 .xls 文件");
        return {};
    }
    const int dirSector = streamSectors;
    const int firstFat = dirSector + 1;

    // The header adds up to exactly 512 bytes: 8 + 16 + 10 + 6 + 36 + 109 × 4.
    Bytes header;
    header.append(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    header.append(QByteArray(16, '\0'));
    header.u16(0x003E);
    header.u16(0x0003);
    header.u16(0xFFFE);
    header.u16(9); // 512-byte sectors
    header.u16(6); // 64-byte small sectors
    header.append(QByteArray(6, '\0'));
    header.u32(0);
    header.u32(quint32(fatSectors));
    header.u32(quint32(dirSector));
    header.u32(0);
    // The small-stream size limit that the 4096-byte padding above keeps the stream at or over.
    header.u32(4096);
    header.u32(kEndOfChain);
    header.u32(0);
    header.u32(kEndOfChain);
    header.u32(0);
    // The slots list the allocation sectors, which follow the directory sector; unused slots are
    // marked free.
    for (int i = 0; i < 109; ++i)
        header.u32(i < fatSectors ? quint32(firstFat + i) : kFree);

    // Each entry is 128 bytes (64 name bytes, 2 + 1 + 1, three 4-byte links, 36 zero bytes, start,
    // size and 4 more), so the four entries fill the one directory sector.
    auto entry = [](Bytes &out, const QString &name, int type, quint32 child, quint32 start, quint32 size) {
        Bytes b;
        b.utf16(name);
        b.u16(0);
        QByteArray nameBytes = b.data();
        nameBytes.append(QByteArray(64 - nameBytes.size(), '\0'));
        out.append(nameBytes);
        // The name length counts bytes including the terminating zero: "Workbook" gives (8 + 1) ×
        // 2 = 18, and an unused entry gives 0.
        out.u16(name.isEmpty() ? 0 : int(name.size() + 1) * 2);
        out.u8(type);
        out.u8(1); // black
        out.u32(kNoStream);
        out.u32(kNoStream);
        out.u32(child);
        out.append(QByteArray(16 + 4 + 16, '\0'));
        out.u32(start);
        out.u32(size);
        out.u32(0);
    };
    Bytes directory;
    // The root's child is entry 1, the Workbook; it has no small-block storage, hence the
    // end-of-chain start.
    entry(directory, QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    // The Workbook stream starts at sector 0 and has size streamSize.
    entry(directory, QStringLiteral("Workbook"), 2, kNoStream, 0, quint32(streamSize));
    entry(directory, QString(), 0, kNoStream, 0, 0);
    entry(directory, QString(), 0, kNoStream, 0, 0);

    Bytes fat;
    // Chains the stream's sectors 0 → 1 → … → last, and the last one ends the chain.
    for (int i = 0; i < streamSectors; ++i)
        fat.u32(i + 1 < streamSectors ? quint32(i + 1) : kEndOfChain);
    fat.u32(kEndOfChain); // the directory
    for (int i = 0; i < fatSectors; ++i)
        fat.u32(kFatSector);
    // Fills the rest of the allocation sectors with free entries, up to whole sectors.
    while (fat.size() < fatSectors * kSector)
        fat.u32(kFree);

    return header.data() + stream + directory.data() + fat.data();
}

bool XlsWriter::save(const QString &fileName)
{
    const QByteArray bytes = toBytes();
    if (bytes.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was, with the reason in error().
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_error = file.errorString();
        return false;
    }
    return true;
}

} // namespace zq::reports
