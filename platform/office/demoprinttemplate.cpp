/*
 * Builds a ten-column print template as a SheetModel: the demo company's name and a motto each
 * merged across all columns, a bottom rule under them, signature and note rows below the head,
 * fixed column widths and a page footer. writeDemoPrintTemplate() saves that same model through
 * saveSheetXlsx().
 */
#include "platform/office/demoprinttemplate.h"

#include "platform/office/sheetxlsx.h"
#include "schema/seeds.h"

namespace zq::office
{

SheetModel demoPrintTemplate()
{
    SheetModel t;
    t.sheetName = QStringLiteral("单据");
    constexpr int kColumns = 10;
    CellFormat company;
    company.fontName = QStringLiteral("宋体");
    company.fontSize = 18;
    company.bold = true;
    company.hAlign = HAlign::Center;
    company.vAlign = VAlign::Center;
    t.at(0, 0) = SheetCell{zq::schema::demoCompanyName(), company};
    t.merge(CellRange{0, 0, 0, kColumns - 1});
    t.setRowHeight(0, 30);
    CellFormat motto;
    motto.fontSize = 10;
    motto.hAlign = HAlign::Center;
    motto.color = QColor(0x40, 0x40, 0x40);
    t.at(1, 0) = SheetCell{QStringLiteral("诚信经营 · 品质为本"), motto};
    t.merge(CellRange{1, 0, 1, kColumns - 1});
    // A double rule under the head.
    for (int c = 0; c < kColumns; ++c)
        t.at(2, c).format.border[BorderBottom] = 6;
    t.setRowHeight(2, 6);
    // The signature rows are placed relative to kDemoPrintTemplateRows, so this check stops the
    // build if that count ever differs from five.
    static_assert(zq::schema::kDemoPrintTemplateRows == 5, "the head is five rows");
    // Row 6 stays between the head and the document; rows 7 and 8 follow the document.
    CellFormat sign;
    sign.fontSize = 11;
    // With five head rows, below is 6, so the signatures land in 0-based row 6 and the note in row
    // 7.
    const int below = zq::schema::kDemoPrintTemplateRows + 1;
    t.at(below, 0) = SheetCell{QStringLiteral("制单人："), sign};
    t.at(below, 3) = SheetCell{QStringLiteral("审核人："), sign};
    t.at(below, 6) = SheetCell{QStringLiteral("仓库签收："), sign};
    CellFormat note;
    note.fontSize = 9;
    note.italic = true;
    note.color = QColor(0x60, 0x60, 0x60);
    t.at(below + 1, 0) = SheetCell{QStringLiteral("本单一式三联：存根、财务、仓库"), note};
    const double widths[kColumns] = {6, 10, 16, 16, 14, 9.5, 10, 8, 12, 12};
    for (int c = 0; c < kColumns; ++c)
        t.setColumnWidth(c, widths[c]);
    // &L puts the company name in the footer's left section. &C starts the centre section, which
    // holds the page number (&P) and page count (&N).
    t.page.footer = QStringLiteral("&L%1&C第 &P 页，共 &N 页").arg(zq::schema::demoCompanyName());
    return t;
}

bool writeDemoPrintTemplate(const QString &fileName, QString *error)
{
    return saveSheetXlsx(demoPrintTemplate(), fileName, error);
}

} // namespace zq::office
