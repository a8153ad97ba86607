#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace zq::session {

// Pictures of the navigator: a rounded square in the module's colour with a white glyph
// (one Chinese character), drawn in code so every tile looks alike at any scale.
namespace tileicons {

// Colour of a navigator module by its position (0..9).
QColor moduleColor(int moduleIndex);
// The glyph shown on a tile (a short hand-picked character per menu entry, else the first
// character of the caption).
QString glyphFor(const QString &menuName, const QString &caption);
// An icon picture of the given edge length.
QPixmap tilePicture(const QString &glyph, const QColor &color, int size, bool enabled = true);
// The report picture: a small sheet with a bar chart, in the module's colour.
QPixmap reportPicture(const QColor &color, int size, bool enabled = true);
// The product background of the main window's work area.
QPixmap background(const QSize &size);

} // namespace tileicons

} // namespace zq::session
