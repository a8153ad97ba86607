/*
 * Saves a SheetModel to an .xlsx workbook and loads the first worksheet of one back into a
 * SheetModel. Saving goes through XlsxWriter and libxlsxwriter: a FormatCache turns each distinct
 * CellFormat into one workbook format, cells are written with their formats, merges are laid over
 * them, and then margins (centimetres to inches), header and footer, orientation, paper, scale and
 * repeated rows are set. Loading opens the archive with libzip and finds the sheet's part through
 * workbook.xml and its relationships. It reads shared strings and styles before the worksheet,
 * because the worksheet's cells refer to both by index. Reading styles also sets the sheet's
 * default font, so that cell formats in that font keep no font of their own. Failures come back as
 * false, with a message through an optional QString.
 */
#include "platform/office/sheetxlsx.h"

#include "platform/office/xlsxreader.h"
#include "platform/office/xlsxwriter.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <cmath>
#include <optional>
#include <xlsxwriter.h>
#include <zip.h>

namespace zq::office
{

namespace
{

// The model keeps margins in centimetres and xlsx keeps them in inches, so writing divides by this
// and reading multiplies by it; 2.54 cm is 1 inch.
constexpr double kCmPerInch = 2.54;
// The padding a sheet adds to a column's character width (5 pixels at 7 pixels a character).
constexpr double kColumnPadding = 5.0 / 7.0;

// The error pointer may be null, in which case the message is dropped and the caller sees only the
// false result.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// ---- writing ----------------------------------------------------------------------------------

lxw_color_t toLxw(const QColor &c)
{
    // Packs the colour as 0xRRGGBB and drops alpha; QColor(255, 128, 0) becomes 0xFF8000.
    return lxw_color_t((c.red() << 16) | (c.green() << 8) | c.blue());
}

// Keeps one lxw_format per distinct CellFormat so that equal formats share one style entry in the
// workbook. The formats are created by the workbook, and the cache only holds pointers to them, so
// it must not outlive the writer's workbook.
class FormatCache
{
public:
    FormatCache(lxw_workbook *workbook, const SheetModel &sheet) : m_workbook(workbook), m_sheet(sheet) {}

