/*
 * Lays a report out on an in-memory SheetModel and saves that sheet as an .xlsx workbook. Build
 * runs OpenWorkbook, WriteTitle and WriteGrid in that order, and WriteGrid always ends in
 * FinishSheet. OpenWorkbook must come first because it resets the sheet and the row cursor. FRow
 * is the shared 1-based cursor: newRow advances it and inserts a blank sheet row there, so
 * template rows below the output move down. write, like the sheet's rows and columns, converts the
 * 1-based positions used here to the sheet's 0-based ones.
 */
#include "platform/office/containeriterator.h"

#include "platform/office/sheetxlsx.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace zq::office
{

namespace
{

const QString kMoneyFormat = QStringLiteral("0.00");
constexpr int kThin = 1;

// Width of a text in character cells: a CJK character takes two.
double textWidth(const QString &text)
{
    double width = 0;
    for (const QChar ch : text)
        width += ch.unicode() >= 0x2e80 ? 2.0 : 1.0;
    return width;
}

bool isZero(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.typeId() == QMetaType::QString)
        return value.toString().trimmed() == QLatin1String("0");
    return value.toDouble() == 0;
}

// Rounds half away from zero at two decimals: 1.006 gives 100.6, which rounds to 101 and yields
// 1.01.
double round2(double value)
{
    return std::round(value * 100.0) / 100.0;
}

} // namespace

THeadRowArray TContainerIterator::ArrangeHeader(const QList<TCell> &cells)
{
    // stable_sort keeps the input order of cells with equal Top. Grouping then only compares each
    // cell with the first cell of the last row, and cells without a Top (-1) form the first row.
    QList<TCell> sorted = cells;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TCell &a, const TCell &b) { return a.Top < b.Top; });
    THeadRowArray rows;
    for (const TCell &c : std::as_const(sorted)) {
        if (rows.isEmpty() || rows.last().first().Top != c.Top)
            rows.append(TRow{});
        rows.last().append(c);
    }
    for (TRow &row : rows)
        std::stable_sort(row.begin(), row.end(), [](const TCell &a, const TCell &b) {
            // Cells without a position go to the end of their row.
            if ((a.Left < 0) != (b.Left < 0))
                return b.Left < 0;
            // Two cells both without a position compare equal here, so the stable sort keeps their
            // input order.
            return a.Left < b.Left;
        });
    return rows;
}

bool TContainerIterator::isMoneyField(const QString &fieldName)
{
    // The comparison is case-insensitive, and exactly these three names qualify.
    return fieldName.compare(QLatin1String("DJ"), Qt::CaseInsensitive) == 0 ||
           fieldName.compare(QLatin1String("cJE"), Qt::CaseInsensitive) == 0 ||
           fieldName.compare(QLatin1String("sJE"), Qt::CaseInsensitive) == 0;
}

int TContainerIterator::columns() const
{
    // Never less than 1, so the title merge still spans one column when the grid has no columns.
    return std::max<int>(1, int(FGrid.columns.size()));
}

void TContainerIterator::newRow()
{
    ++FRow;
    // FRow - 1 is the 0-based index of the row just reached.
    m_sheet.insertRow(FRow - 1);
}

void TContainerIterator::write(int row, int column, const QVariant &value, const CellFormat &format)
{
    SheetCell &cell = m_sheet.at(row - 1, column - 1);
    cell.value = value;
    cell.format = format;
}

bool TContainerIterator::OpenWorkbook(QString *error)
{
    m_sheet = SheetModel{};
    m_template = !FTemplateFile.isEmpty();
    if (m_template) {
        // The suffix is lowercased, so ".XLS" and ".XLT" are rejected as well.
        const QString suffix = QFileInfo(FTemplateFile).suffix().toLower();
        if (suffix == QLatin1String("xls") || suffix == QLatin1String("xlt")) {
            // The older binary workbook is not read as a template: it has to be saved anew.
            if (error)
                *error = QStringLiteral("模板文件 %1 是旧的 .xls 格式，请另存为 .xlsx 工作簿后再用作模板")
                             .arg(FTemplateFile);
            return false;
        }
        if (!loadSheetXlsx(FTemplateFile, &m_sheet, error))
            return false;
        // A template keeps its own head rows (negative counts become 0). A new sheet always starts
        // with FStartRow 1.
        FStartRow = std::max(0, FStartRow);
    } else {
        FStartRow = 1;
    }
    // The company's margins rule the printed page, over the template's.
    m_sheet.page.margins = FPageSetup;
    // FRow points at the row before the first one written, so the first newRow lands one row
    // further down.
    FRow = FStartRow + 1;
    return true;
}

