/*
 * Exports a DataGrid's visible columns and rows to an xlsx workbook or to a CSV, tab-separated,
 * HTML or RTF file. exportGrid checks the dataset, runs the save dialog or the test hook, derives
 * format and name from the chosen filter, and calls writeGrid, inside runWithProgress when the
 * data is large or not fully fetched. writeGrid builds an Export, whose constructor fetches all
 * records and records the columns; write dispatches to the workbook writer or to a QSaveFile text
 * writer that builds each row with line(). Both writers call step per row for progress and
 * cancellation.
 */
#include "platform/widgets/gridexport.h"

#include "platform/dataset/clientdataset.h"
#include "platform/office/xlsxwriter.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messageservice.h"

#include <QFile>
#include <QFileDialog>
#include <QSaveFile>
#include <algorithm>

namespace zq::widgets
{

namespace
{

// Function-local statics give the hook and the threshold one instance each, created on first use.
SaveDialogHook &dialogHook()
{
    static SaveDialogHook hook;
    return hook;
}

int &progressThreshold()
{
    static int rows = 2000;
    return rows;
}

// How often (in rows) a long export reports and looks for a cancel.
constexpr int kReportEvery = 500;

// One visible grid column: its grid index, its field (null exports empty cells), title lines,
// right alignment and width in pixels.
struct Column {
    int gridColumn = -1;
    const dataset::Field *field = nullptr;
    QStringList titleLines;
    bool right = false;
    int width = 0; // pixels
};

// The workbook number format of a field's display picture ("#,0.00" reads "#,##0.00" there).
QString sheetNumberFormat(const dataset::Field &field)
{
    QString f = field.displayFormat();
    if (f.isEmpty())
        return {};
    // Every occurrence is replaced, so "#,0.00" becomes "#,##0.00"; a format already holding
    // "#,##0" is left as it is.
    if (f.contains(QStringLiteral("#,0")) && !f.contains(QStringLiteral("#,##0")))
        f.replace(QStringLiteral("#,0"), QStringLiteral("#,##0"));
    return f;
}

// Whether the workbook gets the field's value rather than its shown text.
bool writesValue(const dataset::Field &field)
{
    if (field.onGetText)
        return false; // a coded value shown as a name: the name is what the user sees
    if (field.dataType() == FieldType::Boolean)
        return field.displayFormat().isEmpty(); // "是;否" and the like: the text shown
    // Strings and other types are written as their display text.
    return field.isNumeric() || field.isDateLike();
}

QString csvField(const QString &text)
{
    // Only text holding a comma, quote or line break is quoted, with inner quotes doubled: a"b,c
    // becomes "a""b,c".
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString t = text;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString textField(const QString &text)
{
    // A tab or line break would split the row, so each becomes one space; \r\n is replaced first
    // so it gives one space, not two.
    QString t = text;
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return t;
}

QString htmlField(const QString &text)
{
    // Escaping comes first so the inserted <br> tags are not escaped themselves.
    QString t = text.toHtmlEscaped();
    t.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return t;
}

// RTF text: control characters escaped, everything beyond ASCII as \uN? (N the signed UTF-16 unit).
QByteArray rtfText(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\r' || u == '\t') {
            out += ' ';
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

class Export
{
public:
    Export(DataGrid &grid, const QString &title, const ProgressReport &progress,
           const std::function<bool()> &cancelled)
        : m_grid(grid), m_title(title), m_progress(progress), m_cancelled(cancelled)
    {
        m_ds = grid.dataSet();
        // All records are fetched before counting, so m_rows covers every record, not only those
        // loaded so far.
        if (m_ds && m_ds->isActive() && !m_ds->allFetched())
            m_ds->fetchAll();
        m_rows = m_ds && m_ds->isActive() ? m_ds->recordCount() : 0;
        m_footer = grid.isFooterVisible();
        const DataGridModel *model = grid.gridModel();
        for (int c = 0; c < grid.columnCount(); ++c) {
            // Grid-hidden and model-invisible columns are left out, so the export position i can
            // differ from gridColumn, which the footer lookup still uses.
            if (grid.isColumnHidden(c) || !model->columns().at(c).visible)
                continue;
            Column col;
            col.gridColumn = c;
            col.field = model->fieldOf(c);
            col.titleLines = model->titleLines(c);
            Qt::Alignment a = model->columns().at(c).alignment;
            // A column without its own alignment takes its field's.
            if (!a && col.field)
                a = col.field->alignment();
            col.right = (a & Qt::AlignRight) != 0;
            col.width = grid.columnWidth(c);
            m_columns << col;
        }
    }

    // Message for the caller when write returns false: from the file or workbook writer, or the
    // cancel text set in step.
    QString error;

    bool write(ExportFormat format, const QString &fileName)
    {
        switch (format) {
        case ExportFormat::Excel:
            return writeWorkbook(fileName);
        case ExportFormat::Csv:
        case ExportFormat::Text:
        case ExportFormat::Html:
        case ExportFormat::Rtf:
            return writeTextFile(format, fileName);
        }
        return false;
    }

private:
    QString cellText(int row, const Column &c) const
    {
        // Reads the row by index from the dataset, without moving its current record.
        return c.field ? m_ds->displayTextAt(row, c.field->index()) : QString();
    }
    QString footerText(const Column &c) const { return m_grid.footerText(c.gridColumn); }
    QString titleText(const Column &c, const QString &joint) const { return c.titleLines.join(joint); }

    // Reports every few rows; false when the user cancelled.
    bool step(int row)
    {
        // With kReportEvery at 500, rows 0, 500, 1000 and so on report and check for cancel; row 0
        // reports before any data is written.
        if (row % kReportEvery != 0)
            return true;
        if (m_progress)
            m_progress(row, m_rows, QStringLiteral("正在导出第 %1 行，共 %2 行").arg(row).arg(m_rows));
        if (m_cancelled && m_cancelled()) {
            error = QStringLiteral("导出已取消");
            return false;
        }
        return true;
    }

    bool writeWorkbook(const QString &fileName)
    {
        QString sheet = m_title;
        // These characters become underscores in the sheet name; a title that is blank afterwards
        // gives the name "Sheet1".
        for (const QChar bad : QStringLiteral("[]:*?/\\"))
            sheet.replace(bad, QLatin1Char('_'));
        office::XlsxWriter xlsx(fileName, sheet.trimmed().isEmpty() ? QStringLiteral("Sheet1") : sheet);
        if (!xlsx.isValid()) {
            error = xlsx.error();
            return false;
        }
        QList<QString> formats;
        QList<bool> values;
        for (int i = 0; i < m_columns.size(); ++i) {
            const Column &c = m_columns.at(i);
            // Row 0 holds the titles, multi-line ones joined by a space, and stays frozen; data
            // starts at row 1.
            xlsx.writeText(0, i, titleText(c, QStringLiteral(" ")), true);
            // Example: a 140 px column gives 140/7+1 = 21; a 20 px column gives about 3.9, raised
            // to 6; from 413 px on it stays at 60.
            xlsx.setColumnWidth(i, std::clamp(c.width / 7.0 + 1, 6.0, 60.0));
            // Format and value choice are worked out once per column, not per cell.
            formats << (c.field ? sheetNumberFormat(*c.field) : QString());
            values << (c.field && writesValue(*c.field));
        }
        xlsx.freezeRows(1);
        for (int r = 0; r < m_rows; ++r) {
            if (!step(r))
                return false;
            for (int i = 0; i < m_columns.size(); ++i) {
                const Column &c = m_columns.at(i);
                if (!c.field)
                    continue;
                // Value cells get the raw value with the column's number format; the rest get the
                // same text the grid shows.
                if (values.at(i))
                    xlsx.writeValue(r + 1, i, m_ds->valueAt(r, c.field->index()), formats.at(i));
                else
                    xlsx.writeText(r + 1, i, cellText(r, c));
            }
        }
        if (m_footer) {
            const DataGridModel *model = m_grid.gridModel();
            for (int i = 0; i < m_columns.size(); ++i) {
                const Column &c = m_columns.at(i);
                const QString text = footerText(c);
                bool ok = false;
                // The footer goes to row m_rows + 1, right after the data. A Sum column whose text
                // parses once commas are removed, e.g. "1,234.50" to 1234.5, is written as a
                // number; any other footer stays text.
                const double sum = QString(text).remove(QLatin1Char(',')).toDouble(&ok);
                if (model->columns().at(c.gridColumn).footer == FooterKind::Sum && ok)
                    xlsx.writeNumber(m_rows + 1, i, sum, formats.at(i));
                else
                    xlsx.writeText(m_rows + 1, i, text, true);
            }
        }
        // Closing performs the final write, so success is decided only here.
        if (!xlsx.close()) {
            error = xlsx.error();
            return false;
        }
        return true;
    }

    bool writeTextFile(ExportFormat format, const QString &fileName)
    {
        // Written beside and renamed at the end, so a failure leaves an older file as it was.
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly)) {
            error = file.errorString();
            return false;
        }
        QByteArray head;
        switch (format) {
        case ExportFormat::Csv:
        case ExportFormat::Text:
            head = QByteArrayLiteral("\xEF\xBB\xBF"); // spreadsheet programs read UTF-8 by it
            // CSV and text files start with a title line built by the same row routine as the
            // data.
            head += line(format, [&](const Column &c) { return titleText(c, QStringLiteral(" ")); });
            break;
        case ExportFormat::Html:
            head = htmlHead();
            break;
        case ExportFormat::Rtf:
            head = rtfHead();
            break;
        case ExportFormat::Excel:
            break;
        }
        file.write(head);
        for (int r = 0; r < m_rows; ++r) {
            if (!step(r)) {
                // Dropping the output keeps a cancelled export from replacing the target file.
                file.cancelWriting();
                return false;
            }
            file.write(line(format, [&](const Column &c) { return cellText(r, c); }));
        }
        // The footer is one extra row, bold in HTML and RTF through the footer flag.
        if (m_footer)
            file.write(line(
                format, [&](const Column &c) { return footerText(c); }, true));
        // Closes what htmlHead and rtfHead opened.
        if (format == ExportFormat::Html)
            file.write("</tbody>\n</table>\n</body>\n</html>\n");
        else if (format == ExportFormat::Rtf)
            file.write("}\n");
        // commit performs the rename; on failure the target stays untouched and the reason goes to
        // error.
        if (!file.commit()) {
            error = file.errorString();
            return false;
        }
        return true;
    }

    QByteArray line(ExportFormat format, const std::function<QString(const Column &)> &text,
                    bool footer = false) const
    {
        switch (format) {
        case ExportFormat::Csv: {
            QStringList cells;
            for (const Column &c : m_columns)
                cells << csvField(text(c));
            // CSV and text rows end with \r\n.
            return (cells.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8();
        }
        case ExportFormat::Text: {
            QStringList cells;
            for (const Column &c : m_columns)
                cells << textField(text(c));
            return (cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n")).toUtf8();
        }
        case ExportFormat::Html: {
            QString row = QStringLiteral("<tr>");
            for (const Column &c : m_columns)
                row += (c.right ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) +
                       (footer ? QStringLiteral("<b>") + htmlField(text(c)) + QStringLiteral("</b>")
                               : htmlField(text(c))) +
                       QStringLiteral("</td>");
            return (row + QStringLiteral("</tr>\n")).toUtf8();
        }
        case ExportFormat::Rtf: {
            // Each RTF row repeats the cell layout from rtfRowStart before its cells.
            QByteArray row = rtfRowStart();
            for (const Column &c : m_columns) {
                row += c.right ? "\\pard\\intbl\\qr " : "\\pard\\intbl ";
                if (footer)
                    row += "{\\b " + rtfText(text(c)) + "}";
                else
                    row += rtfText(text(c));
                row += "\\cell\n";
            }
            return row + "\\row\n";
        }
        case ExportFormat::Excel:
            break;
        }
        return {};
    }

    QByteArray htmlHead() const
    {
        QString h = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") +
                    m_title.toHtmlEscaped() +
                    QStringLiteral("</title>\n<style>table{border-collapse:collapse}th,td{border:1px solid "
                                   "#999;padding:2px 6px}th{background:#ddd}</style>\n</head>\n<body>\n");
        // The title becomes a heading only when given; the <title> element is written either way.
        if (!m_title.isEmpty())
            h += QStringLiteral("<h3>") + m_title.toHtmlEscaped() + QStringLiteral("</h3>\n");
        h += QStringLiteral("<table>\n<thead>\n<tr>");
        for (const Column &c : m_columns) {
            QStringList lines;
            for (const QString &l : c.titleLines)
                lines << l.toHtmlEscaped();
            // Multi-line titles become <br>-separated lines in one header cell.
            h += QStringLiteral("<th>") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</th>");
        }
        h += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
        return h.toUtf8();
    }

    // One table row's cell layout: borders and right edges in twips (screen pixel = 15 twips).
    QByteArray rtfRowStart() const
    {
        QByteArray row = "\\trowd\\trgaph60\\trleft0";
        int right = 0;
        for (const Column &c : m_columns) {
            // \cellx gives each cell's right edge from the row start, so widths add up: columns of
            // 100 and 20 px give 1500, then 1500 + 30*15 = 1950, since a column narrower than 30
            // px counts as 30.
            right += std::max(c.width, 30) * 15;
            row += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brd"
                   "rs\\brdrw10"
                   "\\cellx" +
                   QByteArray::number(right);
        }
        return row + '\n';
    }

    QByteArray rtfHead() const
    {
        // Opens the document group that the closing brace after the last row ends.
        QByteArray h = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\n"
                       "\\f0\\fs20\n";
        if (!m_title.isEmpty())
            h += "{\\pard\\qc\\b\\fs28 " + rtfText(m_title) + "\\par}\n";
        h += rtfRowStart();
        for (const Column &c : m_columns)
            h += "\\pard\\intbl\\qc{\\b " + rtfText(titleText(c, QStringLiteral("\n"))) + "}\\cell\n";
        h += "\\row\n";
        return h;
    }

    DataGrid &m_grid;
    dataset::ClientDataSet *m_ds = nullptr;
    QString m_title;
    ProgressReport m_progress;
    std::function<bool()> m_cancelled;
    QList<Column> m_columns;
    int m_rows = 0;
    bool m_footer = false;
};

} // namespace

QStringList exportFilters()
{
    // The order must match ExportFormat, because exportFormatOfFilter turns a list position into
    // the enum value.
    return {QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("Comma separated values (*.csv)"),
            QStringLiteral("HTML file (*.htm)"), QStringLiteral("Rich Text Format (*.rtf)"),
            QStringLiteral("Text files (*.txt)")};
}

QString exportExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Excel:
        return QStringLiteral("xlsx");
    case ExportFormat::Csv:
        return QStringLiteral("csv");
    case ExportFormat::Html:
        return QStringLiteral("htm");
    case ExportFormat::Rtf:
        return QStringLiteral("rtf");
    case ExportFormat::Text:
        return QStringLiteral("txt");
    }
    return {};
}

ExportFormat exportFormatOfFilter(const QString &filter)
{
    const QStringList filters = exportFilters();
    const int i = int(filters.indexOf(filter));
    // Example: the third filter, position 2, gives Html; an unknown text gives -1 and falls back
    // to Excel.
    return i < 0 ? ExportFormat::Excel : ExportFormat(i);
}

QString exportFileName(const QString &chosen, ExportFormat format)
{
    const QString ext = exportExtension(format);
    // Only the trailing characters are compared, without the dot: "report.CSV" and even
    // "reportcsv" stay as they are for Csv, while "report.xls" becomes "report.xls.xlsx" for
    // Excel.
    if (chosen.right(ext.size()).compare(ext, Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen + QLatin1Char('.') + ext;
}

bool writeGrid(DataGrid &grid, ExportFormat format, const QString &fileName, const QString &title,
               QString *error, const ProgressReport &progress, const std::function<bool()> &cancelled)
{
    Export e(grid, title, progress, cancelled);
    const bool ok = e.write(format, fileName);
    // error is written only on failure and only when a target is passed.
    if (!ok && error)
        *error = e.error;
    return ok;
}

void setSaveDialogHook(SaveDialogHook hook)
{
    dialogHook() = std::move(hook);
}

bool execSaveDialog(QFileDialog &dialog)
{
    // With a hook installed the dialog is never shown; the hook's answer stands for Accepted.
    return dialogHook() ? dialogHook()(dialog) : dialog.exec() == QDialog::Accepted;
}

void setExportProgressThreshold(int rows)
{
    // Negative values clamp to 0, which sends every export through the progress dialog.
    progressThreshold() = std::max(0, rows);
}

QString exportGrid(DataGrid &grid, QWidget *parent, const QString &title)
{
    dataset::ClientDataSet *ds = grid.dataSet();
    // An inactive or empty dataset gets an information message and no dialog.
    if (!ds || !ds->isActive() || ds->isEmpty()) {
        messages().information(QStringLiteral("没有数据,不能导出！"), QStringLiteral("提示"), parent);
        return {};
    }
    QFileDialog dialog(parent, QStringLiteral("导出为"));
    dialog.setObjectName(QStringLiteral("exportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(exportFilters());
    dialog.selectNameFilter(exportFilters().first());
    // While the dialog is open a name typed without extension gets the chosen type's, so the
    // dialog's question before replacing a file names the file that will be written.
    dialog.setDefaultSuffix(exportExtension(ExportFormat::Excel));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
        dialog.setDefaultSuffix(exportExtension(exportFormatOfFilter(filter)));
    });
    QString start = title;
    // These characters in the title become underscores in the suggested file name.
    for (const QChar bad : QStringLiteral("\\/:*?\"<>|"))
        start.replace(bad, QLatin1Char('_'));
    dialog.selectFile(start);
    const bool accepted = execSaveDialog(dialog);
    // The name as chosen; the extension rule below decides what is appended.
    dialog.setDefaultSuffix(QString());
    // Cancel, no selection or an empty name all return empty without a message.
    if (!accepted || dialog.selectedFiles().isEmpty() || dialog.selectedFiles().first().isEmpty())
        return {};
    const ExportFormat format = exportFormatOfFilter(dialog.selectedNameFilter());
    const QString fileName = exportFileName(dialog.selectedFiles().first(), format);

    bool ok = false;
    bool cancelled = false;
    QString error;
    // The progress dialog is also used when not all records are fetched, since recordCount then
    // leaves out what fetchAll will still bring.
    if (ds->recordCount() >= progressThreshold() || !ds->allFetched()) {
        runWithProgress(
            parent, QStringLiteral("正在导出数据"),
            [&](const ProgressReport &report) {
                // cancelled is captured by reference: the cancel callback sets it, and step reads
                // it through this lambda at its next reporting row.
                ok = writeGrid(grid, format, fileName, title, &error, report, [&] { return cancelled; });
            },
            [&] { cancelled = true; });
    } else {
        ok = writeGrid(grid, format, fileName, title, &error);
    }
    if (ok)
        return fileName;
    // A user cancel ends silently; only a failed write shows the message.
    if (!cancelled)
        messages().information(QStringLiteral("生成文件时发生错误，请确保文件路径正确且没被锁定!"),
                               QStringLiteral("提示"), parent);
    return {};
}

} // namespace zq::widgets
