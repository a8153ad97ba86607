#pragma once

#include <QPixmap>
#include <QSize>

namespace zq::session
{

// The product background of the main window's work area: the picture file beside the program
// when there is one, else a soft gradient, with the product's name in the lower right corner
// when withTitle (where the navigator leaves that corner free), drawn at the given size.
QPixmap workAreaBackground(const QSize &size, bool withTitle = true);

} // namespace zq::session
