#pragma once

#include <QRect>
#include <QString>

class QPainter;
namespace zq::widgets
{
class DataGrid;
}

namespace zq::session
{

// Grid and key helpers shared by the windows.

// Whether a key typed into a numeric entry field is kept: backspace, "-", "." and digits.
// Other keys are dropped (the caller beeps, as QApplication::beep does).
bool NumericKeyFilter(int key, const QString &text = {});
// The first grid column bound to the field (case-insensitive); -1 when none or blank name.
int FindGridColumn(const zq::widgets::DataGrid *grid, const QString &fieldName);
// Title-click sort of a grid column: ascending first, then alternating. Returns true when the
// grid is now sorted descending.
bool ToggleGridSort(zq::widgets::DataGrid *grid, int column);
// Appends a column and returns its index.
int AddGridColumn(zq::widgets::DataGrid *grid, const QString &fieldName, const QString &caption, int width,
                  bool readOnly);
// Text in a cell: alignment 0 left (2 px in), 1 right (2 px from the edge), 2 centred;
// always centred vertically and clipped to the rectangle.
void DrawCellText(QPainter *painter, const QRect &rect, int alignment, const QString &text);

} // namespace zq::session
