/*
 * Writes one worksheet with libxlsxwriter into a temporary file beside the target and moves it
 * over the target only in close(). The constructor reserves the temporary name and creates the
 * workbook and the sheet. The cell writers check isValid() and the sheet bounds, hand the cell to
 * the library, and record the first library error through note(). close() finishes the package and
 * renames it only when no error was recorded. Formats are created once for each number format and
 * bold setting and then reused from m_formats. A writer destroyed without close() removes its
 * temporary file.
 */
#include "platform/office/xlsxwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <filesystem>
#include <xlsxwriter.h>

namespace zq::office
{

namespace
{

// The sheet format's limits: longer texts are cut, further rows and columns are not written.
constexpr int kMaxText = 32767;
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

bool inSheet(int row, int column)
{
    return row >= 0 && row < kMaxRows && column >= 0 && column < kMaxColumns;
}

lxw_datetime toLxw(const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    // Milliseconds go into the fractional seconds, so sub-second times are kept.
    return lxw_datetime{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

} // namespace

XlsxWriter::XlsxWriter(const QString &fileName, const QString &sheetName) : m_target(fileName)
{
    // The workbook is written beside the target under a name of its own and takes the target's
    // place only when it is complete, so a failed or abandoned workbook leaves an older file of
    // that name as it was.
    const QFileInfo target(fileName);
    if (!target.absoluteDir().exists()) {
        m_error = QStringLiteral("文件夹 %1 不存在").arg(target.absolutePath());
        return;
    }
    // The X characters are replaced with a unique suffix. For example, report.xlsx reserves
    // .report.xlsx.a1b2c3 in the same folder, so the final rename does not cross file systems.
    QTemporaryFile reserve(
        target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    // The file must outlive this object, because libxlsxwriter writes to the path itself.
    reserve.setAutoRemove(false);
    if (!reserve.open()) {
        m_error = QStringLiteral("无法在 %1 写入文件：%2").arg(target.absolutePath(), reserve.errorString());
        return;
    }
    m_fileName = reserve.fileName();
    reserve.close();
    const QByteArray name = QFile::encodeName(m_fileName);
    m_workbook = workbook_new(name.constData());
    if (!m_workbook) {
        QFile::remove(m_fileName);
        m_error = QStringLiteral("无法创建文件 %1").arg(fileName);
        return;
    }
    // The format limits sheet names to 31 characters. An empty name lets the library pick its
    // default.
    const QByteArray sheet = sheetName.left(31).toUtf8();
    m_sheet = workbook_add_worksheet(m_workbook, sheet.isEmpty() ? nullptr : sheet.constData());
    if (!m_sheet)
        m_error = QStringLiteral("无法创建工作表 %1").arg(sheetName);
}

XlsxWriter::~XlsxWriter()
{
    if (m_workbook && !m_closed) {
        // Closing is the only way to free a workbook; the half-written file goes again.
        workbook_close(m_workbook);
        QFile::remove(m_fileName);
    }
}

void XlsxWriter::note(int result)
{
    // Only the first error is kept, so later errors do not hide its cause.
    if (result != LXW_NO_ERROR && m_error.isEmpty())
        m_error = QString::fromUtf8(lxw_strerror(lxw_error(result)));
}

lxw_format *XlsxWriter::format(const QString &numberFormat, bool bold)
{
    if (numberFormat.isEmpty() && !bold)
        return nullptr;
    // The key carries a suffix for bold, so a plain 0.00 and a bold 0.00 get separate formats. An
    // empty code without bold uses the library default.
    const QString key = numberFormat + (bold ? QStringLiteral("\x01b") : QString());
    // Formats belong to the workbook until it is closed, so the cached pointers stay usable.
    if (lxw_format *f = m_formats.value(key))
        return f;
    lxw_format *f = workbook_add_format(m_workbook);
    if (!numberFormat.isEmpty())
        format_set_num_format(f, numberFormat.toUtf8().constData());
    if (bold)
        format_set_bold(f);
    m_formats.insert(key, f);
    return f;
}

void XlsxWriter::writeText(int row, int column, const QString &text, bool bold)
{
    if (!isValid() || !inSheet(row, column))
        return;
    if (text.isEmpty()) {
        // An empty text writes nothing unless bold is asked; then a blank cell keeps the bold
        // format.
        if (bold)
            note(worksheet_write_blank(m_sheet, row, column, format({}, true)));
        return;
    }
    // The text is cut to the format's limit in UTF-16 units before encoding.
    const QByteArray utf8 = text.left(kMaxText).toUtf8();
    note(worksheet_write_string(m_sheet, row, column, utf8.constData(), format({}, bold)));
}

void XlsxWriter::writeNumber(int row, int column, double value, const QString &numberFormat)
{
    if (!isValid() || !inSheet(row, column))
        return;
    note(worksheet_write_number(m_sheet, row, column, value, format(numberFormat)));
}

void XlsxWriter::writeBoolean(int row, int column, bool value)
{
    if (!isValid() || !inSheet(row, column))
        return;
    note(worksheet_write_boolean(m_sheet, row, column, value ? 1 : 0, nullptr));
}

void XlsxWriter::writeDate(int row, int column, const QDate &date)
{
    if (!isValid() || !inSheet(row, column) || !date.isValid())
        return;
    lxw_datetime dt = toLxw(QDateTime(date, QTime(0, 0)));
    note(worksheet_write_datetime(m_sheet, row, column, &dt, format(QStringLiteral("yyyy-mm-dd"))));
}

void XlsxWriter::writeDateTime(int row, int column, const QDateTime &dateTime)
{
    if (!isValid() || !inSheet(row, column) || !dateTime.isValid())
        return;
    lxw_datetime dt = toLxw(dateTime);
    note(worksheet_write_datetime(m_sheet, row, column, &dt, format(QStringLiteral("yyyy-mm-dd hh:mm:ss"))));
}

void XlsxWriter::writeValue(int row, int column, const QVariant &value, const QString &numberFormat)
{
    // A null value leaves the cell unwritten, so it stays empty.
    if (!value.isValid() || value.isNull())
        return;
    switch (value.typeId()) {
    case QMetaType::Bool:
        writeBoolean(row, column, value.toBool());
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        writeNumber(row, column, value.toDouble(), numberFormat);
        break;
    case QMetaType::QDate:
        writeDate(row, column, value.toDate());
        break;
    case QMetaType::QDateTime:
        writeDateTime(row, column, value.toDateTime());
        break;
    default:
        // Strings and every other type go through toString(), and numberFormat is not used on this
        // path.
        writeText(row, column, value.toString());
    }
}

void XlsxWriter::setColumnWidth(int column, double characters)
{
    if (!isValid() || !inSheet(0, column))
        return;
    note(worksheet_set_column(m_sheet, column, column, characters, nullptr));
}

void XlsxWriter::writeTitle(int row, int firstColumn, int lastColumn, const QString &text)
{
    if (!isValid() || !inSheet(row, firstColumn))
        return;
    // For example, firstColumn 2 with lastColumn 0 becomes 2 and 2, so a single cell is written
    // instead of a merge.
    lastColumn = std::clamp(lastColumn, firstColumn, kMaxColumns - 1);
    // The title format is created on first use and is shared by every later title.
    lxw_format *f = m_formats.value(QStringLiteral("\x01title"));
    if (!f) {
        f = workbook_add_format(m_workbook);
        format_set_bold(f);
        format_set_font_size(f, 14);
        format_set_align(f, LXW_ALIGN_CENTER);
        m_formats.insert(QStringLiteral("\x01title"), f);
    }
    const QByteArray utf8 = text.left(kMaxText).toUtf8();
    if (lastColumn > firstColumn)
        note(worksheet_merge_range(m_sheet, row, firstColumn, row, lastColumn, utf8.constData(), f));
    else
        note(worksheet_write_string(m_sheet, row, firstColumn, utf8.constData(), f));
}

void XlsxWriter::freezeRows(int rows)
{
    if (isValid() && rows > 0)
        worksheet_freeze_panes(m_sheet, rows, 0);
}

bool XlsxWriter::close()
{
    if (!m_workbook || m_closed)
        return false;
    // The workbook is marked closed before anything can fail, so the destructor never closes it a
    // second time.
    m_closed = true;
    const lxw_error result = workbook_close(m_workbook);
    m_workbook = nullptr;
    m_sheet = nullptr;
    if (result != LXW_NO_ERROR) {
        m_error = QString::fromUtf8(lxw_strerror(result));
        QFile::remove(m_fileName);
        return false;
    }
    if (!m_error.isEmpty()) {
        // A cell was refused on the way: the file would not hold what was asked.
        QFile::remove(m_fileName);
        return false;
    }
    // One step that replaces an older file, so there is never a moment without either.
    std::error_code failed;
    // If the rename fails, the temporary file is removed and the older target keeps its contents.
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(m_fileName).toStdString()),
                            std::filesystem::path(QFile::encodeName(m_target).toStdString()), failed);
    if (failed) {
        m_error = QStringLiteral("文件 %1 无法写入或覆盖（可能已被其他程序打开）：%2")
                      .arg(m_target, QString::fromLocal8Bit(failed.message()));
        QFile::remove(m_fileName);
        return false;
    }
    return true;
}

} // namespace zq::office
