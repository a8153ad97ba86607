/*
 * Paints the brand strip of the start-up dialogs and lays those dialogs out beneath it. The strip
 * has a fixed height and draws its gradient, logo and two text lines in paintEvent; setTexts only
 * stores the texts and asks for a repaint. drawLogo is static, so other painters, such as the
 * work-area background, draw the same logo into any rectangle.
 */
#include "client/session/startup/brandstrip.h"

#include "platform/widgets/dbedits.h"

#include <QDialog>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zq::session
{

BrandStrip::BrandStrip(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent), m_title(title), m_subtitle(subtitle)
{
    // A height of 72 makes the logo 44 pixels square (72 minus 14 above and below) and starts the
    // text at x 76.
    setFixedHeight(72);
}

void BrandStrip::setTexts(const QString &title, const QString &subtitle)
{
    m_title = title;
    m_subtitle = subtitle;
    update();
}

void BrandStrip::drawLogo(QPainter &p, const QRectF &logo)
{
    // Saving and restoring leaves the caller's pen, brush and render hints as they were.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(logo, logo.width() * 0.22, logo.width() * 0.22);
    QLinearGradient lg(logo.topLeft(), logo.bottomRight());
    lg.setColorAt(0, QColor(255, 196, 61));
    lg.setColorAt(1, QColor(247, 137, 36));
    p.fillPath(path, lg);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Geometry sits on a 64-unit grid across the rectangle's width. Bars 10 units wide, with gaps
    // of 6, start at unit 13 and end at unit 55. They stand 14 units above the bottom and are 16,
    // 26 and 36 units tall.
    const double unit = logo.width() / 64.0;
    const double barW = 10 * unit, gap = 6 * unit, base = logo.bottom() - 14 * unit;
    const double heights[] = {16, 26, 36};
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(logo.left() + 13 * unit + i * (barW + gap), base - heights[i] * unit, barW,
                                 heights[i] * unit),
                          2 * unit, 2 * unit);
    p.restore();
}

void BrandStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, width(), height());
    bg.setColorAt(0, QColor(18, 52, 110));
    bg.setColorAt(1, QColor(16, 128, 150));
    p.fillRect(rect(), bg);
    const int logoSize = height() - 28;
    drawLogo(p, QRectF(18, 14, logoSize, logoSize));
    const int textLeft = 18 + logoSize + 14;
    QFont f = font();
    f.setPixelSize(17);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(textLeft, 12, width() - textLeft - 10, 26), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    f.setPixelSize(12);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(210, 230, 245));
    p.drawText(QRect(textLeft, 38, width() - textLeft - 10, 20), Qt::AlignLeft | Qt::AlignVCenter,
               m_subtitle);
}

void layOutUnderBrandStrip(QDialog *dialog, QWidget *strip, QLayout *body, int frame)
{
    // Installs the layout on the dialog, which must not have one already, since Qt does not
    // replace an existing layout.
    auto *main = new QVBoxLayout(dialog);
    main->setContentsMargins(frame, frame, frame, frame);
    main->setSpacing(0);
    main->addWidget(strip);
    // Stretch 1 gives all spare height to the body, while the strip keeps its fixed height.
    main->addLayout(body, 1);
    zq::widgets::EnterNavigator::install(dialog);
}

} // namespace zq::session
