#pragma once

#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>

// Reads back what a classic .xls workbook holds, the way a spreadsheet program finds it: the
// compound file's header and allocation table, the directory entry "Workbook", the chain of its
// sectors, and in the stream the BIFF8 records (BOF of version 8, the sheet's name and offset,
// text and number cells, EOF). Anything out of place is an error.
struct XlsContent {
    QString error;
    QString sheetName;
    QMap<QPair<int, int>, QVariant> cells;
    QVariant cell(int row, int column) const { return cells.value(qMakePair(row, column)); }
};

bool readXls(const QString &fileName, XlsContent *content);
