#pragma once

#include "platform/widgets/progressrunner.h"

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace zq::widgets
{
class DataGrid;
}

namespace zq::reports
{

// The file types a report writes. The save dialog offers the first six, in this order, as
// the report windows always have; Xlsx is the workbook format of the command-line program.
enum class ReportFileFormat { Xls, Csv, Html, Rtf, XlsWorkbook, Text, Xlsx };

// The save dialog's type list: "Microsoft Excel (*.xls)", "Comma separated values (*.csv)",
// "HTML file (*.htm)", "Rich Text Format (*.rtf)", "Microsoft Excel Workbook (*.xls)",
// "Text files (*.txt)".
QStringList reportExportFilters();
ReportFileFormat reportFormatOfFilter(const QString &filter);
QString reportExtension(ReportFileFormat format);
// The format a file name's extension asks for (xls, csv, htm/html, rtf, txt, xlsx); false
// when it names none of them.
bool reportFormatOfFileName(const QString &fileName, ReportFileFormat *format);
// The chosen name with "." + the extension appended unless it already ends in it.
QString reportExportFileName(const QString &chosen, ReportFileFormat format);

// Writes the grid's rows as shown (visible columns, titles, the footer row) in the format.
// progress (may be empty) is told how far it is; cancelled, when it says so, stops the writing
// (false, no file).
bool writeReportFile(zq::widgets::DataGrid &grid, ReportFileFormat format, const QString &fileName,
                     const QString &title, QString *error = nullptr,
                     const zq::widgets::ProgressReport &progress = {},
                     const std::function<bool()> &cancelled = {});

// "导出Excel": "没有数据,不能导出！" without rows; else the save dialog (default name: the
// title), the extension rule and the file; a failure shows
// "生成文件时发生错误，请确保文件路径正确且没被锁定!". A long result is written behind a progress
// dialog that can cancel it. Returns the file written, empty when none.
QString exportReport(zq::widgets::DataGrid &grid, QWidget *parent, const QString &title);

// Tests answer the save dialog: the hook gets the prepared dialog and returns true for "save".
using ReportSaveDialogHook = std::function<bool(QFileDialog &dialog)>;
void setReportSaveDialogHook(ReportSaveDialogHook hook);
// Shows a prepared save dialog (or hands it to the tests' hook); true for "save".
bool reportSaveDialogAnswer(QFileDialog &dialog);

} // namespace zq::reports
