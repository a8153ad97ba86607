#pragma once

#include "platform/office/sheetmodel.h"

#include <QString>

namespace zq::office
{

// Writes a sheet as an .xlsx workbook: values, fonts, fills, alignment, borders, number
// formats, merged ranges, column widths, row heights, page margins, orientation, paper, scale,
// page header and footer and the rows repeated on every page. An older file of the name stays
// as it was when writing fails (error tells why).
bool saveSheetXlsx(const SheetModel &sheet, const QString &fileName, QString *error = nullptr);

// Reads the first worksheet of an .xlsx workbook with what saveSheetXlsx writes: cell values
// (formulas as their last results), fonts, fills (solid colours given as RGB), alignment,
// borders, number formats, merged ranges, column widths, row heights, page margins and set-up,
// page header and footer. Pictures, charts, comments, conditional formats, theme colours and
// further sheets are not read.
bool loadSheetXlsx(const QString &fileName, SheetModel *sheet, QString *error = nullptr);

} // namespace zq::office
