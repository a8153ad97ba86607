#pragma once

#include <QIcon>
#include <QWidget>

namespace zq::session
{

// One navigator tile: a picture with its caption below (items) or beside it (reports and
// registers). Clicking the picture, or a report tile's caption, runs the tile's menu entry.
// A disabled tile shows its picture in grey and its caption in the disabled text colour, the
// same on every page.
class NavigatorTileWidget : public QWidget
{
    Q_OBJECT
public:
    NavigatorTileWidget(const QString &tileName, const QString &caption, const QString &menuName, bool report,
                        const QIcon &icon, QWidget *parent = nullptr);
    QString menuName() const { return m_menuName; }
    QString caption() const { return m_caption; }
    bool isReport() const { return m_report; }
    // Edge of the picture in pixels; the tile sizes itself to it.
    void setPictureSize(int edge);
    int pictureSize() const { return m_picture; }
    // The picture as drawn now (grey while disabled).
    QPixmap picture() const;
    // A click as the user makes it (ignored while the tile is disabled).
    void click();

Q_SIGNALS:
    void activated(const QString &menuName);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRect pictureRect() const;
    QRect captionRect() const;

    QString m_caption;
    QString m_menuName;
    bool m_report;
    QIcon m_icon;
    int m_picture = 48;
    bool m_hover = false;
};

} // namespace zq::session
