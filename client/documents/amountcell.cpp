/*
 * Paints a money value as a ledger cell: fixed-width digit boxes counted from the right, colored
 * dividers, and the value in cents right-aligned.
 */
#include "client/documents/amountcell.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <cmath>

namespace zq::documents
{

bool isAmountField(const QString &fieldName)
{
    return fieldName.contains(QLatin1String("je"), Qt::CaseInsensitive);
}

// 12.34 gives "1234"; under half a cent gives empty text, so zero paints no digits.
QString amountDigits(double value)
{
    const qint64 cents = std::llround(std::fabs(value) * 100.0);
    return cents == 0 ? QString() : QString::number(cents);
}

int amountCellWidth(const QFontMetrics &metrics)
{
    return metrics.horizontalAdvance(QLatin1Char('8')) + 4;
}

QColor amountLineColor(int fromRight)
{
    if (fromRight == 2)
        return QColor(Qt::red);
    if (fromRight > 2 && (fromRight - 2) % 3 == 0)
        return QColor(0, 128, 0);
    return QColor(192, 192, 192);
}

void paintAmountCell(QPainter *painter, const QRect &rect, double value, const QColor &textColor)
{
    painter->save();
    const QFontMetrics metrics(painter->font());
    const int cell = amountCellWidth(metrics);
    const int cells = std::max(1, rect.width() / cell);
    const QString digits = amountDigits(value);
    const int right = rect.right() + 1;
    for (int i = 1; i < cells; ++i) {
        const int x = right - i * cell;
        painter->setPen(amountLineColor(i));
        painter->drawLine(x, rect.top(), x, rect.bottom());
    }
    painter->setPen(value < 0 ? QColor(Qt::red) : textColor);
    // Digits beyond the available boxes are dropped from the high end.
    for (int i = 0; i < digits.size() && i < cells; ++i) {
        const QChar digit = digits.at(digits.size() - 1 - i);
        const QRect box(right - (i + 1) * cell, rect.top(), cell, rect.height());
        painter->drawText(box, Qt::AlignCenter, QString(digit));
    }
    painter->restore();
}

} // namespace zq::documents
