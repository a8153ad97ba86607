#pragma once

#include <QColor>
#include <QPalette>

class QApplication;
class QBoxLayout;
class QLayout;

namespace zq::widgets
{

// The one look of the client. Windows use these measures and colours through the layout
// helpers, the dialog button row, the grid and the style; none sets its own.
namespace look
{

constexpr int kWindowMargin = 12;   // around a dialog's or window's contents
constexpr int kGroupMargin = 8;     // inside a group box or panel
constexpr int kSpacing = 8;         // between controls in a row or column
constexpr int kFormRowSpacing = 6;  // between the rows of a form
constexpr int kButtonGap = 8;       // between the buttons of a dialog's button row
constexpr int kButtonMinWidth = 80; // a dialog button is never narrower
constexpr int kButtonHeight = 28;
constexpr int kToolbarIconSize = 22; // toolbar pictures, with the caption under them
constexpr int kSmallIconSize = 16;   // menus, buttons, tree items
constexpr int kMessageIconSize = 48; // message box pictures
constexpr int kGridRowPadding = 8;   // grid row height = text height + this

// Colours (the palette carries them to the widgets).
inline QColor windowColor()
{
    return QColor(0xf4, 0xf6, 0xf9);
}
inline QColor baseColor()
{
    return QColor(Qt::white);
}
inline QColor alternateRowColor()
{
    return QColor(0xf2, 0xf6, 0xfc);
}
inline QColor textColor()
{
    return QColor(0x1f, 0x29, 0x33);
}
inline QColor disabledTextColor()
{
    return QColor(0x9a, 0xa3, 0xae);
}
inline QColor highlightColor()
{
    return QColor(0x2f, 0x6f, 0xca);
}
inline QColor accentLightColor()
{
    return QColor(0xdb, 0xe7, 0xfb);
}
inline QColor lineColor()
{
    return QColor(0xd5, 0xdd, 0xe9);
}
inline QColor headingColor()
{
    return QColor(0x1d, 0x35, 0x57);
}

} // namespace look

// The palette of the look.
QPalette visualPalette();

// Applies the look to the whole program: the style (with the icon set's pictures for message
// boxes and standard buttons), the palette and the icon resources. Called once at start, before
// any window exists.
void applyVisualSystem(QApplication &app);

// Layout helpers: margins and spacing of the look on a window's top layout and on inner rows.
void useWindowMargins(QLayout *layout);
void useInnerSpacing(QLayout *layout);

} // namespace zq::widgets
