/*
 * Paints every navigator picture in code. moduleColor picks a colour by module position and
 * glyphFor picks the character. tilePicture or reportPicture then draw it as a rounded tile or a
 * small chart sheet, greyed when disabled. background paints the work area, preferring a picture
 * file beside the program. The tile and report pictures are made with twice the pixels of their
 * logical edge and carry that device pixel ratio.
 */
#include "client/session/mainwindow/tileicons.h"

#include "client/session/startup/brandstrip.h"
#include "client/session/mainwindow/product.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace zq::session {

namespace tileicons {

QColor moduleColor(int moduleIndex)
{
    static const QColor colors[] = {
        QColor(41, 121, 255),  // 基本资料
        QColor(0, 150, 136),   // 采购管理
        QColor(255, 111, 0),   // 销售管理
        QColor(124, 77, 255),  // 应收应付
        QColor(2, 136, 209),   // 库存管理
        QColor(93, 64, 55),    // 生产管理
        QColor(216, 27, 96),   // 人事管理
        QColor(56, 142, 60),   // 工资管理
        QColor(251, 140, 0),   // 财务管理
        QColor(84, 110, 122),  // 系统管理
    };
    const int n = int(sizeof(colors) / sizeof(colors[0]));
    // Wraps any index, negatives included, onto the ten colours. 12 gives index 2, and -1 gives
    // index 9, because C++ % keeps the sign and the added n brings the result back into range.
    return colors[((moduleIndex % n) + n) % n];
}

QString glyphFor(const QString &menuName, const QString &caption)
{
    static const QHash<QString, QString> glyphs = {
        {"mnuZh", "账"},        {"mnuGys", "供"},       {"mnuHplb", "类"},     {"mnuSrzclb", "收"},
        {"mnuHp", "货"},        {"mnuBm", "部"},        {"mnuCk", "仓"},       {"mnuYg", "员"},
        {"mnuSfkfs", "付"},     {"mnuDq", "区"},        {"mnuKh", "客"},       {"mnuCj", "厂"},
        {"mnuCgsh", "入"},      {"mnuCgth", "退"},      {"mnuBbCkkcHz", "存"}, {"mnuCgdd", "订"},
        {"N3", "出"},           {"mnuXsth", "退"},      {"mnuXsdd", "订"},     {"mnuKcpd", "盘"},
        {"mnuLl", "领"},        {"mnuCpjc", "进"},      {"mnuKctz", "调"},     {"mnuCkdb", "拨"},
        {"mnuTl", "退"},        {"mnuQtkcbdlx", "变"},  {"mnuSC_scjh", "计"},  {"mnuSC_wlxqjh", "需"},
        {"mnuSCbom", "构"},     {"mnuSC_cgjh", "购"},   {"mnuSC_ProduceOrder", "产"}, {"mnuSC_ll", "领"},
        {"mnuSC_rc", "入"},     {"mnuSC_Wtjg", "委"},   {"mnuSC_WtjgLl", "料"}, {"mnuSC_WtjgRc", "仓"},
        {"mnuYgdy", "档"},      {"mnuYgdd", "调"},      {"mnuYgkp", "评"},     {"mnuYgpx", "培"},
        {"mnuYgjc", "奖"},      {"mnuYght", "约"},      {"mnuYgtx", "薪"},     {"mnuGzxm", "项"},
        {"mnuGz_Month", "薪"},  {"mnuFykz", "支"},      {"mnuQtsr", "收"},     {"mnuYhckqk", "银"},
        {"mnuUser", "用"},      {"Password_mnu", "密"}, {"mnuBackup", "备"},   {"mnuRestore", "恢"},
        {"mnuPopedom", "权"},   {"mnuAcount", "套"},    {"mnuSystemSet", "设"}, {"mnuXssk", "收"},
        {"mnuCgfk", "付"},
    };
    // A menu name in the table decides the glyph. Any other entry falls back to the caption's
    // first character, and an empty caption gives an empty glyph.
    const auto it = glyphs.constFind(menuName);
    if (it != glyphs.constEnd())
        return *it;
    return caption.left(1);
}

static QColor muted(const QColor &c)
{
    // Disabled pictures lose their hue: the colour is reduced to its grey value, then lightened to
    // 150 percent.
    const int gray = qGray(c.rgb());
    return QColor(gray, gray, gray).lighter(150);
}

QPixmap tilePicture(const QString &glyph, const QColor &color, int size, bool enabled)
{
    // The ratio is fixed rather than taken from the screen: a 48 edge yields a 96-pixel pixmap
    // that draws as 48 logical pixels.
    const qreal dpr = 2.0;
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor base = enabled ? color : muted(color);
    // Inset by one pixel on each side. Corners round at 22 percent of the edge (about 10.6 for
    // 48), and the glyph's pixel size is half the edge (24 for 48).
    const QRectF r(1, 1, size - 2, size - 2);
    // Soft shadow, then the tile with a light top gradient.
    QPainterPath shadow;
    shadow.addRoundedRect(r.translated(0, 1.5), size * 0.22, size * 0.22);
    p.fillPath(shadow, QColor(0, 0, 0, 28));
    QPainterPath path;
    path.addRoundedRect(r, size * 0.22, size * 0.22);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    // The fill is 25 percent lighter at the top, fading to the base colour at the bottom.
    g.setColorAt(0, base.lighter(125));
    g.setColorAt(1, base);
    p.fillPath(path, g);
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(int(size * 0.5));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, glyph);
    return pm;
}

