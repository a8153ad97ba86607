#pragma once

#include "client/session/mainwindow/navigatortilewidget.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>
#include <functional>

class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
namespace zq::widgets
{
class PageControl;
}

namespace zq::session
{

// The business navigator: module buttons on the left, one page of tiles per module on the
// right (tab row hidden under a white title strip; pages change only through the buttons).
// It fills the main window's work area (never smaller than 667x503): the tiles flow into as
// many columns as fit and their pictures grow on a large screen.
class TfrmMDIClient : public QWidget
{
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
    // Section headings of a module's page, top to bottom.
    QStringList sectionHeadings(int moduleIndex) const;
    int currentModule() const { return m_current; }
    // Edge of the item tiles' pictures at the navigator's present size.
    int itemPictureSize() const { return m_itemPicture; }
    // A module button click as the user makes it.
    void selectModule(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Page {
        QList<NavigatorTileWidget *> items;
        QGridLayout *itemGrid = nullptr;
        QList<NavigatorTileWidget *> rows;
        QStringList headings;
    };
    QWidget *buildPage(int moduleIndex);
    void arrange();
    void placeHighlight();

    std::function<void(const QString &)> m_runMenu;
    QWidget *m_buttonPanel;
    QList<QPushButton *> m_buttons;
    QStringList m_captions;
    QFrame *m_highlight;
    QLabel *m_title;
    zq::widgets::PageControl *m_pages;
    QHash<QString, NavigatorTileWidget *> m_tiles;
    QList<Page> m_pageTiles;
    int m_current = -1;
    int m_itemPicture = 48;
    int m_itemColumns = 0;
};

} // namespace zq::session
