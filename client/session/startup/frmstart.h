#pragma once

#include <QDialog>
#include <QPixmap>

namespace zq::session
{

// The start picture: a borderless 400x300 window centred on the desktop, shown during start-up
// and again, modally, as the "about" window, where a click on it closes it.
class TfrmStart : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmStart(QWidget *parent = nullptr);

    // About mode: a click closes the window. During start-up a click does nothing.
    void setCloseOnClick(bool on) { m_closeOnClick = on; }
    bool closeOnClick() const { return m_closeOnClick; }
    void setStatusText(const QString &text);

    // The built-in picture (drawn), or the configured picture file when it exists.
    static QPixmap startPicture(const QSize &size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_closeOnClick = false;
    QString m_status;
};

} // namespace zq::session
