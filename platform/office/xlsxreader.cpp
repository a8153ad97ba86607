/*
 * Reads a whole .xlsx package into memory in one open() call. Package wraps libzip to read single
 * parts, with a size cap. open() reads the workbook part for sheet names and relationship ids, the
 * relationships for part paths, then the shared strings and the cell-format table from styles, and
 * the sheets last, because cells refer to shared strings and styles by index. Each sheet is kept
 * as a sparse row-to-column map of Cells. rows() expands that map into a padded grid, and
 * numberFormat() resolves a cell's style through the tables read at open. A failure in any sheet
 * discards all sheets.
 */
#include "platform/office/xlsxreader.h"

#include <QFile>
#include <QXmlStreamReader>
#include <algorithm>
#include <optional>
#include <zip.h>

namespace zq::office
{

namespace
{

// A part larger than this is not a sheet this program wrote or reads (and keeps a hostile
// package from inflating without bound).
constexpr zip_uint64_t kMaxPartSize = 256u * 1024u * 1024u;
// These are the largest 1-based row number and the column count of the format. Addresses beyond
// them are rejected or skipped.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

class Package
{
public:
    explicit Package(const QString &fileName)
    {
        int error = 0;
        // libzip's error code is not kept; only whether the archive opened matters.
        m_zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
    }
    ~Package()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;
    bool isOpen() const { return m_zip != nullptr; }
    bool has(const QString &name) const
    {
        return m_zip && zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
    }
    // The bytes of a part; nullopt when missing or unreadable.
    std::optional<QByteArray> read(const QString &name) const
    {
        if (!m_zip)
            return std::nullopt;
        const QByteArray n = name.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        // The size recorded in the archive sizes the buffer before inflating. A part that records
        // no size, or more than the cap, is refused.
        if (zip_stat(m_zip, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
            st.size > kMaxPartSize)
            return std::nullopt;
        zip_file_t *f = zip_fopen(m_zip, n.constData(), 0);
        if (!f)
            return std::nullopt;
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_int64_t got = 0;
        while (got < zip_int64_t(st.size)) {
            const zip_int64_t r = zip_fread(f, data.data() + got, st.size - got);
            // A short read or an error stops the loop, and the size check below then rejects the
            // part.
            if (r <= 0)
                break;
            got += r;
        }
        zip_fclose(f);
        if (got != zip_int64_t(st.size))
            return std::nullopt;
        return data;
    }

private:
    zip_t *m_zip = nullptr;
};

// Text of an element holding <t> runs (shared strings, inline strings): the runs joined; the
// phonetic runs (<rPh>) are guides, not content.
QString readRuns(QXmlStreamReader &xml)
{
    // This must be called while positioned on the start element whose text is wanted; the loop
    // ends at that element's closing tag.
    const QString end = xml.name().toString();
    QString text;
    // Nesting depth of rPh, so that t elements inside phonetic runs are skipped.
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

QString resolveTarget(const QString &target)
{
    // Targets are relative to xl/ unless they start with a slash. For example,
    // worksheets/sheet1.xml gives xl/worksheets/sheet1.xml, /xl/a.xml gives xl/a.xml, and a
    // leading ../ drops the xl/ base, so ../a.xml gives a.xml.
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QString t = target;
    QString base = QStringLiteral("xl/");
    while (t.startsWith(QStringLiteral("../"))) {
        t = t.mid(3);
        base.clear();
    }
    return base + t;
}

QString builtInFormat(int id)
{
    // Only these built-in ids are known; any other id without a custom numFmt entry reads as
    // General.
    switch (id) {
    case 0:
        return QStringLiteral("General");
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 14:
        return QStringLiteral("mm-dd-yy");
    case 22:
        return QStringLiteral("m/d/yy h:mm");
    case 49:
        return QStringLiteral("@");
    default:
        return QStringLiteral("General");
    }
}

} // namespace

bool XlsxReader::parseReference(const QString &reference, int *row, int *column)
{
    int i = 0;
    qint64 col = 0;
    // Only ASCII letters count, in either case, in base 26 with no zero digit: A is 1, Z is 26, AA
    // is 27. The check inside the loop stops a long run of letters before it overflows.
    while (i < reference.size() && reference.at(i).isLetter() && reference.at(i).unicode() < 128) {
        col = col * 26 + (reference.at(i).toUpper().unicode() - 'A' + 1);
        if (col > kMaxColumns)
            return false;
        ++i;
    }
    // Letters alone or digits alone are refused, and so is a leading $, because it is not a
    // letter. For example, B3 gives col 2 and r 3, which are stored as row 2 and column 1.
    if (i == 0 || i == reference.size())
        return false;
    bool ok = false;
    const int r = reference.mid(i).toInt(&ok);
    if (!ok || r < 1 || r > kMaxRows)
        return false;
    *row = r - 1;
    *column = int(col) - 1;
    return true;
}

bool XlsxReader::open(const QString &fileName)
{
    m_sheets.clear();
    m_sharedStrings.clear();
    m_cellFormats.clear();
    m_numFmts.clear();
    m_error.clear();
    if (!QFile::exists(fileName)) {
        m_error = QStringLiteral("文件 %1 不存在").arg(fileName);
        return false;
    }
    Package package(fileName);
    const auto workbook = package.read(QStringLiteral("xl/workbook.xml"));
    // A package without xl/workbook.xml is treated the same as an unreadable zip.
    if (!package.isOpen() || !workbook) {
        m_error = QStringLiteral("文件 %1 不是Excel工作簿").arg(fileName);
        return false;
    }
    // Sheet names and their relationship ids, in workbook order.
    QList<QPair<QString, QString>> sheets;
    {
        QXmlStreamReader xml(*workbook);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement() || xml.name() != u"sheet")
                continue;
            QString rid;
            for (const QXmlStreamAttribute &a : xml.attributes())
                if (a.name() == u"id") // r:id, whatever the prefix is called
                    rid = a.value().toString();
            sheets.append({xml.attributes().value(QStringLiteral("name")).toString(), rid});
        }
    }
    QHash<QString, QString> targets;
    // Without relationships, targets stays empty and every sheet falls back to the positional path
    // below.
    if (const auto rels = package.read(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
        QXmlStreamReader xml(*rels);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"Relationship")
                targets.insert(xml.attributes().value(QStringLiteral("Id")).toString(),
                               resolveTarget(xml.attributes().value(QStringLiteral("Target")).toString()));
        }
    }
    // Shared strings are read before any sheet, because cells of type s index into this list in
    // document order.
    if (const auto shared = package.read(QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader xml(*shared);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"si")
                m_sharedStrings.append(readRuns(xml));
        }
    }
    if (const auto styles = package.read(QStringLiteral("xl/styles.xml"))) {
        QXmlStreamReader xml(*styles);
        bool inCellXfs = false;
        // Only xf elements inside cellXfs are counted, because the s attribute of a cell indexes
        // that list alone; xf elements elsewhere in styles would shift the indices.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == u"numFmt")
                    m_numFmts.insert(xml.attributes().value(QStringLiteral("numFmtId")).toInt(),
                                     xml.attributes().value(QStringLiteral("formatCode")).toString());
                else if (xml.name() == u"cellXfs")
                    inCellXfs = true;
                else if (inCellXfs && xml.name() == u"xf")
                    m_cellFormats.append(xml.attributes().value(QStringLiteral("numFmtId")).toInt());
            } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
                inCellXfs = false;
            }
        }
    }
    int index = 0;
    for (const auto &[name, rid] : sheets) {
        ++index;
        // A sheet whose relationship does not resolve is looked for at the conventional path for
        // its 1-based position.
        QString path = targets.value(rid);
        if (path.isEmpty())
            path = QStringLiteral("xl/worksheets/sheet%1.xml").arg(index);
        const auto data = package.read(path);
        if (!data) {
            m_error = QStringLiteral("工作表 %1 无法读取").arg(name);
            m_sheets.clear();
            return false;
        }
        Sheet sheet;
        sheet.name = name;
        QXmlStreamReader xml(*data);
        int row = -1;
        int column = -1;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"row") {
                const int r = xml.attributes().value(QStringLiteral("r")).toInt();
                // A row without a usable r attribute follows the previous row. The column cursor
                // restarts, so unaddressed cells begin at column 0.
                row = r >= 1 && r <= kMaxRows ? r - 1 : row + 1;
                column = -1;
            } else if (xml.name() == u"c") {
                const QXmlStreamAttributes attrs = xml.attributes();
                // A cell without an r attribute takes the next column of the current row; cells
                // that come before any row element land in row 0.
                int r = row < 0 ? 0 : row;
                int c = column + 1;
                if (attrs.hasAttribute(QStringLiteral("r")) &&
                    !parseReference(attrs.value(QStringLiteral("r")).toString(), &r, &c)) {
                    m_error = QStringLiteral("工作表 %1 的单元格地址无效").arg(name);
                    m_sheets.clear();
                    return false;
                }
                // Only unaddressed cells that run past the last column reach this check; they are
                // skipped instead of failing the sheet.
                if (c >= kMaxColumns)
                    continue;
                row = r;
                column = c;
                const QString type = attrs.value(QStringLiteral("t")).toString();
                Cell cell;
                cell.style = attrs.value(QStringLiteral("s")).toInt();
                QString raw;
                bool hasValue = false;
                // Reads up to the cell's end tag, taking the v text or the inline is runs. A
                // formula element is passed over, so only its stored result remains.
                while (!xml.atEnd()) {
                    xml.readNext();
                    if (xml.isStartElement() && xml.name() == u"v") {
                        raw = xml.readElementText();
                        hasValue = true;
                    } else if (xml.isStartElement() && xml.name() == u"is") {
                        cell.value = readRuns(xml);
                    } else if (xml.isEndElement() && xml.name() == u"c") {
                        break;
                    }
                }
                if (hasValue) {
                    if (type == u"s") {
                        const int i = raw.toInt();
                        // A shared-string index out of range gives an empty QString. That is still
                        // a valid value, so the cell counts toward the used range.
                        cell.value = i >= 0 && i < m_sharedStrings.size() ? m_sharedStrings.at(i) : QString();
                    } else if (type == u"b") {
                        // Boolean cells store 1 or 0.
                        cell.value = raw.trimmed() == u"1";
                    } else if (type == u"str" || type == u"e" || type == u"inlineStr") {
                        // For these types the stored text is kept as it is, error codes included.
                        cell.value = raw;
                    } else {
                        // Cells with no type, or type n, are numbers, dates among them. A raw text
                        // that does not parse as a number is kept as a string.
                        bool ok = false;
                        const double d = raw.toDouble(&ok);
                        cell.value = ok ? QVariant(d) : QVariant(raw);
                    }
                }
                // A cell with only a style is stored so that numberFormat() can answer for it, but
                // only cells with a value extend rows and columns.
                if (cell.value.isValid() || cell.style != 0) {
                    sheet.cells[r][c] = cell;
                    if (cell.value.isValid()) {
                        sheet.rows = std::max(sheet.rows, r + 1);
                        sheet.columns = std::max(sheet.columns, c + 1);
                    }
                }
            }
        }
        // A parse error in any sheet fails the whole workbook.
        if (xml.hasError()) {
            m_error = QStringLiteral("工作表 %1 内容损坏：%2").arg(name, xml.errorString());
            m_sheets.clear();
            return false;
        }
        m_sheets.append(sheet);
    }
    if (m_sheets.isEmpty()) {
        m_error = QStringLiteral("文件 %1 中没有工作表").arg(fileName);
        return false;
    }
    return true;
}

