/*
 * Keeps a sparse worksheet: cells live in a map of rows to maps of columns, so only touched cells
 * exist. Merges are a plain list, and widths and heights are maps of the custom values alone.
 * Reading goes through cell(), which never creates entries, while writing goes through at(), which
 * does. insertRow() and deleteRow() shift cells, heights, merges and the repeated title rows
 * together so they stay aligned, and rowCount() and columnCount() take the extent from all of
 * them.
 */
#include "platform/office/sheetmodel.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace zq::office
{

bool CellFormat::isDefault() const
{
    return fontName.isEmpty() && fontSize == 0 && !bold && !italic && !underline && !color.isValid() &&
           !fill.isValid() && hAlign == HAlign::General && vAlign == VAlign::Bottom && !wrap &&
           !hasBorder() && numberFormat.isEmpty();
}

void CellFormat::setAllBorders(int style)
{
    std::fill(std::begin(border), std::end(border), style);
}

QString CellFormat::key() const
{
    // hAlign and vAlign share one number as hAlign*10+vAlign. VAlign stays below 10, so Center/Top
    // gives 22 and no two pairs collide.
    return QStringLiteral("%1|%2|%3%4%5|%6|%7|%8|%9|%10,%11,%12,%13|%14")
        .arg(fontName)
        .arg(fontSize)
        .arg(int(bold))
        .arg(int(italic))
        .arg(int(underline))
        .arg(color.isValid() ? color.name(QColor::HexArgb) : QString())
        .arg(fill.isValid() ? fill.name(QColor::HexArgb) : QString())
        .arg(int(hAlign) * 10 + int(vAlign))
        .arg(int(wrap))
        .arg(border[0])
        .arg(border[1])
        .arg(border[2])
        .arg(border[3])
        .arg(numberFormat);
}

size_t qHash(const CellFormat &f, size_t seed)
{
    // Hashes the same members operator== compares, with colours taken as their rgba value, so
    // formats equal under == always hash alike.
    return qHashMulti(seed, f.fontName, f.fontSize, f.bold, f.italic, f.underline, f.color.rgba(),
                      f.fill.rgba(), int(f.hAlign), int(f.vAlign), f.wrap, f.border[0], f.border[1],
                      f.border[2], f.border[3], f.numberFormat);
}

TExcelPageSetup TExcelPageSetup::fromList(const QString &list)
{
    TExcelPageSetup setup;
    const QStringList parts = list.split(QLatin1Char(','));
    // At least six parts are needed and extra parts are ignored. So "2,2,1.5,1.5,0.8,0.8,x" still
    // reads, while "1,2,3,4,5" gives all defaults.
    if (parts.size() <= 5)
        return setup;
    double values[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        values[i] = parts.at(i).trimmed().toDouble(&ok);
        if (!ok || values[i] < 0)
            return {}; // a broken list keeps the defaults rather than half of it
    }
    setup.TopMargin = values[0];
    setup.BottomMargin = values[1];
    setup.LeftMargin = values[2];
    setup.RightMargin = values[3];
    setup.HeaderMargin = values[4];
    setup.FooterMargin = values[5];
    return setup;
}

const SheetCell *SheetModel::cell(int row, int column) const
{
    const auto r = m_cells.constFind(row);
    if (r == m_cells.cend())
        return nullptr;
    const auto c = r->constFind(column);
    return c == r->cend() ? nullptr : &*c;
}

SheetCell &SheetModel::at(int row, int column)
{
    // operator[] creates both the row map and the cell when missing. Calling at() just to read
    // therefore still adds an empty cell, which rowCount() and columnCount() then count.
    return m_cells[row][column];
}

QVariant SheetModel::value(int row, int column) const
{
    const SheetCell *c = cell(row, column);
    return c ? c->value : QVariant();
}

QString SheetModel::text(int row, int column) const
{
    const SheetCell *c = cell(row, column);
    if (!c || !c->value.isValid())
        return {};
    switch (c->value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return formatNumber(c->value.toDouble(), c->format.numberFormat);
    case QMetaType::Bool:
        return c->value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
        return c->value.toString();
    }
}

void SheetModel::setValue(int row, int column, const QVariant &value)
{
    at(row, column).value = value;
}

void SheetModel::setFormat(int row, int column, const CellFormat &format)
{
    at(row, column).format = format;
}

void SheetModel::clear(int row, int column)
{
    auto r = m_cells.find(row);
    if (r != m_cells.end())
        r->remove(column);
}

namespace
{

// Moves the entries from `from` on by `by` rows (by -1 drops the entry at `from`). Only the
// tail moves, so rows written one after another at the end cost nothing to insert.
template <class T> void shiftTail(QMap<int, T> &map, int from, int by)
{
    // Entries are collected and erased before reinsertion, so a shifted key cannot overwrite one
    // not yet moved. Example: keys 2, 5, 7 with from 5 give 2, 6, 8 for by 1 and 2, 6 for by -1.
    QList<std::pair<int, T>> tail;
    for (auto it = map.lowerBound(from); it != map.end();) {
        if (by > 0 || it.key() > from)
            tail.append({it.key() + by, it.value()});
        it = map.erase(it);
    }
    for (auto &[key, value] : tail)
        map.insert(key, std::move(value));
}

} // namespace

void SheetModel::insertRow(int row)
{
    shiftTail(m_cells, row, 1);
    shiftTail(m_heights, row, 1);
    // A merge starting at or below the new row moves down whole, and one that only ends there
    // grows. Rows 3-5 become 4-6 when inserting at 3 and 3-6 when inserting at 4.
    for (CellRange &m : m_merges) {
        if (m.firstRow >= row) {
            ++m.firstRow;
            ++m.lastRow;
        } else if (m.lastRow >= row) {
            ++m.lastRow;
        }
    }
    if (repeatFirstRow >= row) {
        ++repeatFirstRow;
        ++repeatLastRow;
    } else if (repeatLastRow >= row) {
        ++repeatLastRow;
    }
}

void SheetModel::deleteRow(int row)
{
    shiftTail(m_cells, row, -1);
    shiftTail(m_heights, row, -1);
    QList<CellRange> kept;
    for (CellRange m : std::as_const(m_merges)) {
        if (m.firstRow > row) {
            --m.firstRow;
            --m.lastRow;
        } else if (m.lastRow >= row) {
            --m.lastRow;
        }
        // A merge is kept only while it still spans two cells. A one-row merge on the deleted row
        // ends with lastRow below firstRow, and rows 3-4 of one column collapse to a single cell;
        // both are dropped.
        if (m.lastRow >= m.firstRow && (m.lastRow > m.firstRow || m.lastColumn > m.firstColumn))
            kept << m;
    }
    m_merges = kept;
    if (repeatFirstRow > row) {
        --repeatFirstRow;
        --repeatLastRow;
    } else if (repeatLastRow >= row) {
        --repeatLastRow;
        if (repeatLastRow < repeatFirstRow)
            repeatFirstRow = repeatLastRow = -1;
    }
}

void SheetModel::merge(const CellRange &range)
{
    if (range.lastRow < range.firstRow || range.lastColumn < range.firstColumn)
        return;
    if (range.lastRow == range.firstRow && range.lastColumn == range.firstColumn)
        return;
    // A new merge replaces the ones it overlaps (a sheet cannot hold overlapping merges).
    m_merges.removeIf([&](const CellRange &m) {
        // True unless the ranges lie apart in rows or in columns, so one shared cell is enough.
        // Merging row 0, columns 0-9 removes an earlier merge of column 5, rows 0-1.
        return !(m.lastRow < range.firstRow || m.firstRow > range.lastRow ||
                 m.lastColumn < range.firstColumn || m.firstColumn > range.lastColumn);
    });
    m_merges << range;
}

const CellRange *SheetModel::mergeAt(int row, int column) const
{
    for (const CellRange &m : m_merges)
        if (m.contains(row, column))
            return &m;
    return nullptr;
}

void SheetModel::setColumnWidth(int column, double characters)
{
    m_widths.insert(column, characters);
}

double SheetModel::columnWidth(int column) const
{
    return m_widths.value(column, defaultColumnWidth);
}

void SheetModel::setRowHeight(int row, double points)
{
    m_heights.insert(row, points);
}

double SheetModel::rowHeight(int row) const
{
    // With the default 11-point font, 11*1.35 is 14.85, so the 15-point default wins. An 18-point
    // cell with a value raises the row to 24.3, while cells without a value never raise it.
    if (const auto it = m_heights.constFind(row); it != m_heights.cend())
        return *it;
    // A row without a height of its own grows with its largest font.
    double largest = defaultFontSize;
    if (const auto r = m_cells.constFind(row); r != m_cells.cend())
        for (const SheetCell &c : *r)
            if (c.format.fontSize > largest && c.value.isValid())
                largest = c.format.fontSize;
    return std::max(defaultRowHeight, largest * 1.35);
}

int SheetModel::rowCount() const
{
    // Merges and custom heights extend the count past the last cell, so a sheet whose only entry
    // is a height for row 9 has ten rows.
    int rows = m_cells.isEmpty() ? 0 : m_cells.lastKey() + 1;
    for (const CellRange &m : m_merges)
        rows = std::max(rows, m.lastRow + 1);
    if (!m_heights.isEmpty())
        rows = std::max(rows, m_heights.lastKey() + 1);
    return rows;
}

int SheetModel::columnCount() const
{
    int columns = 0;
    for (const auto &r : m_cells)
        if (!r.isEmpty())
            columns = std::max(columns, r.lastKey() + 1);
    for (const CellRange &m : m_merges)
        columns = std::max(columns, m.lastColumn + 1);
    if (!m_widths.isEmpty())
        columns = std::max(columns, m_widths.lastKey() + 1);
    return columns;
}

QString SheetModel::formatNumber(double value, const QString &numberFormat)
{
    QString f = numberFormat.section(QLatin1Char(';'), 0, 0);
    // Empty, General and @ formats show a number as a general cell does: whole numbers below 1e15
    // print as integers, and 2.5 becomes 2.5000000000, then 2.5 after trimming.
    if (f.isEmpty() || f.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 ||
        f == QLatin1String("@")) {
        // As a sheet shows a general number: up to ten significant decimals, no trailing zeros.
        if (value == std::floor(value) && std::abs(value) < 1e15)
            return QString::number(qint64(value));
        QString s = QString::number(value, 'f', 10);
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        return s;
    }
    const bool percent = f.contains(QLatin1Char('%'));
    if (percent)
        value *= 100;
    // After the point, '0' counts as a required decimal and '#' as an optional one, up to the
    // first other character, so "0.0#" gives a minimum of 1 and a maximum of 2.
    const int point = f.indexOf(QLatin1Char('.'));
    int minDecimals = 0;
    int maxDecimals = 0;
    if (point >= 0)
        for (int i = point + 1; i < f.size(); ++i) {
            if (f.at(i) == QLatin1Char('0')) {
                ++minDecimals;
                ++maxDecimals;
            } else if (f.at(i) == QLatin1Char('#')) {
                ++maxDecimals;
            } else {
                break;
            }
        }
    const bool thousands = f.left(point >= 0 ? point : f.size()).contains(QLatin1Char(','));
    QString s = QString::number(std::abs(value), 'f', maxDecimals);
    // Optional decimals are dropped only while they are zero, so "0.##" shows 3.10 as 3.1 and 3.00
    // as 3.
    if (maxDecimals > minDecimals) {
        int drop = 0;
        while (drop < maxDecimals - minDecimals && s.at(s.size() - 1 - drop) == QLatin1Char('0'))
            ++drop;
        s.chop(drop);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (thousands) {
        const int dot = s.indexOf(QLatin1Char('.'));
        // Example: "#,##0.00" with 1234567.891 gives 1234567.89, then 1234,567.89, then
        // 1,234,567.89.
        for (int i = (dot >= 0 ? dot : s.size()) - 3; i > 0; i -= 3)
            s.insert(i, QLatin1Char(','));
    }
    // The minus shows only when a non-zero digit survives rounding, so -0.001 in "0.00" prints
    // 0.00. Likewise, 0.125 in "0.0%" prints 12.5%.
    const bool negative = value < 0 && s.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (negative ? QStringLiteral("-") : QString()) + s + (percent ? QStringLiteral("%") : QString());
}

} // namespace zq::office