    lxw_format *get(const CellFormat &f)
    {
        // A hit returns the pointer created for an equal format earlier, which keeps the
        // workbook's style table from growing with each cell.
        if (lxw_format *known = m_formats.value(f))
            return known;
        lxw_format *x = workbook_add_format(m_workbook);
        // An empty font name or a size of 0 means the sheet's default, so even a default
        // CellFormat writes the sheet's font. The UTF-8 bytes are held in a local variable so the
        // pointer stays valid during the call.
        const QByteArray font = (f.fontName.isEmpty() ? m_sheet.defaultFontName : f.fontName).toUtf8();
        format_set_font_name(x, font.constData());
        format_set_font_size(x, f.fontSize > 0 ? f.fontSize : m_sheet.defaultFontSize);
        if (f.bold)
            format_set_bold(x);
        if (f.italic)
            format_set_italic(x);
        if (f.underline)
            format_set_underline(x, LXW_UNDERLINE_SINGLE);
        if (f.color.isValid())
            format_set_font_color(x, toLxw(f.color));
        // An invalid fill colour means no fill; a valid one becomes a solid pattern with that
        // background colour.
        if (f.fill.isValid()) {
            format_set_pattern(x, LXW_PATTERN_SOLID);
            format_set_bg_color(x, toLxw(f.fill));
        }
        // General sets no alignment, so the spreadsheet keeps aligning by value type (numbers
        // right, text left).
        switch (f.hAlign) {
        case HAlign::Left:
            format_set_align(x, LXW_ALIGN_LEFT);
            break;
        case HAlign::Center:
            format_set_align(x, LXW_ALIGN_CENTER);
            break;
        case HAlign::Right:
            format_set_align(x, LXW_ALIGN_RIGHT);
            break;
        case HAlign::General:
            break;
        }
        // Bottom is not written because it is the xlsx default for vertical alignment.
        if (f.vAlign == VAlign::Center)
            format_set_align(x, LXW_ALIGN_VERTICAL_CENTER);
        else if (f.vAlign == VAlign::Top)
            format_set_align(x, LXW_ALIGN_VERTICAL_TOP);
        if (f.wrap)
            format_set_text_wrap(x);
        // Border members hold libxlsxwriter border style numbers (0 for none); borderStyle maps
        // the names read from a file to the same constants, so a load and save keeps them.
        format_set_left(x, uint8_t(f.border[BorderLeft]));
        format_set_right(x, uint8_t(f.border[BorderRight]));
        format_set_top(x, uint8_t(f.border[BorderTop]));
        format_set_bottom(x, uint8_t(f.border[BorderBottom]));
        // An empty number format leaves the cell in General.
        if (!f.numberFormat.isEmpty())
            format_set_num_format(x, f.numberFormat.toUtf8().constData());
        m_formats.insert(f, x);
        return x;
    }

private:
    lxw_workbook *m_workbook;
    const SheetModel &m_sheet;
    QHash<CellFormat, lxw_format *> m_formats;
};

// Returns libxlsxwriter's result code so the caller can pass it to noteResult.
int writeCell(lxw_worksheet *ws, int row, int column, const SheetCell &cell, lxw_format *format)
{
    const QVariant &v = cell.value;
    // Empty cells are still written as blanks with their format, so their fills and borders
    // appear.
    if (!v.isValid() || v.isNull())
        return worksheet_write_blank(ws, row, column, format);
    // Only bool and the numeric types keep their type; any other variant type is written as its
    // toString text.
    switch (v.typeId()) {
    case QMetaType::Bool:
        return worksheet_write_boolean(ws, row, column, v.toBool() ? 1 : 0, format);
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return worksheet_write_number(ws, row, column, v.toDouble(), format);
    default: {
        const QString text = v.toString();
        if (text.isEmpty())
            return worksheet_write_blank(ws, row, column, format);
        // Text is cut to 32767 characters, the xlsx limit for one cell, counted in QString units
        // before encoding to UTF-8.
        const QByteArray utf8 = text.left(32767).toUtf8();
        return worksheet_write_string(ws, row, column, utf8.constData(), format);
    }
    }
}

} // namespace

// Writes columns, row heights and cells first, then merges over them, then page setup; the file is
// produced only when the writer is closed.
bool saveSheetXlsx(const SheetModel &sheet, const QString &fileName, QString *error)
{
    XlsxWriter writer(fileName, sheet.sheetName);
    if (!writer.isValid()) {
        setError(error, writer.error());
        return false;
    }
    lxw_worksheet *ws = writer.worksheet();
    FormatCache formats(writer.workbook(), sheet);
    // Empty cells and columns take the sheet's font too.
    lxw_format *plain = formats.get(CellFormat{});
    // Only columns with an explicit width are set, and they get no column format.
    for (auto it = sheet.columnWidths().cbegin(); it != sheet.columnWidths().cend(); ++it)
        writer.noteResult(worksheet_set_column(ws, it.key(), it.key(), it.value(), nullptr));
    // Rows without an explicit height keep the default height.
    for (int r = 0, rows = sheet.rowCount(); r < rows; ++r)
        if (sheet.hasRowHeight(r))
            writer.noteResult(worksheet_set_row(ws, r, sheet.rowHeight(r), nullptr));
    // Only stored cells are visited; gaps in the sparse rows and columns stay unwritten.
    for (auto r = sheet.rows().cbegin(); r != sheet.rows().cend(); ++r)
        for (auto c = r->cbegin(); c != r->cend(); ++c) {
            lxw_format *f = c->format.isDefault() ? plain : formats.get(c->format);
            writer.noteResult(writeCell(ws, r.key(), c.key(), *c, f));
        }
    for (const CellRange &m : sheet.merges()) {
        // The merge writes its first cell; the value and the other cells' own formats (their
        // borders) are written again over it.
        const SheetCell *first = sheet.cell(m.firstRow, m.firstColumn);
        // The merged range takes the first cell's format, or the plain one when that cell is
        // missing or has the default format.
        lxw_format *f = first && !first->format.isDefault() ? formats.get(first->format) : plain;
        writer.noteResult(
            worksheet_merge_range(ws, m.firstRow, m.firstColumn, m.lastRow, m.lastColumn, "", f));
        // The merge put an empty string in the first cell, so its real value is written again over
        // it.
        if (first)
            writer.noteResult(writeCell(ws, m.firstRow, m.firstColumn, *first, f));
        // Other cells in the range that have their own format are written as blanks, so borders
        // drawn on them (such as the right or bottom edge) survive the merge.
        for (int r = m.firstRow; r <= m.lastRow; ++r)
            for (int c = m.firstColumn; c <= m.lastColumn; ++c)
                if (const SheetCell *other = sheet.cell(r, c);
                    other && (r != m.firstRow || c != m.firstColumn) && !other->format.isDefault())
                    writer.noteResult(worksheet_write_blank(ws, r, c, formats.get(other->format)));
    }
    const TExcelPageSetup &mg = sheet.page.margins;
    worksheet_set_margins(ws, mg.LeftMargin / kCmPerInch, mg.RightMargin / kCmPerInch,
                          mg.TopMargin / kCmPerInch, mg.BottomMargin / kCmPerInch);
    lxw_header_footer_options header{};
    header.margin = mg.HeaderMargin / kCmPerInch;
    lxw_header_footer_options footer{};
    footer.margin = mg.FooterMargin / kCmPerInch;
    // Header and footer text is cut to 254 characters before encoding.
    const QByteArray headerText = sheet.page.header.left(254).toUtf8();
    const QByteArray footerText = sheet.page.footer.left(254).toUtf8();
    writer.noteResult(worksheet_set_header_opt(ws, headerText.constData(), &header));
    writer.noteResult(worksheet_set_footer_opt(ws, footerText.constData(), &footer));
    if (sheet.page.landscape)
        worksheet_set_landscape(ws);
    worksheet_set_paper(ws, uint8_t(sheet.page.paperSize));
    // Scale is written only when it is not the default 100 and lies in 10..400; 85 is written,
    // while 5 or 500 leaves the default.
    if (sheet.page.scale != 100 && sheet.page.scale >= 10 && sheet.page.scale <= 400)
        worksheet_set_print_scale(ws, uint16_t(sheet.page.scale));
    // A negative first row means no repeated rows; the range is written only when it is not
    // reversed.
    if (sheet.repeatFirstRow >= 0 && sheet.repeatLastRow >= sheet.repeatFirstRow)
        writer.noteResult(worksheet_repeat_rows(ws, sheet.repeatFirstRow, sheet.repeatLastRow));
    // The workbook is written to disk here, so a file that cannot be created or written reports
    // its error at this point.
    if (!writer.close()) {
        setError(error, writer.error());
        return false;
    }
    return true;
}

// ---- reading ----------------------------------------------------------------------------------

namespace
{

// Parts larger than 256 MiB are refused by their declared size, before any buffer is allocated.
constexpr zip_uint64_t kMaxPartSize = 256u * 1024u * 1024u;

// Returns nullopt when the part is missing, its size is unknown or too large, it cannot be opened,
// or fewer bytes than declared can be read.
std::optional<QByteArray> readPart(zip_t *zip, const QString &name)
{
    const QByteArray n = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(zip, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPartSize)
        return std::nullopt;
    zip_file_t *f = zip_fopen(zip, n.constData(), 0);
    if (!f)
        return std::nullopt;
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    zip_int64_t got = 0;
    // zip_fread may return fewer bytes than asked, so reading loops until the declared size is
    // reached; a zero or negative return stops the loop, and the size check below rejects the
    // part.
    while (got < zip_int64_t(st.size)) {
        const zip_int64_t r = zip_fread(f, data.data() + got, st.size - got);
        if (r <= 0)
            break;
        got += r;
    }
    zip_fclose(f);
    if (got != zip_int64_t(st.size))
        return std::nullopt;
    return data;
}

// Starts on an si or is start element and returns the text of its t elements up to the matching
// end tag. Text inside rPh (phonetic) runs is skipped by counting how deeply they nest; for
// <si><r><t>A</t></r><rPh><t>x</t></rPh><t>B</t></si> the result is "AB".
QString readRunsText(QXmlStreamReader &xml)
{
    const QString end = xml.name().toString();
    QString text;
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

// An eight-digit ARGB value drops its alpha byte ("FF00B050" becomes #00B050) and a six-digit
// value is used as it is; theme or indexed colours, which have no rgb attribute, give an invalid
// colour.
QColor rgbColor(const QXmlStreamAttributes &a)
{
    const QString rgb = a.value(QStringLiteral("rgb")).toString();
    if (rgb.size() == 8)
        return QColor(QLatin1Char('#') + rgb.mid(2));
    if (rgb.size() == 6)
        return QColor(QLatin1Char('#') + rgb);
    return {};
}

// Unknown or missing style names give 0, which is no border.
int borderStyle(const QString &name)
{
    static const QHash<QString, int> styles{
        {QStringLiteral("thin"), LXW_BORDER_THIN},
        {QStringLiteral("medium"), LXW_BORDER_MEDIUM},
        {QStringLiteral("dashed"), LXW_BORDER_DASHED},
        {QStringLiteral("dotted"), LXW_BORDER_DOTTED},
        {QStringLiteral("thick"), LXW_BORDER_THICK},
        {QStringLiteral("double"), LXW_BORDER_DOUBLE},
        {QStringLiteral("hair"), LXW_BORDER_HAIR},
        {QStringLiteral("mediumDashed"), LXW_BORDER_MEDIUM_DASHED},
        {QStringLiteral("dashDot"), LXW_BORDER_DASH_DOT},
        {QStringLiteral("mediumDashDot"), LXW_BORDER_MEDIUM_DASH_DOT},
        {QStringLiteral("dashDotDot"), LXW_BORDER_DASH_DOT_DOT},
        {QStringLiteral("mediumDashDotDot"), LXW_BORDER_MEDIUM_DASH_DOT_DOT},
        {QStringLiteral("slantDashDot"), LXW_BORDER_SLANT_DASH_DOT},
    };
    return styles.value(name, 0);
}

// Each list is indexed by the element's position in its section of styles.xml, which is how
// fontId, fillId, borderId and a cell's s attribute refer to them.
struct Styles {
    QList<CellFormat> fonts;   // font members only
    QList<QColor> fills;       // solid fill colours (invalid: none)
    QList<CellFormat> borders; // border members only
    QHash<int, QString> numFmts;
    QList<CellFormat> cellXfs; // the combined formats by style index
};

// Only these built-in ids are mapped, so id 14 gives "yyyy-mm-dd". Any other id, including 0,
// gives an empty string, which is General.
QString builtInNumberFormat(int id)
{
    static const QHash<int, QString> formats{
        {1, QStringLiteral("0")},           {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")},       {4, QStringLiteral("#,##0.00")},
        {9, QStringLiteral("0%")},          {10, QStringLiteral("0.00%")},
        {14, QStringLiteral("yyyy-mm-dd")}, {22, QStringLiteral("yyyy-mm-dd hh:mm")},
        {49, QStringLiteral("@")},
    };
    return formats.value(id);
}

// Parses styles.xml in one pass, with `in` tracking the current section and `current` reused for
// the font, border or xf being built. An xf looks up fonts, fills and borders by index as it is
// read, so those sections must come before cellXfs in the file; ids out of range leave the
// defaults.
Styles readStyles(const QByteArray &data, SheetModel *sheet)
{
    Styles s;
    QXmlStreamReader xml(data);
    // cellStyleXfs and dxfs also contain font, fill, border or xf children; setting None keeps
    // those from being taken as entries.
    enum class In { None, Fonts, Fills, Borders, CellXfs } in = In::None;
    CellFormat current;
    QColor fill;
    bool solid = false;
    QString borderSide;
    while (!xml.atEnd()) {
        xml.readNext();
        const auto name = xml.name();
        if (xml.isStartElement()) {
            const QXmlStreamAttributes a = xml.attributes();
            if (name == u"numFmt") {
                s.numFmts.insert(a.value(QStringLiteral("numFmtId")).toInt(),
                                 a.value(QStringLiteral("formatCode")).toString());
            } else if (name == u"fonts") {
                in = In::Fonts;
            } else if (name == u"fills") {
                in = In::Fills;
            } else if (name == u"borders") {
                in = In::Borders;
            } else if (name == u"cellXfs") {
                in = In::CellXfs;
            } else if (name == u"cellStyleXfs" || name == u"dxfs") {
                in = In::None;
            } else if (in == In::Fonts) {
                // A b, i or u element with no val attribute compares an empty value, so it turns
                // the style on, as a bare <b/> means bold.
                if (name == u"font")
                    current = CellFormat{};
                else if (name == u"name")
                    current.fontName = a.value(QStringLiteral("val")).toString();
                else if (name == u"sz")
                    current.fontSize = a.value(QStringLiteral("val")).toDouble();
                else if (name == u"b")
                    current.bold = a.value(QStringLiteral("val")) != u"0";
                else if (name == u"i")
                    current.italic = a.value(QStringLiteral("val")) != u"0";
                else if (name == u"u")
                    current.underline = a.value(QStringLiteral("val")) != u"none";
                else if (name == u"color")
                    current.color = rgbColor(a);
            } else if (in == In::Fills) {
                // Each fill starts as no colour; only a solid patternFill with an rgb fgColor
                // gives a colour, so pattern fills such as gray125 stay invalid.
                if (name == u"fill") {
                    fill = QColor();
                    solid = false;
                } else if (name == u"patternFill") {
                    solid = a.value(QStringLiteral("patternType")) == u"solid";
                } else if (name == u"fgColor" && solid) {
                    fill = rgbColor(a);
                }
            } else if (in == In::Borders) {
                if (name == u"border")
                    current = CellFormat{};
                else if (name == u"left" || name == u"right" || name == u"top" || name == u"bottom") {
                    const int style = borderStyle(a.value(QStringLiteral("style")).toString());
                    const int side = name == u"left"    ? BorderLeft
                                     : name == u"right" ? BorderRight
                                     : name == u"top"   ? BorderTop
                                                        : BorderBottom;
                    current.border[side] = style;
                }
            } else if (in == In::CellXfs) {
                if (name == u"xf") {
                    current = CellFormat{};
                    // A missing id attribute reads as 0 and so takes the first entry of that list.
                    const int font = a.value(QStringLiteral("fontId")).toInt();
                    if (font >= 0 && font < s.fonts.size()) {
                        const CellFormat &f = s.fonts.at(font);
                        current.fontName = f.fontName;
                        current.fontSize = f.fontSize;
                        current.bold = f.bold;
                        current.italic = f.italic;
                        current.underline = f.underline;
                        current.color = f.color;
                    }
                    const int fillId = a.value(QStringLiteral("fillId")).toInt();
                    if (fillId >= 0 && fillId < s.fills.size())
                        current.fill = s.fills.at(fillId);
                    const int border = a.value(QStringLiteral("borderId")).toInt();
                    if (border >= 0 && border < s.borders.size())
                        std::copy(std::begin(s.borders.at(border).border),
                                  std::end(s.borders.at(border).border), current.border);
                    const int numFmt = a.value(QStringLiteral("numFmtId")).toInt();
                    // Custom numFmts take precedence over built-in ids with the same number.
                    current.numberFormat =
                        s.numFmts.contains(numFmt) ? s.numFmts.value(numFmt) : builtInNumberFormat(numFmt);
                } else if (name == u"alignment") {
                    // An alignment element inside an xf changes the xf being built.
                    // centerContinuous is treated as Center, and a missing vertical attribute
                    // gives Bottom.
                    const auto h = a.value(QStringLiteral("horizontal"));
                    current.hAlign = h == u"center" || h == u"centerContinuous" ? HAlign::Center
                                     : h == u"left"                             ? HAlign::Left
                                     : h == u"right"                            ? HAlign::Right
                                                                                : HAlign::General;
                    const auto v = a.value(QStringLiteral("vertical"));
                    current.vAlign = v == u"center" ? VAlign::Center
                                     : v == u"top"  ? VAlign::Top
                                                    : VAlign::Bottom;
                    current.wrap = a.value(QStringLiteral("wrapText")) == u"1" ||
                                   a.value(QStringLiteral("wrapText")) == u"true";
                }
            }
        } else if (xml.isEndElement()) {
            // Entries are appended when their end tag is reached, so the list positions match the
            // indices that the file uses.
            if (in == In::Fonts && name == u"font")
                s.fonts << current;
            else if (in == In::Fills && name == u"fill")
                s.fills << fill;
            else if (in == In::Borders && name == u"border")
                s.borders << current;
            else if (in == In::CellXfs && name == u"xf")
                s.cellXfs << current;
            else if (name == u"fonts" || name == u"fills" || name == u"borders" || name == u"cellXfs")
                in = In::None;
        }
    }
    // Fields that equal the workbook's default font, and a General number format, are cleared so
    // they read as the sheet default, as saving expects.
    if (!s.fonts.isEmpty()) {
        // The first font is the workbook's default: cells in it need not name it.
        const CellFormat base = s.fonts.first();
        if (!base.fontName.isEmpty())
            sheet->defaultFontName = base.fontName;
        if (base.fontSize > 0)
            sheet->defaultFontSize = base.fontSize;
        // The defaults have already been updated from the first font, so comparisons use the
        // values just read.
        for (CellFormat &x : s.cellXfs) {
            if (x.fontName == sheet->defaultFontName)
                x.fontName.clear();
            if (x.fontSize == sheet->defaultFontSize)
                x.fontSize = 0;
            if (x.numberFormat.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                x.numberFormat.clear();
        }
    }
    return s;
}

// Fills the model from the worksheet XML: column widths, default and custom row heights, cells,
// merges, margins, page setup, header and footer.
void readSheet(const QByteArray &data, const QStringList &shared, const Styles &styles, SheetModel *sheet)
{
    QXmlStreamReader xml(data);
    // The current row number is passed as the starting row to parseReference for each cell.
    int row = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        const QXmlStreamAttributes a = xml.attributes();
        if (name == u"col") {
            // min and max are 1-based, and one col element covers at most 256 columns; a min of 0
            // or less gives a negative first column, and the loop then sets nothing.
            const int first = a.value(QStringLiteral("min")).toInt() - 1;
            const int last = std::min(a.value(QStringLiteral("max")).toInt() - 1, first + 255);
            // The padding is removed and the width is rounded to two places; a stored width of
            // 9.14 gives 8.4257, which is kept as 8.43.
            const double width = std::max(0.0, a.value(QStringLiteral("width")).toDouble() - kColumnPadding);
            for (int c = first; c >= 0 && c <= last; ++c)
                sheet->setColumnWidth(c, std::round(width * 100) / 100);
        } else if (name == u"sheetFormatPr") {
            if (a.hasAttribute(QStringLiteral("defaultRowHeight")))
                sheet->defaultRowHeight = a.value(QStringLiteral("defaultRowHeight")).toDouble();
        } else if (name == u"row") {
            row = a.value(QStringLiteral("r")).toInt() - 1;
            // Only rows marked customHeight keep their height; the others follow the default row
            // height.
            if (row >= 0 && a.value(QStringLiteral("customHeight")) == u"1")
                sheet->setRowHeight(row, a.value(QStringLiteral("ht")).toDouble());
        } else if (name == u"c") {
            int r = row;
            int c = 0;
            if (!XlsxReader::parseReference(a.value(QStringLiteral("r")).toString(), &r, &c))
                continue;
            // A missing s attribute reads as 0, and style 0 is skipped below, so such cells keep
            // the default format.
            const int style = a.value(QStringLiteral("s")).toInt();
            const QString type = a.value(QStringLiteral("t")).toString();
            QVariant value;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == u"c")
                    break;
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == u"v") {
                    const QString v = xml.readElementText();
                    // An index outside the shared strings gives an empty string. Types other than
                    // s, b, str and e are read as numbers, and text that is not a number gives 0.
                    if (type == u"s")
                        value = shared.value(v.toInt());
                    else if (type == u"b")
                        value = v == u"1";
                    else if (type == u"str" || type == u"e")
                        value = v;
                    else
                        value = v.toDouble();
                } else if (xml.name() == u"is") {
                    value = readRunsText(xml);
                }
            }
            // Each c element sets its value, even when it had no v or is child and the value stays
            // invalid.
            SheetCell &cell = sheet->at(r, c);
            cell.value = value;
            if (style > 0 && style < styles.cellXfs.size())
                cell.format = styles.cellXfs.at(style);
        } else if (name == u"mergeCell") {
            // A ref such as "A1:C3" must split into exactly two valid references, or the merge is
            // skipped.
            const QStringList parts = a.value(QStringLiteral("ref")).toString().split(QLatin1Char(':'));
            CellRange range;
            if (parts.size() == 2 &&
                XlsxReader::parseReference(parts[0], &range.firstRow, &range.firstColumn) &&
                XlsxReader::parseReference(parts[1], &range.lastRow, &range.lastColumn))
                sheet->merge(range);
        } else if (name == u"pageMargins") {
            TExcelPageSetup &m = sheet->page.margins;
            // Inches are converted to centimetres and rounded to two places; 0.75 in gives 1.905,
            // which becomes 1.91. A missing attribute keeps the current margin.
            auto cm = [&](const char *attr, double fallback) {
                const QString v = a.value(QLatin1String(attr)).toString();
                return v.isEmpty() ? fallback : std::round(v.toDouble() * kCmPerInch * 100) / 100;
            };
            m.LeftMargin = cm("left", m.LeftMargin);
            m.RightMargin = cm("right", m.RightMargin);
            m.TopMargin = cm("top", m.TopMargin);
            m.BottomMargin = cm("bottom", m.BottomMargin);
            m.HeaderMargin = cm("header", m.HeaderMargin);
            m.FooterMargin = cm("footer", m.FooterMargin);
        } else if (name == u"pageSetup") {
            // A missing orientation means portrait and overwrites any earlier landscape setting.
            sheet->page.landscape = a.value(QStringLiteral("orientation")) == u"landscape";
            if (a.hasAttribute(QStringLiteral("paperSize")))
                sheet->page.paperSize = a.value(QStringLiteral("paperSize")).toInt();
            if (a.hasAttribute(QStringLiteral("scale")))
                sheet->page.scale = a.value(QStringLiteral("scale")).toInt();
        } else if (name == u"oddHeader") {
            sheet->page.header = xml.readElementText();
        } else if (name == u"oddFooter") {
            sheet->page.footer = xml.readElementText();
        }
    }
}

// A target starting with '/' is taken from the archive root ("/xl/styles.xml" gives
// "xl/styles.xml"); any other target is placed under xl/ unless it already starts with it
// ("worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml").
QString resolvePart(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return target.startsWith(QLatin1String("xl/")) ? target : QStringLiteral("xl/") + target;
}

} // namespace

