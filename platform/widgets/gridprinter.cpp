/*
 * Prints the visible columns and every record of a data grid onto printer pages, or draws one page
 * into an image. Each entry point first calls layout(), which measures fonts against the target
 * device and fixes column widths, row heights, rows per page and the page count. It then hands
 * that Layout to paintPage() once per page. Every page repeats the column titles. The grid's
 * footer row is printed as one extra row after the last record, and the page footer text gets the
 * page number and count filled in.
 */
#include "platform/widgets/gridprinter.h"

#include "platform/widgets/datagrid.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <cmath>

namespace zq::widgets
{

// Geometry for one print run, valid only for the printer it was measured against. Rows are
// numbered 0 to rows-1 for records, and index rows is the footer row when footerRow is set.
// rowsPerPage and pages are never below 1.
struct GridPrinter::Layout {
    QRectF page;              // printable area in device pixels
    QList<int> columns;       // grid columns printed
    QList<double> widths;     // their widths in device pixels
    double titleHeight = 0;   // page header
    double footerHeight = 0;  // page footer
    double headRowHeight = 0; // column titles
    double rowHeight = 0;
    int rowsPerPage = 1;
    int rows = 0;
    bool footerRow = false;
    int pages = 1;
};

GridPrinter::GridPrinter(const DataGrid &grid, GridPrintOptions options)
    : m_grid(grid), m_options(std::move(options))
{
}

// Replaces every occurrence of both placeholders, so "&[Page]/&[Pages]" with page 2 of 5 gives
// "2/5". A pattern without placeholders comes back unchanged.
QString GridPrinter::pageText(const QString &pattern, int page, int pages)
{
    QString text = pattern;
    text.replace(QStringLiteral("&[Pages]"), QString::number(pages));
    text.replace(QStringLiteral("&[Page]"), QString::number(page));
    return text;
}

GridPrinter::Layout GridPrinter::layout(QPrinter &printer) const
{
    Layout l;
    // The paint rect is moved to the origin because a painter on the printer draws with (0,0) at
    // the printable area's corner, and pageImage sizes its image from this rect.
    l.page = printer.pageLayout().paintRectPixels(printer.resolution());
    l.page.moveTo(0, 0);
    const QFontMetricsF body(m_options.font, &printer);
    const QFontMetricsF title(m_options.titleFont, &printer);
    const QFontMetricsF foot(m_options.footerFont, &printer);
    // Row and title heights are multiples of the font heights measured on the device, so they come
    // out in device pixels at any resolution.
    l.rowHeight = body.height() * 1.5;
    l.titleHeight = m_options.title.isEmpty() ? 0 : title.height() * 2;
    l.footerHeight = m_options.footer.isEmpty() ? 0 : foot.height() * 2;
    int lines = 1;
    double total = 0;
    for (int c = 0; c < m_grid.columnCount(); ++c) {
        if (m_grid.isColumnHidden(c))
            continue;
        l.columns << c;
        // A width of at least 1 keeps total above zero whenever any column is shown, which is what
        // the fit-to-width scale needs.
        l.widths << std::max(1, m_grid.columnWidth(c));
        total += l.widths.last();
        lines = std::max(lines, int(m_grid.gridModel()->titleLines(c).size()));
    }
    // Screen pixels to device pixels: to the page width, or by resolution.
    const double scale =
        m_options.fitToPageWidth && total > 0 ? (l.page.width() - 1) / total : printer.resolution() / 96.0;
    for (double &w : l.widths)
        w *= scale;
    // Tall enough for the deepest multi-line column title plus half a line of padding.
    l.headRowHeight = body.height() * lines + body.height() * 0.5;
    const dataset::ClientDataSet *ds = m_grid.dataSet();
    l.rows = ds && ds->isActive() ? ds->recordCount() : 0;
    l.footerRow = m_grid.isFooterVisible();
    const double room = l.page.height() - l.titleHeight - l.footerHeight - l.headRowHeight;
    // The room left under the page header, header row and page footer sets the rows per page. For
    // example, 900 pixels of room with 30-pixel rows gives 30 rows per page. The result is at
    // least 1, even when the room is negative.
    l.rowsPerPage = std::max(1, int(std::floor(room / l.rowHeight)));
    const int printedLines = l.rows + (l.footerRow ? 1 : 0);
    // The footer row counts as one more line. So 65 records plus the footer at 30 per page give
    // ceil(66/30) = 3 pages, and an empty dataset without a footer still gives one page of titles.
    l.pages = std::max(1, int(std::ceil(double(printedLines) / l.rowsPerPage)));
    return l;
}

int GridPrinter::pageCount(QPrinter &printer) const
{
    return layout(printer).pages;
}

// The layout is measured once against this printer, and the painter opens on it for the whole run.
// newPage comes before every page except the first, so no blank page trails.
void GridPrinter::print(QPrinter &printer) const
{
    const Layout l = layout(printer);
    QPainter p(&printer);
    for (int page = 1; page <= l.pages; ++page) {
        if (page > 1)
            printer.newPage();
        paintPage(p, l, page);
    }
}

// Uses a screen-resolution A4 printer with 10 mm margins only to measure the layout. The image has
// the paint rect's size and that resolution, so at 96 dpi its dots per metre are 96/0.0254, or
// about 3780. Out-of-range page numbers are clamped to the first or last page.
QImage GridPrinter::pageImage(int page) const
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    const Layout l = layout(printer);
    QImage image(l.page.size().toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(printer.resolution() / 0.0254));
    image.setDotsPerMeterY(qRound(printer.resolution() / 0.0254));
    image.fill(Qt::white);
    QPainter p(&image);
    paintPage(p, l, std::clamp(page, 1, l.pages));
    return image;
}

