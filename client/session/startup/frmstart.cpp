/*
 * Splash and "about" window painted entirely in paintEvent: each paint builds the picture at the
 * window's size through startPicture() and draws the optional status line over it. startPicture()
 * uses a picture file in the executable's folder when it loads, stretched to the size without
 * keeping its aspect ratio, and otherwise paints a gradient background, a logo, the titles and a
 * module line. A left click accepts the window only when close-on-click is set.
 */
#include "client/session/startup/frmstart.h"

#include "client/session/mainwindow/product.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace zq::session
{

TfrmStart::TfrmStart(QWidget *parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("frmStart"));
    setFixedSize(400, 300);
    setWindowTitle(QString::fromUtf8(product::kTitle));
    // Centred on the primary screen's available area; without a screen the window stays where Qt
    // puts it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmStart::setStatusText(const QString &text)
{
    m_status = text;
    // Only schedules a repaint; the text appears on the next paintEvent.
    update();
}

QPixmap TfrmStart::startPicture(const QSize &size)
{
    const QString file =
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(product::kStartPictureFile);
    if (QFileInfo::exists(file)) {
        QPixmap custom(file);
        // A file that exists but cannot be loaded falls back to the drawn picture.
        if (!custom.isNull())
            return custom.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));

    // Deep blue to teal background with soft circles.
    QLinearGradient bg(r.topLeft(), r.bottomRight());
    bg.setColorAt(0.0, QColor(18, 52, 110));
    bg.setColorAt(1.0, QColor(16, 128, 150));
    p.fillRect(r, bg);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 18));
    // Both radii come from the width, so the circles stay round at any aspect ratio; their centres
    // sit near the top-right and bottom-left corners, so they are partly clipped.
    p.drawEllipse(QPointF(r.width() * 0.88, r.height() * 0.12), r.width() * 0.32, r.width() * 0.32);
    p.setBrush(QColor(255, 255, 255, 12));
    p.drawEllipse(QPointF(r.width() * 0.05, r.height() * 0.95), r.width() * 0.28, r.width() * 0.28);

    // Logo: rounded square with three rising bars.
    const QRectF logo(32, 48, 64, 64);
    QPainterPath path;
    path.addRoundedRect(logo, 14, 14);
    QLinearGradient lg(logo.topLeft(), logo.bottomRight());
    lg.setColorAt(0, QColor(255, 196, 61));
    lg.setColorAt(1, QColor(247, 137, 36));
    p.fillPath(path, lg);
    p.setBrush(Qt::white);
    const double barW = 10, gap = 6, base = logo.bottom() - 14;
    const double heights[] = {16, 26, 36};
    // Bar i starts at x = 45 + 16i (45, 61, 77) and rises from y = 98 by 16, 26 and 36 pixels.
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(logo.left() + 13 + i * (barW + gap), base - heights[i], barW, heights[i]), 2,
                          2);

    // Title and subtitle.
    QFont title(QStringLiteral("WenQuanYi Micro Hei"));
    title.setPixelSize(int(size.height() * 0.09));
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    // The title starts 18 pixels right of the logo, at x = 114; at a width of 400 it gets 274
    // pixels.
    const QRectF titleRect(logo.right() + 18, logo.top() + 4, r.width() - logo.right() - 30,
                           logo.height() * 0.6);
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(product::kTitle));
    QFont sub = title;
    sub.setBold(false);
    sub.setPixelSize(int(size.height() * 0.045));
    p.setFont(sub);
    p.setPen(QColor(210, 230, 245));
    p.drawText(QRectF(titleRect.left(), titleRect.bottom(), titleRect.width(), logo.height() * 0.4),
               Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(product::kTitleEnglish));

    // Modules line and separator.
    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    p.drawLine(QPointF(32, r.height() * 0.52), QPointF(r.width() - 32, r.height() * 0.52));
    QFont small = sub;
    small.setPixelSize(int(size.height() * 0.042));
    p.setFont(small);
    p.setPen(QColor(235, 245, 255));
    p.drawText(QRectF(32, r.height() * 0.55, r.width() - 64, r.height() * 0.1),
               Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("采购 · 销售 · 库存 · 应收应付 · 生产 · 人事工资 · 报表"));
    p.setPen(QColor(170, 200, 225));
    p.drawText(QRectF(32, r.height() * 0.82, r.width() - 64, r.height() * 0.1),
               Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(product::kProductLine));
    return pm;
}

void TfrmStart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The picture is rebuilt on every paint, including reading the file when it exists.
    p.drawPixmap(0, 0, startPicture(size()));
    if (!m_status.isEmpty()) {
        QFont f(QStringLiteral("WenQuanYi Micro Hei"));
        f.setPixelSize(12);
        p.setFont(f);
        p.setPen(QColor(220, 235, 250));
        p.drawText(QRect(32, height() - 40, width() - 64, 20), Qt::AlignRight | Qt::AlignVCenter, m_status);
    }
}

void TfrmStart::mousePressEvent(QMouseEvent *event)
{
    // Other clicks, and every click during start-up, get the default dialog handling.
    if (m_closeOnClick && event->button() == Qt::LeftButton)
        accept();
    else
        QDialog::mousePressEvent(event);
}

} // namespace zq::session