QPixmap reportPicture(const QColor &color, int size, bool enabled)
{
    const qreal dpr = 2.0;
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = enabled ? color : muted(color);
    // The sheet takes 76 percent of the width and 88 percent of the height; with edge 24 it is
    // about 18.2 by 21.1.
    const QRectF sheet(size * 0.12, size * 0.06, size * 0.76, size * 0.88);
    p.setPen(QPen(base, 1.2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(sheet, 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(base);
    // Each bar is 0.9 of a fifth of the sheet width, starting at 0.7, 2.0 and 3.3 fifths, so the
    // last ends at 4.2 fifths, inside the sheet. Each stands 12 percent of the sheet height above
    // its bottom and reaches 35, 60 or 45 percent of 70 percent of that height.
    const double w = sheet.width() / 5.0;
    const double heights[] = {0.35, 0.6, 0.45};
    for (int i = 0; i < 3; ++i) {
        const double h = sheet.height() * 0.7 * heights[i];
        p.drawRect(QRectF(sheet.left() + w * (0.7 + i * 1.3), sheet.bottom() - sheet.height() * 0.12 - h, w * 0.9, h));
    }
    return pm;
}

QPixmap background(const QSize &size)
{
    const QString file = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(product::kBackgroundPictureFile);
    // A file that exists but does not load falls through to the painted background. A loaded one
    // is stretched to the size without keeping its aspect ratio and gets no waves or title.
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
    // The gradient covers the whole pixmap, so the unfilled QPixmap never shows through.
    p.fillRect(QRect(QPoint(0, 0), size), g);
    // Faint brand waves in the lower right.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        QPainterPath wave;
        // Three bands start at 72, 80 and 88 percent of the height, with alpha 45, 35 and 25. They
        // overlap, so the bottom grows lightest.
        const double y = size.height() * (0.72 + i * 0.08);
        wave.moveTo(0, y);
        wave.cubicTo(size.width() * 0.35, y - 60, size.width() * 0.65, y + 60, size.width(), y - 20);
        wave.lineTo(size.width(), size.height());
        wave.lineTo(0, size.height());
        wave.closeSubpath();
        p.fillPath(wave, QColor(255, 255, 255, 45 - i * 10));
    }
    // Product title, bottom right.
    const int logo = 40;
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    const QString title = QString::fromUtf8(product::kTitle);
    const int textWidth = QFontMetrics(f).horizontalAdvance(title);
    // Logo and title end 28 pixels from the right and sit 30 pixels above the bottom. At 1000 by
    // 600 with a 200-pixel title, the logo is at 720,530 and the text runs from 772 to 972.
    const int x = size.width() - textWidth - logo - 40;
    const int y = size.height() - logo - 30;
    BrandStrip::drawLogo(p, QRectF(x, y, logo, logo));
    p.setPen(QColor(30, 60, 110, 200));
    p.drawText(QRect(x + logo + 12, y, textWidth + 10, logo), Qt::AlignLeft | Qt::AlignVCenter, title);
    return pm;
}

} // namespace tileicons

} // namespace zq::session