// Draws from the top: the title and optional rule, the column-title row, this page's share of
// rows, then the page footer pinned to the bottom edge.
void GridPrinter::paintPage(QPainter &p, const Layout &l, int page) const
{
    const dataset::ClientDataSet *ds = m_grid.dataSet();
    const DataGridModel *model = m_grid.gridModel();
    double y = 0;
    if (l.titleHeight > 0) {
        p.setFont(m_options.titleFont);
        p.drawText(QRectF(0, 0, l.page.width(), l.titleHeight * 0.8), Qt::AlignCenter, m_options.title);
        if (m_options.lineUnderTitle)
            p.drawLine(QPointF(0, l.titleHeight * 0.85), QPointF(l.page.width(), l.titleHeight * 0.85));
        y = l.titleHeight;
    }
    // Column titles on every page.
    p.setFont(m_options.font);
    double x = 0;
    for (int i = 0; i < l.columns.size(); ++i) {
        const QRectF cell(x, y, l.widths[i], l.headRowHeight);
        p.drawRect(cell);
        p.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignCenter,
                   model->titleLines(l.columns[i]).join(QLatin1Char('\n')));
        x += l.widths[i];
    }
    y += l.headRowHeight;
    // The rows of this page; the footer row follows the last row.
    const int first = (page - 1) * l.rowsPerPage;
    const int last = std::min(l.rows + (l.footerRow ? 1 : 0), first + l.rowsPerPage);
    for (int row = first; row < last; ++row) {
        const bool footer = row >= l.rows;
        x = 0;
        for (int i = 0; i < l.columns.size(); ++i) {
            const QRectF cell(x, y, l.widths[i], l.rowHeight);
            p.drawRect(cell);
            const dataset::Field *f = model->fieldOf(l.columns[i]);
            // A column with no field falls back to left alignment. Footer cells of text-kind
            // columns are forced to the left. Only the horizontal part of the alignment is kept,
            // and every cell is centred vertically.
            Qt::Alignment a = f ? f->alignment() : Qt::AlignLeft;
            if (footer && model->columns().at(l.columns[i]).footer == FooterKind::Text)
                a = Qt::AlignLeft;
            a = (a & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
            // Records are read by position through the dataset, so printing leaves its current
            // record where it was.
            const QString text = footer ? m_grid.footerText(l.columns[i])
                                        : (f && ds ? ds->displayTextAt(row, f->index()) : QString());
            p.drawText(cell.adjusted(3, 0, -3, 0), int(a), text);
            x += l.widths[i];
        }
        y += l.rowHeight;
    }
    if (l.footerHeight > 0) {
        p.setFont(m_options.footerFont);
        p.drawText(QRectF(0, l.page.height() - l.footerHeight, l.page.width(), l.footerHeight),
                   Qt::AlignCenter, pageText(m_options.footer, page, l.pages));
    }
}

// A4 at high resolution with 10 mm margins. Success is judged only by whether the named file
// exists after printing.
bool GridPrinter::printToPdf(const QString &fileName) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    print(printer);
    return QFile::exists(fileName);
}

// The dialog asks for its pages through paintRequested. Each request calls print(), which measures
// the layout afresh against the printer's current page settings. The window title falls back to a
// fixed caption when the options carry no title.
void GridPrinter::preview(QWidget *parent) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(m_options.title.isEmpty() ? QStringLiteral("打印预览") : m_options.title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this](QPrinter *pr) { print(*pr); });
    dialog.exec();
}

} // namespace zq::widgets
