/*
 * Draws and handles one navigator tile. The constructor fixes the caption, menu entry, kind and
 * icon. setPictureSize then derives the whole widget size from the picture edge and the font
 * height. Painting and clicks both use pictureRect and captionRect, so the hit area matches what
 * is drawn. Hover and enabled state change only the painting and the cursor, and activation goes
 * out through the activated signal, which carries the menu name.
 */
#include "client/session/mainwindow/navigatortilewidget.h"

#include "platform/widgets/icons.h"
#include "platform/widgets/visualsystem.h"

#include <QMouseEvent>
#include <QPainter>

namespace zq::session
{

namespace look = zq::widgets::look;

NavigatorTileWidget::NavigatorTileWidget(const QString &tileName, const QString &caption,
                                         const QString &menuName, bool report, const QIcon &icon,
                                         QWidget *parent)
    : QWidget(parent), m_caption(caption), m_menuName(menuName), m_report(report), m_icon(icon)
{
    setObjectName(tileName);
    setToolTip(caption);
    setAttribute(Qt::WA_Hover);
    setPictureSize(report ? 24 : 48);
}

void NavigatorTileWidget::setPictureSize(int edge)
{
    m_picture = edge;
    // Uses the font current at this call, so after a font change this must be called again to
    // refit. With edge 48 and a 16-pixel line, an item tile is 96 by 100 (room for two caption
    // lines); a report tile with edge 24 is 248 by 34.
    const int line = fontMetrics().height();
    if (m_report)
        setFixedSize(qMax(240, 200 + edge * 2), qMax(edge, line) + 10);
    else
        setFixedSize(qMax(96, edge + 48), edge + 14 + line * 2 + 6);
    update();
}

QRect NavigatorTileWidget::pictureRect() const
{
    if (m_report)
        return QRect(6, (height() - m_picture) / 2, m_picture, m_picture);
    return QRect((width() - m_picture) / 2, 8, m_picture, m_picture);
}

QRect NavigatorTileWidget::captionRect() const
{
    if (m_report)
        return QRect(m_picture + 14, 0, width() - m_picture - 16, height());
    // The item caption starts 6 pixels below the picture and runs to the bottom edge: for a 48
    // picture in a 100-high tile, from 62 to 100.
    return QRect(2, 8 + m_picture + 6, width() - 4, height() - m_picture - 14);
}

QPixmap NavigatorTileWidget::picture() const
{
    return zq::widgets::tilePixmap(m_icon, m_picture, isEnabled(), devicePixelRatioF());
}

void NavigatorTileWidget::click()
{
    if (isEnabled())
        emit activated(m_menuName);
}

void NavigatorTileWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Only enabled tiles get the hover frame, filled with the highlight colour at low alpha.
    if (m_hover && isEnabled()) {
        QColor fill = look::highlightColor();
        fill.setAlpha(22);
        p.setPen(QPen(look::accentLightColor().darker(110), 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    p.drawPixmap(pictureRect(), picture());
    QFont f = font();
    f.setUnderline(m_report && m_hover && isEnabled());
    p.setFont(f);
    p.setPen(isEnabled() ? look::headingColor() : look::disabledTextColor());
    const int flags = m_report ? int(Qt::AlignLeft | Qt::AlignVCenter)
                               : int(Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap);
    p.drawText(captionRect(), flags, m_caption);
}

void NavigatorTileWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    // The picture reacts; a report tile's caption too.
    if (pictureRect().contains(pos) || (m_report && captionRect().contains(pos)))
        click();
}

void NavigatorTileWidget::enterEvent(QEnterEvent *)
{
    m_hover = true;
    // The cursor is chosen on entry only, so if the enabled state changes while the pointer stays
    // inside, the old cursor remains until the pointer leaves and comes back.
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void NavigatorTileWidget::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

void NavigatorTileWidget::changeEvent(QEvent *event)
{
    // Repaints because picture() greys the icon according to isEnabled(); the base class still
    // receives the event.
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace zq::session
