#pragma once

#include <QColor>
#include <QString>

class QPainter;
class QRect;
class QFontMetrics;

namespace zq::documents
{

// Amount cells drawn like the columns of a paper account book: one digit per narrow cell,
// right-aligned, the cents after a red line, a green line every three digits further left,
// the other lines silver, negative amounts in red.

// Whether a grid column shows an amount that way (its field name holds "je", any case).
bool isAmountField(const QString &fieldName);
// The digits shown for an amount: two decimals without the point and without a sign
// (12.5 -> "1250", -0.07 -> "7"; 0 -> "").
QString amountDigits(double value);
// Width of one digit cell: the width of "8" plus 4 pixels.
int amountCellWidth(const QFontMetrics &metrics);
// Colour of the separating line on the left of the digit cell `fromRight` (0 = last cell):
// red before the cents (fromRight 2), green every third further left, silver otherwise.
QColor amountLineColor(int fromRight);
// Paints the amount into rect (the cell's background is already drawn).
void paintAmountCell(QPainter *painter, const QRect &rect, double value, const QColor &textColor);

} // namespace zq::documents
