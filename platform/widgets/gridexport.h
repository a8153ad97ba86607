#pragma once

#include "platform/widgets/progressrunner.h"

#include <QString>
#include <QStringList>
#include <functional>

class QFileDialog;
class QWidget;

namespace zq::widgets
{

class DataGrid;

// The file types the grid export writes, in the order of the save dialog's type list.
enum class ExportFormat { Excel, Csv, Html, Rtf, Text };

// The save dialog's type list ("Excel 工作簿 (*.xlsx)", "Comma separated values (*.csv)", …)
// and the extension each type gives the file.
QStringList exportFilters();
QString exportExtension(ExportFormat format);
// The type of a filter text of exportFilters(); Excel for an unknown text.
ExportFormat exportFormatOfFilter(const QString &filter);
// The chosen name with "." and the type's extension appended when its end (as many characters
// as the extension has, compared without case) is not already the extension.
QString exportFileName(const QString &chosen, ExportFormat format);

// Writes every row of the grid's dataset (all packets fetched first) with the grid's visible
// columns and their titles, and the footer row when the grid shows one, as format into
// fileName, under title (the sheet name of the workbook, a heading in HTML and RTF). In the
// workbook numbers are numbers (with the field's display format), dates dates and truth values
// truth values, while coded values keep the text the grid shows; the other formats hold the
// texts the grid shows.
// progress (may be empty) is told how far it is; returns false with *error set when the file
// could not be written, and also when cancelled says so (the partial file is removed then).
bool writeGrid(DataGrid &grid, ExportFormat format, const QString &fileName, const QString &title,
               QString *error = nullptr, const ProgressReport &progress = {},
               const std::function<bool()> &cancelled = {});

// "导出为Excel" of the list, tree and single-table windows: refuses an empty grid
// ("没有数据,不能导出！"), asks for the file in the save dialog (name starting as title, the five
// types), applies the extension rule and writes the file (behind a progress dialog when it is
// long). A file that cannot be written gives "生成文件时发生错误，请确保文件路径正确且没被锁定!".
// Returns the file written, empty when nothing was (empty grid, cancelled, failed).
QString exportGrid(DataGrid &grid, QWidget *parent, const QString &title);

// Tests answer the save dialog: the hook gets the prepared dialog instead of it being shown and
// returns true for "save" (after choosing a file and type on it) or false for cancel.
using SaveDialogHook = std::function<bool(QFileDialog &dialog)>;
void setSaveDialogHook(SaveDialogHook hook);
// Shows a prepared save dialog (or hands it to the tests' hook); true for "save".
bool execSaveDialog(QFileDialog &dialog);
// Rows from which an export shows its progress dialog (tests lower it).
void setExportProgressThreshold(int rows);

} // namespace zq::widgets