QStringList XlsxReader::sheetNames() const
{
    QStringList names;
    for (const Sheet &s : m_sheets)
        names << s.name;
    return names;
}

int XlsxReader::sheetIndex(const QString &name) const
{
    for (int i = 0; i < m_sheets.size(); ++i)
        if (m_sheets.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int XlsxReader::rowCount(int sheet) const
{
    return sheet >= 0 && sheet < m_sheets.size() ? m_sheets.at(sheet).rows : 0;
}

int XlsxReader::columnCount(int sheet) const
{
    return sheet >= 0 && sheet < m_sheets.size() ? m_sheets.at(sheet).columns : 0;
}

const XlsxReader::Cell *XlsxReader::cellAt(int row, int column, int sheet) const
{
    if (sheet < 0 || sheet >= m_sheets.size())
        return nullptr;
    const auto &cells = m_sheets.at(sheet).cells;
    const auto r = cells.constFind(row);
    if (r == cells.cend())
        return nullptr;
    const auto c = r->constFind(column);
    return c == r->cend() ? nullptr : &*c;
}

QVariant XlsxReader::cell(int row, int column, int sheet) const
{
    const Cell *c = cellAt(row, column, sheet);
    return c ? c->value : QVariant();
}

QString XlsxReader::numberFormat(int row, int column, int sheet) const
{
    const Cell *c = cellAt(row, column, sheet);
    if (!c)
        return {};
    // A style index outside cellXfs falls back to id 0, which is General. For example, s=3 whose
    // xf has numFmtId 164, with a custom numFmt 164, yields that custom code.
    const int id = c->style >= 0 && c->style < m_cellFormats.size() ? m_cellFormats.at(c->style) : 0;
    return m_numFmts.contains(id) ? m_numFmts.value(id) : builtInFormat(id);
}

QList<QVariantList> XlsxReader::rows(int sheet) const
{
    QList<QVariantList> result;
    const int n = rowCount(sheet);
    const int m = columnCount(sheet);
    result.reserve(n);
    // Looks up each address of the grid and fills the gaps with invalid QVariants.
    for (int r = 0; r < n; ++r) {
        QVariantList row;
        row.reserve(m);
        for (int c = 0; c < m; ++c)
            row << cell(r, c, sheet);
        result << row;
    }
    return result;
}

} // namespace zq::office