bool loadSheetXlsx(const QString &fileName, SheetModel *sheet, QString *error)
{
    int zipError = 0;
    zip_t *zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &zipError);
    if (!zip) {
        setError(error, QStringLiteral("文件 %1 不存在或不是 Excel 工作簿").arg(fileName));
        return false;
    }
    // Discards the archive without writing any changes, on every return path below.
    struct Closer {
        zip_t *z;
        ~Closer() { zip_discard(z); }
    } closer{zip};

    // The first sheet of the workbook and where its part is.
    QString sheetName;
    QString relId;
    if (const auto wb = readPart(zip, QStringLiteral("xl/workbook.xml"))) {
        QXmlStreamReader xml(*wb);
        // Stops at the first sheet element that carries an id attribute, matched by its local
        // name, so r:id is found whatever prefix the file binds.
        while (!xml.atEnd() && relId.isEmpty()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"sheet") {
                sheetName = xml.attributes().value(QStringLiteral("name")).toString();
                for (const QXmlStreamAttribute &attr : xml.attributes())
                    if (attr.name() == u"id")
                        relId = attr.value().toString();
            }
        }
    } else {
        setError(error, QStringLiteral("文件 %1 不是 Excel 工作簿（.xlsx）").arg(fileName));
        return false;
    }
    // These default names are used when the relationships part is missing or has no matching
    // entry.
    QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    QString sharedPart = QStringLiteral("xl/sharedStrings.xml");
    QString stylesPart = QStringLiteral("xl/styles.xml");
    if (const auto rels = readPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"))) {
        QXmlStreamReader xml(*rels);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement() || xml.name() != u"Relationship")
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            const QString target = resolvePart(a.value(QStringLiteral("Target")).toString());
            const QString type = a.value(QStringLiteral("Type")).toString();
            // The relationship whose Id matches the sheet's id gives the sheet part; the shared
            // strings and styles parts are found by the end of their Type.
            if (a.value(QStringLiteral("Id")) == relId)
                sheetPart = target;
            else if (type.endsWith(QLatin1String("/sharedStrings")))
                sharedPart = target;
            else if (type.endsWith(QLatin1String("/styles")))
                stylesPart = target;
        }
    }
    // A missing shared strings part leaves the list empty, so cells of type s read as empty text.
    QStringList shared;
    if (const auto data = readPart(zip, sharedPart)) {
        QXmlStreamReader xml(*data);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"si")
                shared << readRunsText(xml);
        }
    }
    // Styles are read before the sheet because readSheet indexes cellXfs; reading them may also
    // change the sheet's default font.
    Styles styles;
    if (const auto data = readPart(zip, stylesPart))
        styles = readStyles(*data, sheet);
    // Only a missing worksheet part is an error; missing shared strings or styles are not.
    const auto data = readPart(zip, sheetPart);
    if (!data) {
        setError(error, QStringLiteral("文件 %1 中没有工作表").arg(fileName));
        return false;
    }
    // The model keeps its current sheet name when the workbook names none.
    if (!sheetName.isEmpty())
        sheet->sheetName = sheetName;
    readSheet(*data, shared, styles, sheet);
    return true;
}

} // namespace zq::office
