#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace zq::office
{

// Writes one .xlsx workbook with one sheet. Cells are addressed from 0 (row 0, column 0 is A1).
// Texts are written as shared strings, numbers as numbers (with an optional number format such
// as "#,##0.00"), dates as dates. The workbook is written beside the file under a name of its
// own and takes the file's place when close() succeeds; a writer that fails, or is destroyed
// without close(), leaves no file behind and an older file of the name as it was.
class XlsxWriter
{
public:
    explicit XlsxWriter(const QString &fileName, const QString &sheetName = QStringLiteral("Sheet1"));
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    // False when the workbook could not be created (error() tells why).
    bool isValid() const { return m_workbook && m_sheet; }
    QString error() const { return m_error; }

    void writeText(int row, int column, const QString &text, bool bold = false);
    void writeNumber(int row, int column, double value, const QString &numberFormat = {});
    void writeBoolean(int row, int column, bool value);
    void writeDate(int row, int column, const QDate &date);
    void writeDateTime(int row, int column, const QDateTime &dateTime);
    // Null and invalid values leave the cell blank; numbers, booleans, dates and texts as above.
    void writeValue(int row, int column, const QVariant &value, const QString &numberFormat = {});
    void setColumnWidth(int column, double characters);
    // A title row: bold text merged over the columns first..last.
    void writeTitle(int row, int firstColumn, int lastColumn, const QString &text);
    void freezeRows(int rows);

    // Writes the file; false (with error()) when it could not be written.
    bool close();

    // The workbook and sheet underneath, for writers of richer sheets (formats, merges, page
    // set-up) that still want the safe replace of the file; null when not valid.
    lxw_workbook *workbook() const { return m_workbook; }
    lxw_worksheet *worksheet() const { return m_sheet; }
    // Records a failed call on the workbook; close() then refuses to leave the file.
    void noteResult(int result) { note(result); }

private:
    lxw_format *format(const QString &numberFormat, bool bold = false);
    void note(int result);
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    QHash<QString, lxw_format *> m_formats;
    QString m_error;
    QString m_target;   // the file asked for
    QString m_fileName; // the workbook being written, beside it
    bool m_closed = false;
};

} // namespace zq::office
