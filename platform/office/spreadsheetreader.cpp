/*
 * Chooses a reader from the file's leading bytes, runs it, and copies the first sheet's rows and
 * column count into this object so that cell() and rows() work after the reader is gone. The
 * reader lives only inside open() or take(). open() clears the previous result first, so a failed
 * open leaves an empty sheet and only an error text.
 */
#include "platform/office/spreadsheetreader.h"

#include "platform/office/csvreader.h"
#include "platform/office/xlsreader.h"
#include "platform/office/xlsxreader.h"

#include <QFile>

namespace zq::office
{

SpreadsheetReader::Format SpreadsheetReader::detect(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Format::Unknown;
    // A file shorter than eight bytes, an empty one included, matches neither signature below and
    // is taken as text.
    const QByteArray head = file.read(8);
    if (head.startsWith("PK\x03\x04"))
        return Format::Xlsx;
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return Format::Xls;
    return Format::Csv;
}

// The first sheet of a workbook reader.
template <class Reader> bool SpreadsheetReader::take(const QString &fileName)
{
    Reader reader;
    if (!reader.open(fileName)) {
        m_error = reader.error();
        return false;
    }
    m_rows = reader.rows(0);
    m_columns = reader.columnCount(0);
    return true;
}

bool SpreadsheetReader::open(const QString &fileName)
{
    m_rows.clear();
    m_columns = 0;
    m_error.clear();
    // detect() is asked only for an existing file, so Unknown later means the file exists but
    // could not be opened, and that picks the second message below.
    m_format = QFile::exists(fileName) ? detect(fileName) : Format::Unknown;
    switch (m_format) {
    case Format::Xlsx:
        return take<XlsxReader>(fileName);
    case Format::Xls:
        return take<XlsReader>(fileName);
    case Format::Csv: {
        CsvReader reader;
        if (!reader.open(fileName)) {
            m_error = reader.error();
            return false;
        }
        m_rows = reader.rows();
        m_columns = reader.columnCount();
        return true;
    }
    case Format::Unknown:
        break;
    }
    m_error = QFile::exists(fileName) ? QStringLiteral("文件 %1 无法打开").arg(fileName)
                                      : QStringLiteral("文件 %1 不存在").arg(fileName);
    return false;
}

QVariant SpreadsheetReader::cell(int row, int column) const
{
    // Any address outside the stored rows or columns gives an invalid QVariant, the same as an
    // empty cell.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns)
        return {};
    return m_rows.at(row).at(column);
}

} // namespace zq::office