void TContainerIterator::WriteTitle()
{
    // Title two rows below the template's head, then one blank row and the header rows.
    FRow = FStartRow + 1;
    // With FStartRow 1 the cursor starts at 2, the title goes on row 3 and the blank row on 4.
    // Header rows follow from row 5, each starting in column 2.
    newRow();
    write(FRow, 1, FTitle);
    newRow();
    for (const TRow &row : std::as_const(FHeaderRows)) {
        newRow();
        int column = 2;
        for (const TCell &cell : row)
            write(FRow, column++, cell.Text);
    }
    CellFormat title;
    title.fontName = QStringLiteral("黑体");
    title.bold = true;
    title.fontSize = 20;
    title.hAlign = HAlign::Center;
    title.vAlign = VAlign::Center;
    const int titleRow = FStartRow + 2;
    m_sheet.at(titleRow - 1, 0).format = title;
    // The title cell is merged across as many columns as the grid has.
    m_sheet.merge(CellRange{titleRow - 1, 0, titleRow, columns() - 1});
}

void TContainerIterator::WriteGrid()
{
    // Without a grid, no column titles or lines are written, but a new sheet still gets its widths
    // and loses its blank row.
    if (!FGrid.active) {
        FinishSheet();
        return;
    }
    const int ncols = int(FGrid.columns.size());
    // ---- column titles ----
    FTitleRow = FRow + 1;
    FTitleLevels = 1;
    for (const ReportColumn &c : std::as_const(FGrid.columns))
        if (c.caption.contains(QLatin1Char('|'))) {
            // The level count comes from the first caption with a "|": "金额|单价" gives 2. Later
            // captions with more parts are cut to this count.
            FTitleLevels = 1 + int(c.caption.count(QLatin1Char('|')));
            break;
        }
    for (int i = 0; i < FTitleLevels; ++i)
        newRow();
    CellFormat centred;
    centred.hAlign = HAlign::Center;
    centred.vAlign = VAlign::Center;
    QStringList previous; // the parts of the column to the left
    for (int c = 0; c < ncols; ++c) {
        const QStringList parts = FGrid.columns.at(c).caption.split(QLatin1Char('|'));
        for (int level = 0; level < parts.size() && level < FTitleLevels; ++level) {
            const int row = FTitleRow + level;
            const bool last = level == parts.size() - 1;
            // For "数量|入库" next to "数量|出库", level 0 is the same upper title. The left cell's merge
            // is extended one column, or a new merge is started from the left cell. The left
            // cell's text stays as the merged cell's text.
            if (!last && c > 0 && level < previous.size() - 1 && previous.at(level) == parts.at(level)) {
                // The same upper title as the column to the left: one merged, centred cell.
                const CellRange *left = m_sheet.mergeAt(row - 1, c - 1);
                CellRange range = left ? *left : CellRange{row - 1, c - 1, row - 1, c - 1};
                range.lastColumn = c;
                m_sheet.merge(range);
                m_sheet.at(row - 1, range.firstColumn).format = centred;
                continue;
            }
            write(row, c + 1, parts.at(level));
        }
        previous = parts;
    }
    FRow = FTitleRow + FTitleLevels - 1;

    // ---- lines ----
    auto lineValue = [](const ReportColumn &column, const QVariant &value) -> QVariant {
        // Zero, null and invalid values yield an empty QVariant, which leaves the cell unwritten.
        if (isZero(value) || !value.isValid() || value.isNull())
            return {};
        if (isMoneyField(column.fieldName)) {
            bool ok = false;
            // For money fields, strings lose their commas before parsing: "1,234.567" becomes
            // 1234.57. Text that does not parse is written unchanged.
            const double number = value.typeId() == QMetaType::QString
                                      ? value.toString().remove(QLatin1Char(',')).toDouble(&ok)
                                      : (ok = true, value.toDouble());
            if (ok)
                return round2(number);
        }
        return value;
    };
    auto lineFormat = [](const ReportColumn &column) {
        CellFormat f;
        if (isMoneyField(column.fieldName))
            f.numberFormat = kMoneyFormat;
        return f;
    };
    for (const QVariantList &line : std::as_const(FGrid.rows)) {
        newRow();
        for (int c = 0; c < ncols; ++c) {
            // QList::value yields an invalid QVariant past the end of a short line, so missing
            // values become blank cells.
            const QVariant v = lineValue(FGrid.columns.at(c), line.value(c));
            if (v.isValid())
                write(FRow, c + 1, v, lineFormat(FGrid.columns.at(c)));
        }
    }
    // ---- totals ----
    if (!FGrid.footer.isEmpty()) {
        newRow();
        for (int c = 0; c < ncols; ++c) {
            QVariant v = FGrid.footer.value(c);
            if (v.typeId() == QMetaType::QString) {
                // A footer shows formatted sums ("1,234.50"); the sheet gets the number.
                bool ok = false;
                // Every column's footer text is converted here, not only money columns, so a
                // numeric footer "0" ends up blank through lineValue.
                const double number = v.toString().remove(QLatin1Char(',')).toDouble(&ok);
                if (ok)
                    v = number;
            }
            v = lineValue(FGrid.columns.at(c), v);
            if (v.isValid())
                write(FRow, c + 1, v, lineFormat(FGrid.columns.at(c)));
        }
    }
    const int lastRow = FRow;

    // ---- borders around every cell of the table ----
    for (int r = FTitleRow; r <= lastRow; ++r)
        for (int c = 1; c <= ncols; ++c)
            m_sheet.at(r - 1, c - 1).format.setAllBorders(kThin);

    // ---- multi-level titles: centred above, or one cell down all levels ----
    if (FTitleLevels > 1)
        for (int c = 0; c < ncols; ++c) {
            // The 0-based row FTitleRow is the second title level.
            const SheetCell *second = m_sheet.cell(FTitleRow, c);
            const bool hasSecond =
                (second && !second->value.toString().isEmpty()) || m_sheet.mergeAt(FTitleRow, c);
            if (hasSecond) {
                SheetCell &first = m_sheet.at(FTitleRow - 1, c);
                first.format.hAlign = HAlign::Center;
                first.format.vAlign = VAlign::Center;
            } else {
                // A column without a second level gets its top cell merged down through all
                // levels. With three levels this spans sheet rows FTitleRow to FTitleRow + 2.
                m_sheet.merge(CellRange{FTitleRow - 1, c, FTitleRow + FTitleLevels - 2, c});
                SheetCell &first = m_sheet.at(FTitleRow - 1, c);
                first.format.hAlign = HAlign::Center;
                first.format.vAlign = VAlign::Center;
            }
        }
    // The column titles head every printed page.
    m_sheet.repeatFirstRow = FTitleRow - 1;
    // These are 0-based rows: the first through the last title level.
    m_sheet.repeatLastRow = FTitleRow + FTitleLevels - 2;
    FinishSheet();
}

