// The spreadsheet readers: a sheet written as .xlsx, as .xls and as .csv reads back as the
// same rows; the text file's quoting and encodings; files that are no sheet are refused.
#include "client/reports/xlswriter.h"
#include "platform/office/csvreader.h"
#include "platform/office/spreadsheetreader.h"
#include "platform/office/xlsreader.h"
#include "platform/office/xlsxwriter.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using zq::office::CsvReader;
using zq::office::SpreadsheetReader;
using zq::office::XlsReader;

namespace
{

// The sheet every format writes: a title row, texts that need quoting, codes with leading
// zeros, numbers with fractions, an empty cell inside a row.
const QList<QStringList> kSheet = {
    {"货品编号", "品名", "规格", "最近进价", "备注"},
    {"A001", "冷轧钢板", "1.0mm \"特级\"", "12.5", "含;分号, 逗号"},
    {"0012", "O'Brien 螺丝", "", "3", "多行\n说明"},
    {"B-3", "轴承", "6204", "-0.25", "末列"},
};

// A text counts as a number when it parses as a double and does not start with '0', or is exactly
// "0". So "12.5", "3" and "-0.25" are numbers, while the code "0012" stays text and keeps its
// leading zeros.
bool isNumber(const QString &text)
{
    bool ok = false;
    text.toDouble(&ok);
    return (ok && !text.startsWith(QLatin1Char('0'))) || text == QLatin1String("0");
}

// A field is quoted only when it holds a comma, a double quote or a line break, and inner quotes
// are doubled. For example, 1.0mm "特级" becomes "1.0mm ""特级""". A field with only a semicolon is
// left bare, but the note in kSheet also has a comma, so it is quoted.
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Every row, the last one included, ends with lineEnd (CRLF by default). The whole text is encoded
// as UTF-8 with no byte-order mark.
QByteArray csvText(const QList<QStringList> &sheet, const char *lineEnd = "\r\n")
{
    QString text;
    for (const QStringList &row : sheet) {
        QStringList fields;
        for (const QString &f : row)
            fields << csvField(f);
        text += fields.join(QLatin1Char(',')) + QLatin1String(lineEnd);
    }
    return text.toUtf8();
}

// A failed ASSERT here returns only from this helper. The calling test goes on and fails later,
// when the file is read.
void writeFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Writes kSheet with a workbook writer: numbers of the data rows as numbers, the rest as text.
template <class Writer> void fillSheet(Writer &w)
{
    // Row 0 is always written as text, so the title row never holds number cells. Empty cells are
    // skipped, not written, so every reader must report them as missing values.
    for (int r = 0; r < kSheet.size(); ++r)
        for (int c = 0; c < kSheet.at(r).size(); ++c) {
            const QString &v = kSheet.at(r).at(c);
            if (v.isEmpty())
                continue;
            if (r > 0 && isNumber(v))
                w.writeNumber(r, c, v.toDouble());
            else
                w.writeText(r, c, v);
        }
}

// The writer must be valid before any cell is written. The workbook exists at the path only after
// close() succeeds.
void writeXlsx(const QString &file)
{
    zq::office::XlsxWriter w(file, QStringLiteral("货品"));
    ASSERT_TRUE(w.isValid()) << w.error().toStdString();
    fillSheet(w);
    ASSERT_TRUE(w.close()) << w.error().toStdString();
}

void writeXls(const QString &file)
{
    // This writer keeps the cells until save() writes the whole file in one call.
    zq::reports::XlsWriter w(QStringLiteral("货品"));
    fillSheet(w);
    ASSERT_TRUE(w.save(file)) << w.error().toStdString();
}

// A value as the import sees it: numbers by their shortest text.
QString shown(const QVariant &v)
{
    // Doubles are formatted with 'g' and 15 significant digits, so 12.5 gives "12.5", 3.0 gives
    // "3" and -0.25 gives "-0.25". Each matches the text in kSheet, so workbook numbers and CSV
    // strings compare alike.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

} // namespace

TEST(SpreadsheetReaders, TheThreeFormatsGiveTheSameRows)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString xlsx = dir.filePath(QStringLiteral("货品.xlsx"));
    const QString xls = dir.filePath(QStringLiteral("货品.xls"));
    const QString csv = dir.filePath(QStringLiteral("货品.csv"));
    writeXlsx(xlsx);
    writeXls(xls);
    writeFile(csv, csvText(kSheet));
    // typedNumbers is false for the text file, because CSV cells always come back as strings,
    // whatever they hold.
    const struct {
        QString file;
        SpreadsheetReader::Format format;
        bool typedNumbers;
    } cases[] = {
        {xlsx, SpreadsheetReader::Format::Xlsx, true},
        {xls, SpreadsheetReader::Format::Xls, true},
        {csv, SpreadsheetReader::Format::Csv, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        SpreadsheetReader reader;
        ASSERT_TRUE(reader.open(c.file)) << reader.error().toStdString();
        EXPECT_EQ(reader.format(), c.format);
        // There are 4 rows in every format. The row with the empty spec cell still counts 5
        // columns.
        ASSERT_EQ(reader.rowCount(), kSheet.size());
        EXPECT_EQ(reader.columnCount(), 5);
        for (int r = 0; r < kSheet.size(); ++r)
            for (int col = 0; col < 5; ++col) {
                const QString &expected = kSheet.at(r).at(col);
                const QVariant v = reader.cell(r, col);
                EXPECT_EQ(shown(v), expected) << "row " << r << " column " << col;
                // An empty cell must read as an invalid QVariant in all three formats, not as an
                // empty string.
                EXPECT_EQ(v.isValid(), !expected.isEmpty()) << "row " << r << " column " << col;
                // Numeric data cells must be Double in both workbook formats. Every other present
                // cell, such as titles, "0012" and every CSV value, must be a QString.
                if (c.typedNumbers && r > 0 && isNumber(expected)) {
                    EXPECT_EQ(v.typeId(), QMetaType::Double) << "row " << r << " column " << col;
                } else if (v.isValid()) {
                    EXPECT_EQ(v.typeId(), QMetaType::QString) << "row " << r << " column " << col;
                }
            }
    }
}

TEST(SpreadsheetReaders, DatesReadAsTheSameSerialDayInBothWorkbookFormats)
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("d.xlsx"));
    const QString xls = dir.filePath(QStringLiteral("d.xls"));
    {
        zq::office::XlsxWriter w(xlsx);
        w.writeDate(0, 0, QDate(2026, 12, 17));
        ASSERT_TRUE(w.close());
        zq::reports::XlsWriter x(QStringLiteral("Sheet1"));
        x.writeDate(0, 0, QDate(2026, 12, 17));
        ASSERT_TRUE(x.save(xls));
    }
    SpreadsheetReader a, b;
    ASSERT_TRUE(a.open(xlsx));
    ASSERT_TRUE(b.open(xls)) << b.error().toStdString();
    // Both workbook formats store the date as the same serial day number, with no time fraction.
    EXPECT_EQ(a.cell(0, 0).toDouble(), 46373.0);
    EXPECT_EQ(b.cell(0, 0).toDouble(), 46373.0);
    double serial = 0;
    // The time of day is added as a fraction of a day: 12:00 is 12/24, so the result is 46373.5.
    ASSERT_TRUE(XlsReader::serialFromText(QStringLiteral("2026-12-17 12:00:00"), &serial));
    EXPECT_DOUBLE_EQ(serial, 46373.5);
    // A time with no date gives the fraction alone: 6/24 = 0.25.
    ASSERT_TRUE(XlsReader::serialFromText(QStringLiteral("06:00:00"), &serial));
    EXPECT_DOUBLE_EQ(serial, 0.25);
    // Month 13 is refused.
    EXPECT_FALSE(XlsReader::serialFromText(QStringLiteral("2026-13-01"), &serial));
}

