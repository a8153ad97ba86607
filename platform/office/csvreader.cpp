/*
 * Turns delimited text into rows of string cells. open() reads the file and hands its bytes to
 * parse(). parse() picks an encoding through decode(), then walks the text once with a small quote
 * state machine that builds fields into a row and rows into m_rows. Afterwards it drops trailing
 * empty rows and empty trailing fields, then pads every row to the widest one, so cell() can index
 * any row up to columnCount().
 */
#include "platform/office/csvreader.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>

namespace zq::office
{

namespace
{

// A file larger than this is no sheet of rows for this program to read whole.
constexpr qint64 kMaxBytes = 256ll * 1024 * 1024;

} // namespace

QString CsvReader::decode(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // For either UTF-16 mark, the decoder takes the byte order from the mark. ConvertInitialBom
    // keeps the mark as U+FEFF, and the next lines strip it.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16, QStringDecoder::Flag::ConvertInitialBom);
        QString text = utf16.decode(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // isValid() is false when this Qt build cannot convert GB18030. In that case, or when GB18030
    // also reports an error, the local 8-bit encoding takes the bytes with no further check.
    QStringDecoder gb("GB18030");
    if (gb.isValid()) {
        const QString chinese = gb.decode(bytes);
        if (!gb.hasError())
            return chinese;
    }
    return QString::fromLocal8Bit(bytes);
}

bool CsvReader::open(const QString &fileName)
{
    // State is reset before any check, so a failed open leaves no rows from an earlier file, only
    // the reason in error().
    m_rows.clear();
    m_columns = 0;
    m_error.clear();
    QFile file(fileName);
    if (!file.exists()) {
        m_error = QStringLiteral("文件 %1 不存在").arg(fileName);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("文件 %1 无法打开：%2").arg(fileName, file.errorString());
        return false;
    }
    if (file.size() > kMaxBytes) {
        m_error = QStringLiteral("文件 %1 太大").arg(fileName);
        return false;
    }
    return parse(file.readAll());
}

bool CsvReader::parse(const QByteArray &bytes)
{
    m_rows.clear();
    m_columns = 0;
    m_error.clear();
    const QString text = decode(bytes);
    if (text.contains(QChar(0))) {
        m_error = QStringLiteral("文件不是文本文件");
        return false;
    }
    // Only the first line chooses the separator. Tabs there with no comma give tab-separated
    // reading, but a single comma anywhere in that line keeps the comma.
    const qsizetype firstEnd = text.indexOf(QLatin1Char('\n'));
    const QStringView firstLine = QStringView(text).left(firstEnd < 0 ? text.size() : firstEnd);
    const QChar separator = firstLine.contains(QLatin1Char('\t')) && !firstLine.contains(QLatin1Char(','))
                                ? QLatin1Char('\t')
                                : QLatin1Char(',');
    QVariantList row;
    QString field;
    bool quoted = false;      // inside a quoted field
    bool wasQuoted = false;   // the field began with a quote
    bool lineHasText = false; // the line holds anything but the line break
    auto endField = [&] {
        // An empty field becomes an invalid QVariant whether it was quoted or not, so "" and
        // nothing between two separators read the same.
        row << (field.isEmpty() ? QVariant() : QVariant(field));
        field.clear();
        wasQuoted = false;
    };
    auto endLine = [&] {
        endField();
        if (lineHasText || row.size() > 1)
            m_rows << row;
        else
            m_rows << QVariantList(); // an empty line inside the data is an empty row
        row.clear();
        lineHasText = false;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // A doubled quote adds one quote character and skips the second. A single quote
                // closes the field but not the line.
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        // A quote opens a quoted field only at the very start of a field. After the closing quote,
        // or inside plain text, further characters and quotes are taken literally, so "a"b reads
        // as ab.
        if (ch == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
            lineHasText = true;
        } else if (ch == separator) {
            endField();
            lineHasText = true;
        } else if (ch == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) {
            continue; // the LF ends the line
        } else if (ch == QLatin1Char('\n')) {
            endLine();
        } else {
            field += ch;
            lineHasText = true;
        }
    }
    if (quoted) {
        // Line breaks inside quotes do not end records, so this number is the record in which the
        // unclosed quote began.
        m_error = QStringLiteral("第%1行的引号没有结束").arg(m_rows.size() + 1);
        m_rows.clear();
        return false;
    }
    if (lineHasText || !field.isEmpty())
        endLine();
    // Trailing empty lines and empty trailing fields carry nothing.
    while (!m_rows.isEmpty() && std::none_of(m_rows.last().cbegin(), m_rows.last().cend(),
                                             [](const QVariant &v) { return v.isValid(); }))
        m_rows.removeLast();
    // Example: the lines a,b,, and x become [a,b] and [x], columnCount() is 2, and [x] is padded
    // to [x, invalid].
    for (QVariantList &r : m_rows) {
        while (!r.isEmpty() && !r.last().isValid())
            r.removeLast();
        m_columns = std::max(m_columns, int(r.size()));
    }
    for (QVariantList &r : m_rows)
        r.resize(m_columns);
    return true;
}

QVariant CsvReader::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns)
        return {};
    return m_rows.at(row).at(column);
}

} // namespace zq::office