void TContainerIterator::FinishSheet()
{
    const int ncols = int(FGrid.columns.size());
    if (!m_template) {
        for (int c = 0; c < ncols; ++c) {
            double width = 0;
            for (int r = 0, rows = m_sheet.rowCount(); r < rows; ++r) {
                // Merges across columns (the title, upper titles) do not widen a column; a
                // title merged down its own column does.
                if (const CellRange *m = m_sheet.mergeAt(r, c); m && m->lastColumn > m->firstColumn)
                    continue;
                // Width is the widest text times its font scale: "单价" at the default size measures
                // 4, giving a width of 5.5. Every width is clamped to the range 4 to 80.
                const SheetCell *cell = m_sheet.cell(r, c);
                if (!cell)
                    continue;
                const double scale =
                    cell->format.fontSize > 0 ? cell->format.fontSize / m_sheet.defaultFontSize : 1.0;
                width = std::max(width, textWidth(m_sheet.text(r, c)) * scale);
            }
            m_sheet.setColumnWidth(c, std::clamp(width + 1.5, 4.0, 80.0));
        }
        // The blank row above the title goes: the title opens the sheet's second row.
        m_sheet.deleteRow(FStartRow);
        // FTitleRow stays 0 when no column titles were written. Otherwise it and FRow shift up
        // with the deleted 0-based row FStartRow, which is sheet row 2, so the title moves from
        // row 3 to row 2.
        if (FTitleRow > 0)
            --FTitleRow;
        --FRow;
    }
}

bool TContainerIterator::Build(QString *error)
{
    // Only opening can fail. WriteTitle and WriteGrid report nothing.
    if (!OpenWorkbook(error))
        return false;
    WriteTitle();
    WriteGrid();
    return true;
}

bool TContainerIterator::SaveAs(const QString &fileName, QString *error) const
{
    // The method is const and leaves the sheet untouched, so the same layout can be saved more
    // than once.
    return saveSheetXlsx(m_sheet, fileName, error);
}

} // namespace zq::office
