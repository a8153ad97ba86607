#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace zq::office
{

// The first sheet of a workbook (.xlsx, .xls) or of a comma-separated text (.csv), whatever
// the file is: the format is told by the file's first bytes (a zip package, a compound file,
// else text), so a workbook saved under another extension still reads. Values as the format's
// reader gives them (see XlsxReader, XlsReader, CsvReader): texts as QString, numbers of the
// workbooks as double, empty cells invalid.
class SpreadsheetReader
{
public:
    enum class Format { Unknown, Xlsx, Xls, Csv };

    bool open(const QString &fileName);
    QString error() const { return m_error; }
    Format format() const { return m_format; }

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_columns; }
    QVariant cell(int row, int column) const;
    const QList<QVariantList> &rows() const { return m_rows; }

    // The format by the file's first bytes; Unknown when it cannot be read.
    static Format detect(const QString &fileName);

private:
    template <class Reader> bool take(const QString &fileName);
    QList<QVariantList> m_rows;
    int m_columns = 0;
    Format m_format = Format::Unknown;
    QString m_error;
};

} // namespace zq::office
