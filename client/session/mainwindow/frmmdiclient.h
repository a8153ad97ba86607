#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;
namespace zq::widgets {
class PageControl;
}

namespace zq::session {

// One navigator tile: a picture with its caption below (items) or beside it (reports and
// registers). Clicking the picture, or a report tile's caption, runs the tile's menu entry.
class NavigatorTileWidget : public QWidget {
    Q_OBJECT
public:
    NavigatorTileWidget(const QString &tileName, const QString &caption, const QString &menuName, bool report,
                        const QColor &color, QWidget *parent = nullptr);
    QString menuName() const { return m_menuName; }
    QString caption() const { return m_caption; }
    bool isReport() const { return m_report; }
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
    QColor m_color;
    QString m_glyph;
    bool m_hover = false;
};

// The business navigator: module buttons on the left, one page of tiles per module on the
// right (tab row hidden under a white title strip; pages change only through the buttons).
// A fixed 667x503 child of the main window that cannot be closed, minimised or resized.
class TfrmMDIClient : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 667;
    static constexpr int kClientHeight = 503;
    static constexpr int kButtonColumnWidth = 121;
    static constexpr int kActiveButtonWidth = 107;
    static constexpr int kButtonWidth = 83;

    // runMenu runs a menu entry of the main window by name.
    explicit TfrmMDIClient(std::function<void(const QString &)> runMenu, QWidget *parent = nullptr);

    // Enables every tile exactly when its name is among the granted object names.
    // administrator: everything enabled.
    void applyPermissions(bool administrator, const QSet<QString> &grantedObjects);

    QList<QPushButton *> moduleButtons() const { return m_buttons; }
    zq::widgets::PageControl *pages() const { return m_pages; }
    QFrame *highlightFrame() const { return m_highlight; }
    NavigatorTileWidget *tile(const QString &tileName) const;
    QList<NavigatorTileWidget *> tiles() const;
    int currentModule() const { return m_current; }
    // A module button click as the user makes it.
    void selectModule(int index);

private:
    QWidget *buildPage(int moduleIndex);

    std::function<void(const QString &)> m_runMenu;
    QWidget *m_buttonPanel;
    QList<QPushButton *> m_buttons;
    QStringList m_captions;
    QFrame *m_highlight;
    QLabel *m_title;
    zq::widgets::PageControl *m_pages;
    QHash<QString, NavigatorTileWidget *> m_tiles;
    int m_current = -1;
};

} // namespace zq::session
