/*
 * Draws a SheetModel onto QPrinter pages. setUp() puts the sheet's paper, orientation and margins
 * on the printer in full-page mode. layout() then reads that page back and works out column
 * positions, row heights, one scale for the whole sheet and the rows of each page, and paintPage()
 * draws one page from that Layout. print(), printToPdf(), preview() and pageCount() all run
 * setUp() first, because layout() depends on the printer holding the sheet's page; pageCount()
 * therefore also changes the printer.
 */
#include "platform/office/sheetprinter.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace zq::office
{

namespace
{

constexpr double kCellPadding = 2.0; // points

// Paper numbers not listed here, 9 included, print on A4.
QPageSize pageSizeOf(int paper)
{
    switch (paper) {
    case 1:
        return QPageSize(QPageSize::Letter);
    case 5:
        return QPageSize(QPageSize::Legal);
    case 8:
        return QPageSize(QPageSize::A3);
    case 11:
        return QPageSize(QPageSize::A5);
    case 13:
        return QPageSize(QPageSize::B5);
    default:
        return QPageSize(QPageSize::A4);
    }
}

// A page header or footer text with its codes: &L/&C/&R sections, &P page, &N pages, &D date,
// &A sheet name; font codes are dropped.
struct HeaderText {
    QString left, centre, right;
};

HeaderText expandHeader(const QString &codes, int page, int pages, const QString &sheetName)
{
    HeaderText out;
    // Text before any &L, &C or &R goes to the centre section. Example: "&Lx&R&P/&N" on page 2 of
    // 5 gives left x and right 2/5.
    QString *section = &out.centre;
    for (int i = 0; i < codes.size(); ++i) {
        const QChar ch = codes.at(i);
        // A plain character, or an & that ends the string, is copied as it is.
        if (ch != QLatin1Char('&') || i + 1 >= codes.size()) {
            *section += ch;
            continue;
        }
        const QChar code = codes.at(++i);
        // Codes are case-insensitive, and &D takes today's date at painting time.
        switch (code.toUpper().unicode()) {
        case 'L':
            section = &out.left;
            break;
        case 'C':
            section = &out.centre;
            break;
        case 'R':
            section = &out.right;
            break;
        case 'P':
            *section += QString::number(page);
            break;
        case 'N':
            *section += QString::number(pages);
            break;
        case 'D':
            *section += QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
            break;
        case 'A':
            *section += sheetName;
            break;
        case '&':
            *section += QLatin1Char('&');
            break;
        case '"': { // &"font,style"
            const int end = codes.indexOf(QLatin1Char('"'), i + 1);
            // An unclosed &" drops the rest of the string.
            i = end < 0 ? int(codes.size()) : end;
            break;
        }
        default:
            // An unknown code letter is dropped together with any digits after it.
            while (i + 1 < codes.size() && codes.at(i + 1).isDigit()) // &12: a font size
                ++i;
            break;
        }
    }
    return out;
}

Qt::PenStyle penStyle(int border)
{
    // Border codes not listed draw solid. penPoints() gives the matching width in sheet points,
    // 0.5 unless listed.
    switch (border) {
    case 3: // dashed
    case 8: // medium dashed
        return Qt::DashLine;
    case 4: // dotted
    case 7: // hair
        return Qt::DotLine;
    case 9:
    case 10:
    case 13:
        return Qt::DashDotLine;
    case 11:
    case 12:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

double penPoints(int border)
{
    switch (border) {
    case 2:
    case 8:
    case 10:
    case 12:
        return 1.0;
    case 5:
    case 6:
        return 1.5;
    default:
        return 0.5;
    }
}

} // namespace

// layout() fills this once per print run and every paintPage() call shares it. Sizes are in sheet
// points unless marked as device pixels, and unit converts points to pixels.
struct SheetPrinter::Layout {
    QRectF content;     // device pixels, on the full page
    double unit = 1;    // device pixels per sheet point
    // colX holds columns+1 entries, so colX[c+1]-colX[c] is column c's width, the last column
    // included.
    QList<double> colX; // left edge of each column, in sheet points from the content's left
    QList<double> rowH; // height of each row in sheet points
    int rows = 0;
    int columns = 0;
    QList<QPair<int, int>> pages; // first and last row of each page
    int repeatFirst = -1;
    int repeatLast = -1;
    double repeatHeight = 0;
    double headerY = 0; // device pixels from the top of the page
    double footerY = 0; // device pixels from the top of the page (baseline area bottom)
};

SheetPrinter::SheetPrinter(const SheetModel &sheet) : m_sheet(sheet) {}

// Example: the default 8.43 characters give 8.43*7+5 = 64.01, truncated to 64 pixels, times 0.75 =
// 48 points. Zero or negative widths take no space.
double SheetPrinter::columnPoints(double characters)
{
    // Seven pixels a character plus five of padding, at 96 pixels an inch.
    return characters <= 0 ? 0 : std::trunc(characters * 7.0 + 5.0) * 0.75;
}

void SheetPrinter::setUp(QPrinter &printer) const
{
    const TExcelPageSetup &m = m_sheet.page.margins;
    printer.setFullPage(true);
    // Margins are stored in centimetres and this layout takes millimetres, hence the factor 10.
    // Header and footer margins are not set here; layout() uses them.
    QPageLayout page(pageSizeOf(m_sheet.page.paperSize),
                     m_sheet.page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(m.LeftMargin * 10, m.TopMargin * 10, m.RightMargin * 10, m.BottomMargin * 10),
                     QPageLayout::Millimeter);
    // Full-page mode starts page coordinates at the paper's edge, so layout() places the content
    // by the margins itself.
    page.setMode(QPageLayout::FullPageMode);
    printer.setPageLayout(page);
}

SheetPrinter::Layout SheetPrinter::layout(QPrinter &printer) const
{
    Layout l;
    const QPageLayout page = printer.pageLayout();
    // resolution() is in dots per inch and a point is 1/72 inch, so at 1200 dpi one point is about
    // 16.7 device pixels.
    const double dpp = printer.resolution() / 72.0; // device pixels per point
    const QRectF full = page.fullRectPoints();
    const TExcelPageSetup &m = m_sheet.page.margins;
    const double pointsPerCm = 72.0 / 2.54;
    l.content = QRectF(m.LeftMargin * pointsPerCm * dpp, m.TopMargin * pointsPerCm * dpp,
                       (full.width() - (m.LeftMargin + m.RightMargin) * pointsPerCm) * dpp,
                       (full.height() - (m.TopMargin + m.BottomMargin) * pointsPerCm) * dpp);
    l.headerY = m.HeaderMargin * pointsPerCm * dpp;
    l.footerY = (full.height() - m.FooterMargin * pointsPerCm) * dpp;
    l.rows = m_sheet.rowCount();
    l.columns = m_sheet.columnCount();
    double x = 0;
    for (int c = 0; c < l.columns; ++c) {
        l.colX << x;
        x += columnPoints(m_sheet.columnWidth(c));
    }
    l.colX << x;
    for (int r = 0; r < l.rows; ++r)
        l.rowH << m_sheet.rowHeight(r);
    // The sheet's scale is clamped to 10-400 per cent, then lowered if the columns would overflow
    // the content width. For example, 600 points of columns on a 500-point-wide area print at
    // 500/600, about 83 per cent. Rows are never fitted; they flow onto more pages.
    double scale = std::clamp(m_sheet.page.scale, 10, 400) / 100.0;
    if (x * scale * dpp > l.content.width() && x > 0)
        scale = l.content.width() / (x * dpp); // wider than the page: fitted to its width
    l.unit = dpp * scale;
    // Title rows count only when a start is set and they end inside the sheet.
    if (m_sheet.repeatFirstRow >= 0 && m_sheet.repeatLastRow < l.rows) {
        l.repeatFirst = m_sheet.repeatFirstRow;
        l.repeatLast = m_sheet.repeatLastRow;
        for (int r = l.repeatFirst; r <= l.repeatLast; ++r)
            l.repeatHeight += l.rowH.at(r);
    }
    const double available = l.content.height() / l.unit;
    int first = 0;
    while (first < l.rows) {
        // Further pages start with the title rows when the page's rows come after them.
        double used = (!l.pages.isEmpty() && l.repeatFirst >= 0 && first > l.repeatLast) ? l.repeatHeight : 0;
        int r = first;
        // Each page takes at least one row, even a row taller than the page, so the loop always
        // moves on.
        while (r < l.rows && (r == first || used + l.rowH.at(r) <= available)) {
            used += l.rowH.at(r);
            ++r;
        }
        l.pages.append({first, r - 1});
        first = r;
    }
    // An empty sheet still gets one page with no rows, so its footer prints.
    if (l.pages.isEmpty())
        l.pages.append({0, -1});
    return l;
}

int SheetPrinter::pageCount(QPrinter &printer) const
{
    setUp(printer);
    return int(layout(printer).pages.size());
}

void SheetPrinter::paintPage(QPainter &painter, const Layout &l, int pageIndex) const
{
    const auto [first, last] = l.pages.at(pageIndex);
    QList<int> rows;
    // Title rows go on top of each later page whose rows lie wholly after them; a page overlapping
    // the titles does not repeat them.
    if (pageIndex > 0 && l.repeatFirst >= 0 && first > l.repeatLast)
        for (int r = l.repeatFirst; r <= l.repeatLast; ++r)
            rows << r;
    for (int r = first; r <= last; ++r)
        rows << r;
    // Top of each printed row on this page (sheet points from the content's top).
    QHash<int, double> top;
    double y = 0;
    for (int r : std::as_const(rows)) {
        top.insert(r, y);
        y += l.rowH.at(r);
    }
    // Only heights of rows on this page are added, so a merge running past the page's end is cut
    // at the last printed row. r1 must be on the page, as top.value() gives 0 otherwise.
    auto rectOf = [&](int r1, int c1, int r2, int c2) {
        double height = 0;
        for (int r = r1; r <= r2; ++r)
            if (top.contains(r))
                height += l.rowH.at(r);
        const double y0 = top.value(r1);
        return QRectF(l.content.left() + l.colX.at(c1) * l.unit, l.content.top() + y0 * l.unit,
                      (l.colX.at(c2 + 1) - l.colX.at(c1)) * l.unit, height * l.unit);
    };
    QHash<QString, QFont> fonts; // one font per format, not one per cell
    auto fontOf = [&](const CellFormat &f) {
        const QString key = f.fontName + QLatin1Char('|') + QString::number(f.fontSize) +
                            QLatin1Char(f.bold ? 'b' : '-') + QLatin1Char(f.italic ? 'i' : '-') +
                            QLatin1Char(f.underline ? 'u' : '-');
        if (const auto it = fonts.constFind(key); it != fonts.cend())
            return *it;
        QFont font(f.fontName.isEmpty() ? m_sheet.defaultFontName : f.fontName);
        // QFont point sizes are scaled by the device's logical DPI, so the size is divided by it.
        // That makes a font of f points measure f*unit device pixels, matching the cells when the
        // sheet is shrunk to fit.
        font.setPointSizeF((f.fontSize > 0 ? f.fontSize : m_sheet.defaultFontSize) * l.unit /
                           (painter.device()->logicalDpiY() / 72.0));
        font.setBold(f.bold);
        font.setItalic(f.italic);
        font.setUnderline(f.underline);
        fonts.insert(key, font);
        return font;
    };
    auto drawBorders = [&](const QRectF &rect, const CellFormat &f) {
        const QLineF edges[4] = {
            QLineF(rect.topLeft(), rect.bottomLeft()), QLineF(rect.topRight(), rect.bottomRight()),
            QLineF(rect.topLeft(), rect.topRight()), QLineF(rect.bottomLeft(), rect.bottomRight())};
        for (int side = 0; side < 4; ++side) {
            if (!f.border[side])
                continue;
            // Sides follow BorderSide order (left, right, top, bottom). The pen is at least one
            // device pixel wide, so thin lines do not vanish at small scales.
            QPen pen(Qt::black, std::max(1.0, penPoints(f.border[side]) * l.unit), penStyle(f.border[side]));
            painter.setPen(pen);
            painter.drawLine(edges[side]);
        }
    };

    for (int r : std::as_const(rows)) {
        for (int c = 0; c < l.columns; ++c) {
            const CellRange *merge = m_sheet.mergeAt(r, c);
            // A merge is drawn from its first column only: at its first row when that row is on
            // this page, otherwise at each of its rows here, from that row down to the merge's
            // last row.
            if (merge && (c != merge->firstColumn || (r != merge->firstRow && top.contains(merge->firstRow))))
                continue; // drawn with the merge's first visible cell
            const SheetCell *cell = m_sheet.cell(r, c);
            if (!cell && !merge)
                continue;
            QRectF rect = merge ? rectOf(std::max(merge->firstRow, r), c, merge->lastRow, merge->lastColumn)
                                : rectOf(r, c, r, c);
            const CellFormat f = cell ? cell->format : CellFormat{};
            if (f.fill.isValid())
                painter.fillRect(rect, f.fill);
            // A merge shows the text of its first row at the current column, which here is always
            // its first column.
            const QString text = m_sheet.text(merge ? merge->firstRow : r, c);
            if (!text.isEmpty()) {
                const bool number = cell && cell->value.isValid() &&
                                    cell->value.typeId() != QMetaType::QString &&
                                    cell->value.typeId() != QMetaType::Bool;
                // General alignment puts numbers right and text and bools left.
                const HAlign h = f.hAlign != HAlign::General ? f.hAlign
                                 : number                    ? HAlign::Right
                                                             : HAlign::Left;
                QRectF textRect = rect;
                if (h == HAlign::Left && !merge && !f.wrap) {
                    // A left-aligned text runs on over empty cells to its right.
                    int end = c;
                    // The run stops at the first cell holding a value or lying in a merge, while
                    // empty formatted cells are still crossed.
                    while (end + 1 < l.columns && !m_sheet.mergeAt(r, end + 1) &&
                           !m_sheet.value(r, end + 1).isValid())
                        ++end;
                    textRect = rectOf(r, c, r, end);
                }
                int flags = h == HAlign::Center  ? Qt::AlignHCenter
                            : h == HAlign::Right ? Qt::AlignRight
                                                 : Qt::AlignLeft;
                flags |= f.vAlign == VAlign::Center ? Qt::AlignVCenter
                         : f.vAlign == VAlign::Top  ? Qt::AlignTop
                                                    : Qt::AlignBottom;
                if (f.wrap)
                    flags |= Qt::TextWordWrap;
                painter.setFont(fontOf(f));
                painter.setPen(f.color.isValid() ? f.color : QColor(Qt::black));
                const double pad = kCellPadding * l.unit;
                // drawText clips to its rectangle: a text wider than its cell is cut there.
                painter.drawText(textRect.adjusted(pad, pad / 2, -pad, -pad / 2), flags, text);
            }
            // Borders come from the drawing cell's own format, so a merge with no entry at that
            // cell gets none.
            if (cell)
                drawBorders(rect, f);
        }
    }

    // Page header and footer.
    const int pages = int(l.pages.size());
    // Header and footer use the default font name at a fixed 9 points and are not scaled with the
    // sheet.
    QFont small(m_sheet.defaultFontName);
    small.setPointSizeF(9);
    painter.setFont(small);
    painter.setPen(Qt::black);
    const double width = l.content.width();
    const double lineHeight = QFontMetricsF(small, painter.device()).height();
    auto drawCodes = [&](const HeaderText &t, double yTop) {
        const QRectF band(l.content.left(), yTop, width, lineHeight);
        painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, t.left);
        painter.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter, t.centre);
        painter.drawText(band, Qt::AlignRight | Qt::AlignVCenter, t.right);
    };
    if (!m_sheet.page.header.isEmpty())
        drawCodes(expandHeader(m_sheet.page.header, pageIndex + 1, pages, m_sheet.sheetName), l.headerY);
    // With no footer set, the page number and page count are centred. A header is drawn only when
    // one is set.
    const QString footer =
        m_sheet.page.footer.isEmpty() ? QStringLiteral("&C第 &P 页，共 &N 页") : m_sheet.page.footer;
    drawCodes(expandHeader(footer, pageIndex + 1, pages, m_sheet.sheetName), l.footerY - lineHeight);
}

void SheetPrinter::print(QPrinter &printer) const
{
    setUp(printer);
    const Layout l = layout(printer);
    QPainter painter;
    // If the painter cannot start on the printer, nothing prints and no error is reported.
    if (!painter.begin(&printer))
        return;
    for (int p = 0; p < l.pages.size(); ++p) {
        // newPage() goes between pages, never before the first, so there is no blank leading page.
        if (p > 0)
            printer.newPage();
        paintPage(painter, l, p);
    }
    painter.end();
}

bool SheetPrinter::printToPdf(const QString &fileName, QString *error) const
{
    if (!QFileInfo(fileName).absoluteDir().exists()) {
        if (error)
            *error = QStringLiteral("文件夹 %1 不存在").arg(QFileInfo(fileName).absolutePath());
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    print(printer);
    // print() reports nothing, so success is judged by the file existing with some content
    // afterwards.
    if (!QFileInfo(fileName).exists() || QFileInfo(fileName).size() == 0) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1").arg(fileName);
        return false;
    }
    return true;
}

void SheetPrinter::preview(QWidget *parent, const QString &title) const
{
    QPrinter printer(QPrinter::HighResolution);
    setUp(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("frmPrintPreview"));
    dialog.setWindowTitle(title.isEmpty() ? QStringLiteral("打印预览")
                                          : QStringLiteral("打印预览 - %1").arg(title));
    // Each repaint calls print(), which reapplies the sheet's page set-up to the dialog's printer.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this](QPrinter *p) { print(*p); });
    dialog.resize(1000, 760);
    dialog.exec();
}

} // namespace zq::office
