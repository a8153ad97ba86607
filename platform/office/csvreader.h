#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace zq::office
{

// Reads a comma-separated text file: fields in double quotes may hold commas, line breaks and
// doubled quotes; lines may end in CRLF or LF. The text is UTF-8 (with or without a byte-order
// mark), UTF-16 with its mark, or else GB18030, as spreadsheet programs on Chinese systems save
// it. A file whose first line has tabs and no comma is read as tab-separated. Every value is a
// QString as written (a code "0012" stays "0012"; the reader guesses no types); empty fields
// are invalid QVariants.
class CsvReader
{
public:
    bool open(const QString &fileName);
    // The same from bytes already read.
    bool parse(const QByteArray &bytes);
    QString error() const { return m_error; }

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_columns; }
    QVariant cell(int row, int column) const;
    // All rows, each padded to columnCount(); trailing empty lines are dropped.
    QList<QVariantList> rows() const { return m_rows; }

    // The text of bytes in the encoding the reader would choose (see above).
    static QString decode(const QByteArray &bytes);

private:
    QList<QVariantList> m_rows;
    int m_columns = 0;
    QString m_error;
};

} // namespace zq::office
