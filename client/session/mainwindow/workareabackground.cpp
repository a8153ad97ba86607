/*
 * Builds the work-area background as a pixmap of the requested size. It uses a picture file beside
 * the program if one loads. Otherwise it paints a diagonal gradient with three translucent waves
 * and, when withTitle is set, the logo and product title in the lower right corner.
 */
#include "client/session/mainwindow/workareabackground.h"

#include "client/session/mainwindow/product.h"
#include "client/session/startup/brandstrip.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace zq::session
{

QPixmap workAreaBackground(const QSize &size, bool withTitle)
{
    const QString file = QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                         QLatin1String(product::kBackgroundPictureFile);
    // A loaded picture file is stretched to the size, ignoring its aspect ratio, and returned as
    // is, so withTitle has no effect on it. An unreadable file falls through to the painted
    // background.
    if (QFileInfo::exists(file)) {
        QPixmap custom(file);
        if (!custom.isNull())
            return custom.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(226, 236, 248));
    g.setColorAt(1, QColor(196, 216, 238));
    p.fillRect(QRect(QPoint(0, 0), size), g);
    // Faint brand waves in the lower right.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        QPainterPath wave;
        const double y = size.height() * (0.72 + i * 0.08);
        wave.moveTo(0, y);
        wave.cubicTo(size.width() * 0.35, y - 60, size.width() * 0.65, y + 60, size.width(), y - 20);
        wave.lineTo(size.width(), size.height());
        wave.lineTo(0, size.height());
        wave.closeSubpath();
        p.fillPath(wave, QColor(255, 255, 255, 45 - i * 10));
    }
    // Returning after the waves leaves the lower right corner free for the navigator.
    if (!withTitle)
        return pm;
    // Product title, bottom right.
    const int logo = 40;
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    const QString title = QString::fromUtf8(product::kTitle);
    const int textWidth = QFontMetrics(f).horizontalAdvance(title);
    // The logo and text end 28 pixels from the right edge, 30 pixels above the bottom. At 1000 by
    // 600 with a 200-pixel title, the logo sits at 720,530 and the text runs from 772 to 972.
    const int x = size.width() - textWidth - logo - 40;
    const int y = size.height() - logo - 30;
    BrandStrip::drawLogo(p, QRectF(x, y, logo, logo));
    p.setPen(QColor(30, 60, 110, 200));
    p.drawText(QRect(x + logo + 12, y, textWidth + 10, logo), Qt::AlignLeft | Qt::AlignVCenter, title);
    return pm;
}

} // namespace zq::session
