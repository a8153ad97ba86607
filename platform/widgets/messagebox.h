#pragma once

#include <QMessageBox>

namespace zq::widgets
{

// The message box every message of the client is shown in: the icon set's pictures, and
// centred over the window that asked (a dialog's own window, or the main window), kept inside
// that window's screen. With no window to sit over, it is centred on the screen.
class MessageBox : public QMessageBox
{
    Q_OBJECT
public:
    MessageBox(Icon icon, const QString &title, const QString &text, StandardButtons buttons,
               QWidget *parent = nullptr);

    // Where a box of the given size belongs over the anchor widget's window (or, without one,
    // on the primary screen): centred and inside the available area of that screen.
    static QPoint placeOver(const QWidget *anchor, const QSize &size);

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace zq::widgets
