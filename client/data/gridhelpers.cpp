/*
 * Stateless helpers for grid windows: a key filter for numeric entry, column lookup and
 * title-click sorting on a DataGrid, and cell-text painting that restores the painter's state
 * afterwards.
 */
#include "client/data/gridhelpers.h"

#include "platform/widgets/datagrid.h"

#include <QPainter>

namespace zq::session
{

bool NumericKeyFilter(int key, const QString &text)
{
    // The typed character decides when there is one: an input method in full-width mode sends
    // Qt::Key_1 with the text "１", which no number parser takes. ASCII digits only.
    if (text.size() == 1) {
        const QChar c = text[0];
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
               c == QLatin1Char('.') || c == QChar(0x08);
    }
    // With no single typed character (text empty or longer than one), the key code decides
    // instead. Key_Minus and Key_Period cover the same characters as the text check.
    return key == Qt::Key_Backspace || key == Qt::Key_Minus || key == Qt::Key_Period ||
           (key >= Qt::Key_0 && key <= Qt::Key_9);
}

int FindGridColumn(const zq::widgets::DataGrid *grid, const QString &fieldName)
{
    if (!grid || fieldName.trimmed().isEmpty())
        return -1;
    return grid->findColumn(fieldName.trimmed());
}

bool ToggleGridSort(zq::widgets::DataGrid *grid, int column)
{
    // A missing grid, a grid with no dataset or a column out of range returns false and leaves the
    // sort unchanged.
    if (!grid || !grid->dataSet() || column < 0 || column >= grid->columnCount())
        return false;
    return grid->dataSet()->toggleSort(grid->columnAt(column).fieldName);
}

int AddGridColumn(zq::widgets::DataGrid *grid, const QString &fieldName, const QString &caption, int width,
                  bool readOnly)
{
    return grid->addColumn(fieldName, caption, width, readOnly);
}

void DrawCellText(QPainter *painter, const QRect &rect, int alignment, const QString &text)
{
    painter->save();
    painter->setClipRect(rect);
    QRect r = rect;
    Qt::Alignment align = Qt::AlignVCenter;
    // Any value other than 1 or 2 falls back to left alignment with the 2 px inset.
    switch (alignment) {
    case 1:
        r.adjust(0, 0, -2, 0);
        align |= Qt::AlignRight;
        break;
    case 2:
        align |= Qt::AlignHCenter;
        break;
    default:
        r.adjust(2, 0, 0, 0);
        align |= Qt::AlignLeft;
        break;
    }
    painter->drawText(r, int(align) | Qt::TextSingleLine, text);
    painter->restore();
}

} // namespace zq::session
