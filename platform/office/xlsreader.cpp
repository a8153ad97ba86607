/*
 * Loads every worksheet of a legacy workbook into memory through FreeXL in one open() call and
 * turns each cell into the same QVariant kinds that the xlsx reader yields. Handle owns the FreeXL
 * handle for as long as open() runs. cellValue maps one FreeXL cell, and serialFromText turns the
 * date and time texts that FreeXL gives into serial day numbers. After open() returns, the file is
 * closed and every query reads the stored Sheet list. open() empties that list on any failure, so
 * a half-read workbook is never exposed.
 */
#include "platform/office/xlsreader.h"

#include <QDate>
#include <QFile>
#include <QTime>
#include <algorithm>
#include <freexl.h>

namespace zq::office
{

namespace
{

// The limits of the format itself; a sheet claiming more is damaged.
constexpr unsigned kMaxRows = 65536;
constexpr unsigned kMaxColumns = 256;

class Handle
{
public:
    explicit Handle(const QString &fileName)
    {
        m_result = freexl_open(QFile::encodeName(fileName).constData(), &m_handle);
    }
    ~Handle()
    {
        // The handle is closed whenever freexl_open set one, even if the open result was not OK.
        if (m_handle)
            freexl_close(m_handle);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    bool isOpen() const { return m_result == FREEXL_OK && m_handle; }
    const void *get() const { return m_handle; }

private:
    const void *m_handle = nullptr;
    int m_result = FREEXL_OK;
};

QVariant cellValue(const FreeXL_CellValue &v)
{
    switch (v.type) {
    case FREEXL_CELL_INT:
        // Integers become double, so a number reads the same whatever record stored it.
        return double(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return v.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: {
        const QString text = QString::fromUtf8(v.value.text_value);
        // An empty text counts as an empty cell, so it does not widen the used range.
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        const QString text = QString::fromUtf8(v.value.text_value);
        double serial = 0;
        // A date text that does not parse is kept as text rather than dropped.
        return XlsReader::serialFromText(text, &serial) ? QVariant(serial) : QVariant(text);
    }
    default:
        return {};
    }
}

} // namespace

bool XlsReader::serialFromText(const QString &text, double *serial)
{
    // Serial day 0 is this date. For example, 1900-01-01 gives 2, and 2000-01-01 12:00:00 gives
    // 36526.5.
    static const QDate epoch(1899, 12, 30);
    const QString t = text.trimmed();
    const QDate date = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid()) {
        double days = double(epoch.daysTo(date));
        // Anything after the date must be one space followed by HH:mm:ss; any other suffix rejects
        // the whole text.
        if (t.size() > 10) {
            const QTime time = QTime::fromString(t.mid(11), QStringLiteral("HH:mm:ss"));
            if (!time.isValid() || t.at(10) != QLatin1Char(' '))
                return false;
            days += time.msecsSinceStartOfDay() / 86400000.0;
        }
        *serial = days;
        return true;
    }
    // A time alone gives a fraction below 1; for example, 06:00:00 gives 0.25.
    const QTime time = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        return false;
    *serial = time.msecsSinceStartOfDay() / 86400000.0;
    return true;
}

bool XlsReader::open(const QString &fileName)
{
    m_sheets.clear();
    m_error.clear();
    if (!QFile::exists(fileName)) {
        m_error = QStringLiteral("文件 %1 不存在").arg(fileName);
        return false;
    }
    Handle xls(fileName);
    if (!xls.isOpen()) {
        m_error = QStringLiteral("文件 %1 不是Excel工作簿").arg(fileName);
        return false;
    }
    unsigned info = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED) {
        m_error = QStringLiteral("文件 %1 有密码保护，无法读取").arg(fileName);
        return false;
    }
    unsigned sheets = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0) {
        m_error = QStringLiteral("文件 %1 中没有工作表").arg(fileName);
        return false;
    }
    // The sheet index is passed to FreeXL as unsigned short, hence the second bound.
    for (unsigned s = 0; s < sheets && s < 0xFFFF; ++s) {
        Sheet sheet;
        const char *name = nullptr;
        if (freexl_get_worksheet_name(xls.get(), (unsigned short)s, &name) == FREEXL_OK && name)
            sheet.name = QString::fromUtf8(name);
        unsigned rows = 0;
        unsigned short columns = 0;
        // Dimensions beyond the format's limits mark the sheet as damaged, and the sheets already
        // read are discarded with it.
        if (freexl_select_active_worksheet(xls.get(), (unsigned short)s) != FREEXL_OK ||
            freexl_worksheet_dimensions(xls.get(), &rows, &columns) != FREEXL_OK || rows > kMaxRows ||
            columns > kMaxColumns) {
            m_error = QStringLiteral("工作表 %1 无法读取").arg(sheet.name);
            m_sheets.clear();
            return false;
        }
        int lastRow = -1;
        for (unsigned r = 0; r < rows; ++r) {
            QVariantList row;
            int lastColumn = -1;
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue value;
                // One unreadable cell fails the whole workbook, not just that cell.
                if (freexl_get_cell_value(xls.get(), r, c, &value) != FREEXL_OK) {
                    m_error = QStringLiteral("工作表 %1 内容损坏").arg(sheet.name);
                    m_sheets.clear();
                    return false;
                }
                row << cellValue(value);
                if (row.last().isValid())
                    lastColumn = c;
            }
            // Trailing empty cells of the row are dropped. For example, values only in columns 0
            // and 2 of five columns give lastColumn 2 and a row of three.
            row.resize(lastColumn + 1);
            sheet.columns = std::max(sheet.columns, lastColumn + 1);
            if (lastColumn >= 0)
                lastRow = int(r);
            sheet.rows << row;
        }
        // Trailing rows with no value are cut, then every row is padded back to the widest used
        // column, so the stored grid is rectangular. A sheet with no values ends with zero rows
        // and zero columns.
        sheet.rows.resize(lastRow + 1);
        for (QVariantList &row : sheet.rows)
            row.resize(sheet.columns);
        m_sheets << sheet;
    }
    return true;
}

QStringList XlsReader::sheetNames() const
{
    QStringList names;
    for (const Sheet &s : m_sheets)
        names << s.name;
    return names;
}

int XlsReader::rowCount(int sheet) const
{
    return sheet >= 0 && sheet < m_sheets.size() ? int(m_sheets.at(sheet).rows.size()) : 0;
}

int XlsReader::columnCount(int sheet) const
{
    return sheet >= 0 && sheet < m_sheets.size() ? m_sheets.at(sheet).columns : 0;
}

QVariant XlsReader::cell(int row, int column, int sheet) const
{
    if (sheet < 0 || sheet >= m_sheets.size() || row < 0 || row >= rowCount(sheet) || column < 0 ||
        column >= columnCount(sheet))
        return {};
    return m_sheets.at(sheet).rows.at(row).at(column);
}

QList<QVariantList> XlsReader::rows(int sheet) const
{
    return sheet >= 0 && sheet < m_sheets.size() ? m_sheets.at(sheet).rows : QList<QVariantList>();
}

} // namespace zq::office
