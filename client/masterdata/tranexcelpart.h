#pragma once

#include "platform/widgets/progressrunner.h"
#include "wire/types.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QWidget;

namespace zq::masterdata
{

// One database column of the import mapping.
struct TTransInfor {
    QString Code;       // column name in the database
    QString DataType;   // "S" text, "F" number
    QString Name;       // caption shown to the user
    QString ExcelName;  // the spreadsheet column chosen for it (empty: none)
    int ExcelIndex = 0; // its position, 1-based; 0 when not mapped
    QVariant Value;     // the value read for the current row
    bool Mapped = false;
};
using TAryTransInfo = QList<TTransInfor>;

// The spreadsheet import of one table, the part without display: the mapping of the table's
// import columns (ExportCompTable) to the columns of a sheet, and the import itself. The table
// is replaced by the sheet's rows in one server batch (emptying and every insert stand or fall
// together), with every value a parameter; rows the table cannot take are refused before
// anything is sent, naming the sheet's row and column. TFrmTranExcel shows it.
class TranExcelPart
{
public:
    TranExcelPart(const QString &systemName, const QString &tableName, bool rowNumbers);

    QString systemName() const { return m_system; }
    QString tableName() const { return m_table; }
    bool rowNumbers() const { return m_rowNumbers; }

    // The mapping rows from ExportCompTable: those of the table and system, ordered by
    // OrderIndex (every row when no table name is given). Each starts mapped to the column
    // titled like its caption. Throws when the server refuses.
    void LoadMapping();
    TAryTransInfo &mapping() { return m_mapping; }
    const TAryTransInfo &mapping() const { return m_mapping; }
    void setExcelName(int row, const QString &name);

    // Reads the chosen workbook (.xlsx, .xls or .csv): the non-empty values of its first row,
    // columns 1 to 60, become the spreadsheet column names. False with error() when it cannot
    // be read (the names are cleared then).
    bool OpenSource(const QString &fileName);
    QString sourceFile() const { return m_sourceFile; }
    QString sourceError() const { return m_sourceError; }
    const QStringList &ExcelFields() const { return m_excelFields; }
    // Rows of the sheet below the title row.
    int dataRowCount() const;

    // The import: checks, reads the rows, sends one batch. Refusals show their message through
    // the message service and end in a silent abort; server failures show the import's failure
    // message. progress hears each row read. True after a complete import (the table replaced,
    // the record written, the item data reloaded).
    bool ImportData(const zq::widgets::ProgressReport &progress = {});
    // Rows inserted by the last successful import.
    int importedRows() const { return m_imported; }
    // Where the record of executed statements is written: InsertSQL.txt in the user's data folder.
    static QString recordFile();

    // The sample workbook of the item import: the title row names the import's columns by their
    // captions, as the window maps them by default, followed by a few rows showing what each
    // column takes. False with *error when it cannot be written.
    static bool WriteItemTemplate(const QString &fileName, QString *error = nullptr);

    // Asks the user for the source file; empty when cancelled (tests replace it).
    std::function<QString(QWidget *parent, const QString &folder)> chooseSourceFile;

private:
    struct Prepared {
        QList<wire::BatchStep> steps;
        QStringList record;
    };
    bool prepare(Prepared &out, const zq::widgets::ProgressReport &progress);
    void writeRecord(const QStringList &lines) const;
    void reloadData();

    QString m_system;
    QString m_table;
    bool m_rowNumbers = false;
    TAryTransInfo m_mapping;
    QString m_sourceFile;
    QString m_sourceError;
    QStringList m_excelFields;
    QList<QVariantList> m_rows;
    int m_imported = 0;
};

} // namespace zq::masterdata
