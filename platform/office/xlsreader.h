#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace zq::office
{

// Reads the cell values of a classic .xls workbook (BIFF8 in a compound file) through FreeXL.
// Values come back as XlsxReader gives them, so that both formats read alike: QString for
// texts, double for numbers (integers too), and dates, times and date-times as serial day
// numbers (days since 1899-12-30, the time as the fraction). Empty cells are invalid QVariants.
class XlsReader
{
public:
    XlsReader() = default;

    // Reads every sheet; false (with error()) when the file is missing, not a workbook, or
    // protected by a password.
    bool open(const QString &fileName);
    QString error() const { return m_error; }

    QStringList sheetNames() const;
    int sheetCount() const { return int(m_sheets.size()); }
    // Rows and columns counted up to the last cell that holds a value (0-based addresses).
    int rowCount(int sheet = 0) const;
    int columnCount(int sheet = 0) const;
    QVariant cell(int row, int column, int sheet = 0) const;
    // All rows of a sheet, each padded to columnCount().
    QList<QVariantList> rows(int sheet = 0) const;

    // "2026-12-17", "2026-12-17 08:30:00" or "08:30:00" as a serial day number; false when the
    // text is none of these.
    static bool serialFromText(const QString &text, double *serial);

private:
    struct Sheet {
        QString name;
        QList<QVariantList> rows; // trimmed to the last row and column with a value
        int columns = 0;
    };
    QList<Sheet> m_sheets;
    QString m_error;
};

} // namespace zq::office
