#pragma once

#include "platform/office/sheetmodel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace zq::office
{

// A cell of a document's header panel: its text, its position on the panel (-1: none) and
// whether it came from a label.
struct TCell {
    int Left = -1;
    int Top = -1;
    QString Text;
    bool IsLabel = false;
};
using TRow = QList<TCell>;
using THeadRowArray = QList<TRow>;

// One column of the document's line grid as it is shown: its caption ("|" separates the levels
// of a multi-level title) and the field it shows.
struct ReportColumn {
    QString caption;
    QString fieldName;
};

// The line grid handed to the writer: the shown columns in order, each line's values (texts,
// or numbers for numeric fields) and the footer row (empty: the grid has none).
struct ReportGrid {
    bool active = true; // false: the grid's dataset is not open (no titles, no lines)
    QList<ReportColumn> columns;
    QList<QVariantList> rows;
    QVariantList footer;
};

// The report writer: lays a document out on a sheet (its header cells, a title, the multi-level
// column titles, the lines, the totals row, borders, widths and number formats), optionally
// into a company template whose rows below the output move down as rows are written. The
// sheet is then saved as a workbook or printed (SheetPrinter), so both show the same layout.
// Rows are numbered from 1 here, as on a sheet.
class TContainerIterator
{
public:
    QString FTitle;
    QString FTemplateFile; // empty: a new workbook
    int FStartRow = 1;     // template rows above the output
    TExcelPageSetup FPageSetup;
    THeadRowArray FHeaderRows;
    ReportGrid FGrid;

    int FRow = 0;
    int FTitleRow = 0;
    int FTitleLevels = 1;

    // Header cells into rows: cells of one top position form a row, ordered by their left
    // position (cells without one at the end); rows ordered by top position.
    static THeadRowArray ArrangeHeader(const QList<TCell> &cells);
    // Fields written as numbers rounded to two decimals.
    static bool isMoneyField(const QString &fieldName);

    // Opens the template (false with a reason when it cannot be read) or starts a new sheet.
    bool OpenWorkbook(QString *error = nullptr);
    void WriteTitle();
    void WriteGrid();
    // The three steps in order.
    bool Build(QString *error = nullptr);
    // Saves the sheet as an .xlsx workbook (false with a reason).
    bool SaveAs(const QString &fileName, QString *error = nullptr) const;

    const SheetModel &sheet() const { return m_sheet; }
    bool usesTemplate() const { return m_template; }

private:
    // Moves to the next row, inserting a blank one there (template rows below move down).
    void newRow();
    // Widths fitted to the contents and the blank row above the title removed (new sheet only).
    void FinishSheet();
    int columns() const;
    void write(int row, int column, const QVariant &value, const CellFormat &format = {});

    SheetModel m_sheet;
    bool m_template = false;
};

} // namespace zq::office