TEST(SpreadsheetReaders, TextFilesInTheirEncodingsAndQuoting)
{
    const QString chinese = QStringLiteral("货品编号,品名\nA1,钢板\n");
    QStringEncoder gb("GB18030");
    ASSERT_TRUE(gb.isValid());
    const QByteArray gbBytes = gb.encode(chinese);
    // UTF-16 little-endian with a byte-order mark, so the reader can find the encoding from the
    // leading mark.
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray utf16Bytes = utf16.encode(chinese);
    const struct {
        const char *name;
        QByteArray bytes;
        QList<QStringList> rows;
    } cases[] = {
        {"utf-8", chinese.toUtf8(), {{"货品编号", "品名"}, {"A1", "钢板"}}},
        {"utf-8 with mark", "\xEF\xBB\xBF" + chinese.toUtf8(), {{"货品编号", "品名"}, {"A1", "钢板"}}},
        {"gb18030", gbBytes, {{"货品编号", "品名"}, {"A1", "钢板"}}},
        {"utf-16 with mark", utf16Bytes, {{"货品编号", "品名"}, {"A1", "钢板"}}},
        {"quoted separators, breaks and quotes",
         "a,\"b,c\",\"say \"\"hi\"\"\"\r\n\"x\ny\",,z\r\n",
         {{"a", "b,c", "say \"hi\""}, {"x\ny", "", "z"}}},
        {"tabs when the first line has no comma", "a\tb\n1,5\t2\n", {{"a", "b"}, {"1,5", "2"}}},
        {"no line break at the end, short rows padded", "a,b,c\nd", {{"a", "b", "c"}, {"d", "", ""}}},
        {"empty lines inside kept, trailing dropped", "a\n\nb\n\n\n", {{"a"}, {""}, {"b"}}},
    };
    // columnCount() is checked against each expected row. So every row in a case must have the
    // same width, which depends on short rows being padded, as "d" is padded to three cells.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CsvReader reader;
        ASSERT_TRUE(reader.parse(c.bytes)) << reader.error().toStdString();
        ASSERT_EQ(reader.rowCount(), c.rows.size());
        for (int r = 0; r < c.rows.size(); ++r) {
            ASSERT_EQ(reader.columnCount(), c.rows.at(r).size());
            for (int col = 0; col < c.rows.at(r).size(); ++col) {
                EXPECT_EQ(reader.cell(r, col).toString(), c.rows.at(r).at(col)) << r << "," << col;
                // Empty fields, padding included, read as invalid values rather than empty
                // strings.
                EXPECT_EQ(reader.cell(r, col).isValid(), !c.rows.at(r).at(col).isEmpty());
            }
        }
    }
    CsvReader open;
    EXPECT_FALSE(open.parse("a,\"never closed\nb,c\n"));
    EXPECT_EQ(open.error(), QStringLiteral("第1行的引号没有结束"));
    EXPECT_EQ(open.rowCount(), 0);
}

