#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace zq::office
{

// Reads the cell values of an .xlsx workbook (the zip package and its sheet, shared-string and
// workbook parts). Values come back as the sheet holds them: QString for texts (shared, inline
// or formula results), double for numbers, bool for booleans; dates are numbers (serial days)
// since the sheet stores them so. Empty cells are invalid QVariants.
class XlsxReader
{
public:
    XlsxReader() = default;

    // Reads the whole workbook; false (with error()) when the file is missing or not a workbook.
    bool open(const QString &fileName);
    QString error() const { return m_error; }

    QStringList sheetNames() const;
    int sheetCount() const { return int(m_sheets.size()); }
    int sheetIndex(const QString &name) const; // -1 when absent
    // Rows and columns counted up to the last cell that holds a value (0-based addresses).
    int rowCount(int sheet = 0) const;
    int columnCount(int sheet = 0) const;
    QVariant cell(int row, int column, int sheet = 0) const;
    // The number format code of a cell ("General" when it has none; empty for a missing cell).
    QString numberFormat(int row, int column, int sheet = 0) const;
    // All rows of a sheet, each padded to columnCount().
    QList<QVariantList> rows(int sheet = 0) const;

    // "B3" -> row 2, column 1; false for a malformed reference.
    static bool parseReference(const QString &reference, int *row, int *column);

private:
    struct Cell {
        QVariant value;
        int style = 0;
    };
    struct Sheet {
        QString name;
        QMap<int, QMap<int, Cell>> cells; // row -> column -> cell (sparse)
        int rows = 0;
        int columns = 0;
    };
    const Cell *cellAt(int row, int column, int sheet) const;
    QList<Sheet> m_sheets;
    QStringList m_sharedStrings;
    QList<int> m_cellFormats;      // style index -> number format id
    QHash<int, QString> m_numFmts; // custom number formats by id
    QString m_error;
};

} // namespace zq::office
