#pragma once

#include "platform/office/sheetmodel.h"

#include <QString>

namespace zq::office
{

// The demo company's print template: the company's name over a rule in the head rows (as many
// as the demo settings name), a spare row, then the signature rows that documents push down;
// column widths for a document's lines, A4 page with a page footer.
SheetModel demoPrintTemplate();
// Writes it as a workbook; false with a reason.
bool writeDemoPrintTemplate(const QString &fileName, QString *error = nullptr);

} // namespace zq::office
