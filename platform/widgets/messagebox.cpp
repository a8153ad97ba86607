/*
 * Gives each of the client's message boxes a picture from the icon set and places it over the
 * window that asked once it is shown. The constructor maps the standard icon to a picture name.
 * When namedIcon yields a usable icon, it replaces QMessageBox's icon with a pixmap at the box's
 * device pixel ratio. showEvent lets QMessageBox settle the size first, then moves the frame to
 * the point from placeOver. placeOver centres the box on a window or screen and clamps it into the
 * screen's available area.
 */
#include "platform/widgets/messagebox.h"

#include "platform/widgets/icons.h"
#include "platform/widgets/visualsystem.h"

#include <QGuiApplication>
#include <QScreen>

namespace zq::widgets
{

namespace
{

// NoIcon gives an empty name, and so does any value not listed; the constructor takes an empty
// name to mean no picture.
QString pictureOf(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Information:
        return QStringLiteral("msg-information");
    case QMessageBox::Warning:
        return QStringLiteral("msg-warning");
    case QMessageBox::Critical:
        return QStringLiteral("msg-error");
    case QMessageBox::Question:
        return QStringLiteral("msg-question");
    case QMessageBox::NoIcon:
        break;
    }
    return {};
}

} // namespace

MessageBox::MessageBox(Icon icon, const QString &title, const QString &text, StandardButtons buttons,
                       QWidget *parent)
    : QMessageBox(icon, title, text, buttons, parent)
{
    setObjectName(QStringLiteral("MessageBox"));
    const QString picture = pictureOf(icon);
    // An empty name skips the lookup entirely, and a null icon keeps QMessageBox's own standard
    // icon.
    const QIcon bundled = picture.isEmpty() ? QIcon() : namedIcon(picture);
    if (!bundled.isNull())
        setIconPixmap(
            bundled.pixmap(QSize(look::kMessageIconSize, look::kMessageIconSize), devicePixelRatio()));
}

QPoint MessageBox::placeOver(const QWidget *anchor, const QSize &size)
{
    const QWidget *window = anchor ? anchor->window() : nullptr;
    // A hidden window has no meaningful place on screen, so it is treated as no window and the box
    // goes to the primary screen.
    if (window && !window->isVisible())
        window = nullptr;
    QScreen *screen = window ? window->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, the area is just the box's own size at the origin, so the centring
    // and clamping below leave the box at (0,0).
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
    const QRect over = window ? window->frameGeometry() : area;
    QRect box(QPoint(0, 0), size);
    box.moveCenter(over.center());
    // Never past the screen's edges: a window partly off screen still gets a whole box.
    box.moveLeft(qBound(area.left(), box.left(), qMax(area.left(), area.right() - box.width() + 1)));
    box.moveTop(qBound(area.top(), box.top(), qMax(area.top(), area.bottom() - box.height() + 1)));
    return box.topLeft();
}

void MessageBox::showEvent(QShowEvent *event)
{
    // The box settles its size while it is shown; it is placed after that.
    QMessageBox::showEvent(event);
    // A window's position is that of its frame.
    move(placeOver(parentWidget(), frameGeometry().size()));
}

} // namespace zq::widgets