TEST(SpreadsheetReaders, TheFormatIsToldByContentAndBadFilesAreRefused)
{
    QTemporaryDir dir;
    // A workbook saved under the name of a text file still reads as a workbook.
    const QString disguised = dir.filePath(QStringLiteral("实为xlsx.csv"));
    // This workbook has a .csv name. The format must be judged from the bytes, not the suffix.
    writeXlsx(disguised);
    SpreadsheetReader reader;
    ASSERT_TRUE(reader.open(disguised)) << reader.error().toStdString();
    EXPECT_EQ(reader.format(), SpreadsheetReader::Format::Xlsx);
    // Cell (1, 1) is the item name in the first data row of kSheet.
    EXPECT_EQ(reader.cell(1, 1).toString(), QStringLiteral("冷轧钢板"));

    const QString brokenZip = dir.filePath(QStringLiteral("坏.xlsx"));
    // Only the leading bytes match a workbook, and the rest is filler. The refusal must come from
    // reading the content, with the workbook message.
    writeFile(brokenZip, QByteArray("PK\x03\x04", 4) + QByteArray(200, 'x'));
    const QString brokenXls = dir.filePath(QStringLiteral("坏.xls"));
    writeFile(brokenXls, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0'));
    const QString binary = dir.filePath(QStringLiteral("二进制.csv"));
    // The length 7 is given so the NUL bytes are kept. Built from the literal alone, the array
    // would stop at the first NUL.
    writeFile(binary, QByteArray("a,b\n\0\0\0", 7));
    const struct {
        QString file;
        QString error;
    } bad[] = {
        {dir.filePath(QStringLiteral("没有.xlsx")), QStringLiteral("文件 %1 不存在")},
        {brokenZip, QStringLiteral("文件 %1 不是Excel工作簿")},
        {brokenXls, QStringLiteral("文件 %1 不是Excel工作簿")},
        {binary, QStringLiteral("文件不是文本文件")},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.file.toStdString());
        SpreadsheetReader r;
        EXPECT_FALSE(r.open(b.file));
        // Messages with %1 get the file path filled in. The text-file message carries no path.
        EXPECT_EQ(r.error(), b.error.contains(QLatin1String("%1")) ? b.error.arg(b.file) : b.error);
        // A refused file leaves the reader with no rows.
        EXPECT_EQ(r.rowCount(), 0);
    }
}
