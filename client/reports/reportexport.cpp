/*
 * Turns a report grid into a file. The save dialog picks a name and a type, and the filter's
 * position in the list picks the ReportFileFormat. writeReportFile sends both .xls types to the
 * sheet writer here and every other type to the grid's own exporter. exportReport chains these
 * steps and, by row count, decides whether to write behind a cancellable progress dialog. The
 * dialog is answered through reportSaveDialogAnswer, which a test can take over with a hook held
 * in one function-local static.
 */
#include "client/reports/reportexport.h"

#include "client/reports/xlswriter.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridexport.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/progressrunner.h"

#include <algorithm>

namespace zq::reports
{

using zq::widgets::DataGrid;
using zq::widgets::ExportFormat;

namespace
{

ReportSaveDialogHook &dialogHook()
{
    // Function-local static, so the hook exists before first use and starts empty; the real dialog
    // runs until a test sets one.
    static ReportSaveDialogHook hook;
    return hook;
}

// Shown by exportReport for any failed write that the user did not cancel.
const QString kWriteError = QStringLiteral("生成文件时发生错误，请确保文件路径正确且没被锁定!");

// The sheet's number picture of a field's display format ("#,0.00" reads "#,##0.00" there).
QString sheetFormat(const zq::dataset::Field &field)
{
    QString f = field.displayFormat();
    // Only the short grouping picture is widened, so "#,0.00" becomes "#,##0.00". A format that
    // already has "#,##0", or has no "#,0", passes through as is.
    if (f.contains(QLatin1String("#,0")) && !f.contains(QLatin1String("#,##0")))
        f.replace(QLatin1String("#,0"), QLatin1String("#,##0"));
    return f;
}

// Rows from which an export shows its progress dialog.
constexpr int kProgressRows = 2000;
// Progress is reported and cancellation checked once every this many rows, at rows 0, 500, 1000
// and so on; 1200 rows give three checks.
constexpr int kReportEvery = 500;

// Row 0 of the sheet holds the titles, data row r goes to sheet row r + 1, and the footer follows
// the last data row. Returns false with *error set when cancelled or when saving fails.
bool writeXls(DataGrid &grid, const QString &fileName, const QString &title, QString *error,
              const zq::widgets::ProgressReport &progress, const std::function<bool()> &cancelled)
{
    zq::dataset::ClientDataSet *ds = grid.dataSet();
    // Every record has to be in memory before recordCount is taken, or a partly fetched set would
    // export only its first rows.
    if (ds && ds->isActive() && !ds->allFetched())
        ds->fetchAll();
    const int rows = ds && ds->isActive() ? ds->recordCount() : 0;
    XlsWriter xls(title);
    QList<int> shown;
    for (int c = 0; c < grid.columnCount(); ++c) {
        // A column is exported only when it is neither hidden in the view nor marked invisible in
        // its definition; shown maps each sheet column to its grid column.
        if (!grid.isColumnHidden(c) && grid.columnAt(c).visible)
            shown << c;
    }
    for (int i = 0; i < shown.size(); ++i) {
        xls.writeText(0, i, grid.gridModel()->titleLines(shown.at(i)).join(QLatin1Char(' ')), true);
        // Pixels become sheet width units at seven per unit plus one, kept between 6 and 60: a
        // 140-pixel column gives 21, a 20-pixel one gives 6.
        xls.setColumnWidth(i, std::clamp(grid.columnWidth(shown.at(i)) / 7.0 + 1, 6.0, 60.0));
    }
    for (int r = 0; r < rows; ++r) {
        if (r % kReportEvery == 0) {
            if (progress)
                progress(r, rows, QStringLiteral("正在导出第 %1 行，共 %2 行").arg(r).arg(rows));
            // Cancelling returns before save, so no file is written and the error says the export
            // was cancelled.
            if (cancelled && cancelled()) {
                if (error)
                    *error = QStringLiteral("导出已取消");
                return false;
            }
        }
        for (int i = 0; i < shown.size(); ++i) {
            const zq::dataset::Field *f = grid.gridModel()->fieldOf(shown.at(i));
            // A grid column without a field leaves its cell empty, as does a null value below.
            if (!f)
                continue;
            const QVariant v = ds->valueAt(r, f->index());
            if (!v.isValid() || v.isNull())
                continue;
            // Numbers and dates keep their type only when the field has no text handler. With a
            // handler, the cell takes the display text so the sheet reads as the grid does.
            if (f->isNumeric() && !f->onGetText)
                xls.writeNumber(r + 1, i, v.toDouble(), sheetFormat(*f));
            else if (f->isDateLike() && !f->onGetText)
                xls.writeDate(r + 1, i, v.toDate());
            else
                xls.writeText(r + 1, i, ds->displayTextAt(r, f->index()));
        }
    }
    if (grid.isFooterVisible()) {
        for (int i = 0; i < shown.size(); ++i) {
            const QString text = grid.footerText(shown.at(i));
            bool number = false;
            // The footer text is tested as a number with its thousands separators removed.
            // "1,234.50" is written as 1234.5 with the money picture; anything else is written as
            // text with the same flag the titles use.
            const double value = QString(text).remove(QLatin1Char(',')).toDouble(&number);
            if (number)
                xls.writeNumber(rows + 1, i, value, QStringLiteral("#,##0.00"));
            else
                xls.writeText(rows + 1, i, text, true);
        }
    }
    // On a failed save the writer's own error text is handed back.
    if (xls.save(fileName))
        return true;
    if (error)
        *error = xls.error();
    return false;
}

} // namespace

QStringList reportExportFilters()
{
    // Order matters: reportFormatOfFilter turns a filter's position into the enum value at the
    // same position, so these six entries must stay aligned with the first six ReportFileFormat
    // values.
    return {QStringLiteral("Microsoft Excel (*.xls)"),
            QStringLiteral("Comma separated values (*.csv)"),
            QStringLiteral("HTML file (*.htm)"),
            QStringLiteral("Rich Text Format (*.rtf)"),
            QStringLiteral("Microsoft Excel Workbook (*.xls)"),
            QStringLiteral("Text files (*.txt)")};
}

ReportFileFormat reportFormatOfFilter(const QString &filter)
{
    const int index = int(reportExportFilters().indexOf(filter));
    // A filter not in the list, an empty one included, falls back to Xls. The two .xls entries
    // differ in their text, so indexOf tells them apart.
    return index < 0 ? ReportFileFormat::Xls : ReportFileFormat(index);
}

QString reportExtension(ReportFileFormat format)
{
    switch (format) {
    case ReportFileFormat::Xls:
    case ReportFileFormat::XlsWorkbook:
        return QStringLiteral("xls");
    case ReportFileFormat::Csv:
        return QStringLiteral("csv");
    case ReportFileFormat::Html:
        return QStringLiteral("htm");
    case ReportFileFormat::Rtf:
        return QStringLiteral("rtf");
    case ReportFileFormat::Text:
        return QStringLiteral("txt");
    case ReportFileFormat::Xlsx:
        return QStringLiteral("xlsx");
    }
    // Reached only for a value outside the enum's named ones.
    return QStringLiteral("xls");
}

bool reportFormatOfFileName(const QString &fileName, ReportFileFormat *format)
{
    const QString ext = fileName.section(QLatin1Char('.'), -1).toLower();
    // ext is the text after the last dot, lowercased, so "Sales.HTML" gives Html. A name without
    // any dot is refused, since section would return the whole name. On false, *format is left
    // unchanged.
    if (!fileName.contains(QLatin1Char('.')))
        return false;
    static const QList<QPair<QString, ReportFileFormat>> known = {
        {QStringLiteral("xls"), ReportFileFormat::Xls},   {QStringLiteral("csv"), ReportFileFormat::Csv},
        {QStringLiteral("htm"), ReportFileFormat::Html},  {QStringLiteral("html"), ReportFileFormat::Html},
        {QStringLiteral("rtf"), ReportFileFormat::Rtf},   {QStringLiteral("txt"), ReportFileFormat::Text},
        {QStringLiteral("xlsx"), ReportFileFormat::Xlsx},
    };
    for (const auto &k : known) {
        if (k.first == ext) {
            *format = k.second;
            return true;
        }
    }
    return false;
}

QString reportExportFileName(const QString &chosen, ReportFileFormat format)
{
    const QString ext = reportExtension(format);
    // The check ignores case. With Xls, "Sales.XLS" is kept, "Sales" becomes "Sales.xls" and
    // "Sales.csv" becomes "Sales.csv.xls".
    if (chosen.endsWith(QLatin1Char('.') + ext, Qt::CaseInsensitive))
        return chosen;
    return chosen + QLatin1Char('.') + ext;
}

bool writeReportFile(DataGrid &grid, ReportFileFormat format, const QString &fileName, const QString &title,
                     QString *error, const zq::widgets::ProgressReport &progress,
                     const std::function<bool()> &cancelled)
{
    // Non-.xls formats go to the shared grid exporter with the same file, title, error, progress
    // and cancel callbacks.
    auto viaGrid = [&](ExportFormat f) {
        return zq::widgets::writeGrid(grid, f, fileName, title, error, progress, cancelled);
    };
    switch (format) {
    // Both .xls choices produce the same sheet; only Xlsx uses the grid exporter's Excel format.
    case ReportFileFormat::Xls:
    case ReportFileFormat::XlsWorkbook:
        return writeXls(grid, fileName, title, error, progress, cancelled);
    case ReportFileFormat::Csv:
        return viaGrid(ExportFormat::Csv);
    case ReportFileFormat::Html:
        return viaGrid(ExportFormat::Html);
    case ReportFileFormat::Rtf:
        return viaGrid(ExportFormat::Rtf);
    case ReportFileFormat::Text:
        return viaGrid(ExportFormat::Text);
    case ReportFileFormat::Xlsx:
        return viaGrid(ExportFormat::Excel);
    }
    return false;
}

QString exportReport(DataGrid &grid, QWidget *parent, const QString &title)
{
    zq::dataset::ClientDataSet *ds = grid.dataSet();
    // Nothing is asked when there is no open data set or it has no rows.
    if (!ds || !ds->isActive() || ds->isEmpty()) {
        zq::widgets::messages().information(QStringLiteral("没有数据,不能导出！"), QStringLiteral("提示"),
                                            parent);
        return {};
    }
    QFileDialog dialog(parent, QStringLiteral("导出Excel"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(reportExportFilters());
    dialog.selectNameFilter(reportExportFilters().first());
    QString start = title;
    // Characters Windows forbids in file names become underscores in the proposed name, so
    // "Sales/Cost" gives "Sales_Cost".
    for (const QChar bad : QStringLiteral("\\/:*?\"<>|"))
        start.replace(bad, QLatin1Char('_'));
    dialog.selectFile(start);
    const bool accepted = reportSaveDialogAnswer(dialog);
    // Cancelling the dialog or choosing no name returns empty, with no message.
    if (!accepted || dialog.selectedFiles().isEmpty() || dialog.selectedFiles().first().isEmpty())
        return {};
    const ReportFileFormat format = reportFormatOfFilter(dialog.selectedNameFilter());
    const QString fileName = reportExportFileName(dialog.selectedFiles().first(), format);
    QString error;
    bool ok = false;
    bool cancelled = false;
    // The progress dialog is used when records remain to be fetched or there are at least 2000 of
    // them. Smaller, fully fetched sets are written directly.
    if (!ds->allFetched() || ds->recordCount() >= kProgressRows) {
        zq::widgets::runWithProgress(
            parent, QStringLiteral("正在导出数据"),
            [&](const zq::widgets::ProgressReport &report) {
                ok =
                    writeReportFile(grid, format, fileName, title, &error, report, [&] { return cancelled; });
            },
            [&] { cancelled = true; });
    } else {
        ok = writeReportFile(grid, format, fileName, title, &error);
    }
    if (ok)
        return fileName;
    // A cancelled export is not reported as an error.
    if (!cancelled)
        zq::widgets::messages().information(kWriteError, QStringLiteral("提示"), parent);
    return {};
}

bool reportSaveDialogAnswer(QFileDialog &dialog)
{
    // With a hook set, the dialog is not executed and the hook's answer stands.
    return dialogHook() ? dialogHook()(dialog) : dialog.exec() == QDialog::Accepted;
}

void setReportSaveDialogHook(ReportSaveDialogHook hook)
{
    // Passing an empty function restores the real dialog.
    dialogHook() = std::move(hook);
}

} // namespace zq::reports
