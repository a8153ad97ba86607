#pragma once

#include <QPixmap>
#include <QSize>

namespace zq::session
{

// The product background of the main window's work area: the picture file beside the program
// when there is one, else a soft gradient with the product's name, drawn at the given size.
QPixmap workAreaBackground(const QSize &size);

} // namespace zq::session
