#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace zq::office
{

enum class HAlign { General, Left, Center, Right };
enum class VAlign { Bottom, Center, Top };
// Border line styles as the workbook format numbers them (0 none, 1 thin, 2 medium, 5 thick ...).
enum BorderSide { BorderLeft = 0, BorderRight, BorderTop, BorderBottom };

// The look of one cell: font, fill, alignment, borders and number format. Empty or zero members
// mean "the sheet's default".
struct CellFormat {
    QString fontName;
    double fontSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color;
    QColor fill;
    HAlign hAlign = HAlign::General;
    VAlign vAlign = VAlign::Bottom;
    bool wrap = false;
    int border[4] = {0, 0, 0, 0};
    QString numberFormat;

    bool isDefault() const;
    bool hasBorder() const { return border[0] || border[1] || border[2] || border[3]; }
    void setAllBorders(int style);
    // A key equal for equal formats (for sharing one written format among cells).
    QString key() const;
    bool operator==(const CellFormat &) const = default;
};
size_t qHash(const CellFormat &format, size_t seed = 0);

struct SheetCell {
    QVariant value; // QString, double or bool; invalid: blank
    CellFormat format;
};

// Cell range, 0-based and inclusive.
struct CellRange {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
    bool contains(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    bool operator==(const CellRange &) const = default;
};

// Six page margins in centimetres: top, bottom, left, right, header, footer.
struct TExcelPageSetup {
    double TopMargin = 1.5;
    double BottomMargin = 1.5;
    double LeftMargin = 1.0;
    double RightMargin = 1.0;
    double HeaderMargin = 0.5;
    double FooterMargin = 0.5;
    // The six values of a comma list when it holds more than five numbers; else the defaults.
    static TExcelPageSetup fromList(const QString &list);
    bool operator==(const TExcelPageSetup &) const = default;
};

struct SheetPageSetup {
    TExcelPageSetup margins;
    bool landscape = false;
    int paperSize = 9; // the workbook format's paper numbers: 9 is A4
    int scale = 100;   // per cent
    QString header;    // page header and footer texts with the format's &-codes
    QString footer;
};

// One worksheet held in memory: cells with values and formats, merged ranges, column widths,
// row heights and page set-up. Rows and columns count from 0. The report writer builds its
// output here (over a template read into it) and the workbook writer and the page renderer
// both draw from it, so the printed page and the saved workbook show the same sheet.
class SheetModel
{
public:
    QString sheetName = QStringLiteral("Sheet1");
    QString defaultFontName = QStringLiteral("宋体");
    double defaultFontSize = 11;
    double defaultColumnWidth = 8.43; // characters
    double defaultRowHeight = 15;     // points
    SheetPageSetup page;
    // Rows repeated at the top of every printed page (-1: none).
    int repeatFirstRow = -1;
    int repeatLastRow = -1;

    const SheetCell *cell(int row, int column) const;
    SheetCell &at(int row, int column); // created when missing
    QVariant value(int row, int column) const;
    QString text(int row, int column) const; // the value as the page shows it
    void setValue(int row, int column, const QVariant &value);
    void setFormat(int row, int column, const CellFormat &format);
    void clear(int row, int column);

    // Rows from `row` on move one down (cells, merges, heights); a merge the row cuts through
    // grows by one row.
    void insertRow(int row);
    void deleteRow(int row);

    void merge(const CellRange &range);
    const QList<CellRange> &merges() const { return m_merges; }
    // The merged range holding the cell, if any.
    const CellRange *mergeAt(int row, int column) const;

    void setColumnWidth(int column, double characters);
    double columnWidth(int column) const;
    bool hasColumnWidth(int column) const { return m_widths.contains(column); }
    const QMap<int, double> &columnWidths() const { return m_widths; }
    void setRowHeight(int row, double points);
    double rowHeight(int row) const; // points; custom or the default
    bool hasRowHeight(int row) const { return m_heights.contains(row); }

    // One past the last row / column holding a cell, a merge or a custom height/width.
    int rowCount() const;
    int columnCount() const;
    const QMap<int, QMap<int, SheetCell>> &rows() const { return m_cells; }

    // The text a number shows in a format ("0.00", "#,##0.00", "0", "General" ...).
    static QString formatNumber(double value, const QString &numberFormat);

private:
    QMap<int, QMap<int, SheetCell>> m_cells;
    QList<CellRange> m_merges;
    QMap<int, double> m_widths;
    QMap<int, double> m_heights;
};

} // namespace zq::office
