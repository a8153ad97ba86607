#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace zq::reports
{

// Writes a classic Excel workbook (.xls: a BIFF8 workbook stream in a compound file) with one
// sheet, for the programs that expect that format under that name. Cells are addressed from 0;
// texts, numbers (with a number format) and dates. At most 65,536 rows and 256 columns.
class XlsWriter
{
public:
    explicit XlsWriter(const QString &sheetName);

    void writeText(int row, int column, const QString &text, bool bold = false);
    // numberFormat: "" general, "0.00", "#,##0.00", "#,##0.###" and the like.
    void writeNumber(int row, int column, double value, const QString &numberFormat = {});
    void writeDate(int row, int column, const QDate &date);
    void setColumnWidth(int column, double characters);

    // The whole file; empty with error() set when the sheet is too large for the format.
    QByteArray toBytes();
    // Writes the file; false with error() when it cannot.
    bool save(const QString &fileName);
    QString error() const { return m_error; }

private:
    struct Cell {
        int row = 0;
        int column = 0;
        int xf = 0;
        bool number = false;
        double value = 0;
        QString text;
    };
    int formatXf(const QString &numberFormat);
    bool place(int row, int column);
    QByteArray workbookStream() const;

    QString m_sheetName;
    QList<Cell> m_cells;
    QList<QString> m_formats; // custom number formats, codes from 164 on
    QList<QPair<int, double>> m_widths;
    int m_rows = 0;
    int m_columns = 0;
    QString m_error;
};

} // namespace zq::reports
