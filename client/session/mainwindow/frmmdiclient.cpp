/*
 * Builds the navigator board: a left column of module buttons taken from the registry's navigator
 * modules, and to their right a title strip over a page control with one page of tiles per module.
 * Each page puts plain tiles in a grid whose column count arrange() recomputes on resize, and
 * report tiles in headed two-column groups. Clicking a button shows its page, widens that button
 * and moves the highlight frame to it. Activating a tile calls the run-menu callback passed to the
 * constructor, and applyPermissions enables tiles by their tile names.
 */
#include "client/session/mainwindow/frmmdiclient.h"

#include "platform/widgets/icons.h"
#include "platform/widgets/pagecontrol.h"
#include "platform/widgets/visualsystem.h"
#include "schema/windowregistry.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace zq::session
{

namespace look = zq::widgets::look;

namespace
{

// Face of the unselected buttons; the selected one is white.
const QColor kLightFace(239, 244, 255);
constexpr int kTitleHeight = 44;
constexpr int kPageMargin = 18;
constexpr int kModuleButtonHeight = 36;

QString faceStyle(const QColor &face)
{
    return QStringLiteral("QPushButton { background: %1; border: 1px solid #b8c8e0; border-radius: 4px;"
                          " padding: 2px 2px 2px 4px; text-align: left; color: #1d3557; }"
                          "QPushButton:hover { border-color: #5b8bd0; }")
        .arg(face.name());
}

// What a group of list tiles holds, by the kind of their menu entries.
QString rowHeading(const QString &objectType)
{
    // Any other kind falls under the third heading, including an entry not found, which arrives as
    // an empty type.
    if (objectType == QLatin1String("Bill"))
        return QStringLiteral("单据");
    if (objectType == QLatin1String("Report"))
        return QStringLiteral("报表");
    return QStringLiteral("资料");
}

QLabel *headingLabel(const QString &text, QWidget *parent)
{
    auto *caption = new QLabel(text, parent);
    caption->setObjectName(QStringLiteral("lblSection"));
    QPalette pal = caption->palette();
    pal.setColor(QPalette::WindowText, look::headingColor());
    caption->setPalette(pal);
    QFont f = caption->font();
    f.setBold(true);
    caption->setFont(f);
    return caption;
}

QFrame *sectionLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette pal = line->palette();
    pal.setColor(QPalette::WindowText, look::lineColor());
    line->setPalette(pal);
    return line;
}

} // namespace

TfrmMDIClient::TfrmMDIClient(std::function<void(const QString &)> runMenu, QWidget *parent)
    : QWidget(parent), m_runMenu(std::move(runMenu))
{
    setObjectName(QStringLiteral("frmMDIClient"));
    setWindowTitle(QStringLiteral("业务导航"));
    // These are the sizes navigatorPlace in the main window treats as the navigator's least client
    // size.
    setMinimumSize(kClientWidth, kClientHeight);
    resize(kClientWidth, kClientHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, look::baseColor());
    setPalette(pal);

    // Left: the module buttons on a light panel.
    m_buttonPanel = new QWidget(this);
    m_buttonPanel->setObjectName(QStringLiteral("Panel1"));
    m_buttonPanel->setAutoFillBackground(true);
    QPalette panelPal = m_buttonPanel->palette();
    panelPal.setColor(QPalette::Window, QColor(221, 231, 246));
    m_buttonPanel->setPalette(panelPal);

    m_highlight = new QFrame(m_buttonPanel);
    m_highlight->setObjectName(QStringLiteral("Shape1"));
    m_highlight->setStyleSheet(QStringLiteral(
        "QFrame#Shape1 { border: 2px solid #f0a030; border-radius: 6px; background: transparent; }"));

    const auto &modules = zq::schema::navigatorModules();
    for (int i = 0; i < int(modules.size()); ++i) {
        auto *button = new QPushButton(modules[size_t(i)].caption, m_buttonPanel);
        button->setObjectName(QStringLiteral("btnModule%1").arg(i + 1));
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(zq::widgets::iconForModule(modules[size_t(i)].caption));
        button->setIconSize(QSize(look::kSmallIconSize, look::kSmallIconSize));
        // Every button starts at the same place. arrange() spreads their tops and selectModule
        // sets their widths.
        button->setGeometry(10, 8, kButtonWidth, kModuleButtonHeight);
        connect(button, &QPushButton::clicked, this, [this, i] { selectModule(i); });
        m_buttons << button;
        m_captions << modules[size_t(i)].caption;
    }
    // Lowered so the frame is drawn behind the buttons.
    m_highlight->lower();

    // Right: the white title strip over the (hidden) tab row, and the pages.
    m_pages = new zq::widgets::PageControl(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // Pages are switched only by the module buttons. The tab row is hidden and the title strip
    // covers its place.
    m_pages->setTabsVisible(false);
    m_pages->setDocumentMode(true);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    m_title->setAutoFillBackground(true);
    m_title->setPalette(pal);
    m_title->setStyleSheet(
        QStringLiteral("QLabel { background: white; color: #1d3557; font-size: 16px; font-weight: bold;"
                       " padding-left: 18px; border-bottom: 1px solid #dfe7f3; }"));
    // Page order matches button order, so one index selects both.
    for (int i = 0; i < int(modules.size()); ++i)
        m_pages->addPage(buildPage(i), modules[size_t(i)].caption, QStringLiteral("TabSheet%1").arg(i + 1));

    // Runs before selectModule so the highlight is placed on the buttons' final tops.
    arrange();
    selectModule(0);
}

QWidget *TfrmMDIClient::buildPage(int moduleIndex)
{
    const auto &module = zq::schema::navigatorModules()[size_t(moduleIndex)];
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, look::baseColor());
    page->setPalette(pal);

    Page tiles;
    // List tiles grouped by what they open, documents before reports.
    QList<QPair<QString, QList<NavigatorTileWidget *>>> groups;
    for (const auto &t : module.tiles) {
        auto *tile = new NavigatorTileWidget(t.tileName, t.caption, t.menuName, t.report,
                                             zq::widgets::iconForWindow(t.menuName), page);
        connect(tile, &NavigatorTileWidget::activated, this, [this](const QString &menu) {
            if (m_runMenu)
                m_runMenu(menu);
        });
        m_tiles.insert(t.tileName, tile);
        // Plain tiles are not put into a grid here; arrange() places them once it knows the column
        // count.
        if (!t.report) {
            tiles.items << tile;
            continue;
        }
        const zq::schema::MenuEntry *e = zq::schema::findMenuEntry(t.menuName);
        // The heading comes from the entry's object type; an unknown menu name gets the default
        // heading.
        const QString heading = rowHeading(e ? e->objectType : QString());
        auto it =
            std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == heading; });
        if (it == groups.end())
            groups.append({heading, {tile}});
        else
            it->second << tile;
    }
    // The stable sort moves only the group with the Report heading to the end. The other groups
    // keep their order.
    std::stable_sort(groups.begin(), groups.end(), [](const auto &a, const auto &b) {
        return a.first != QLatin1String("报表") && b.first == QLatin1String("报表");
    });

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(kPageMargin, 14, kPageMargin, 12);
    layout->setSpacing(look::kSpacing);
    if (!tiles.items.isEmpty()) {
        tiles.itemGrid = new QGridLayout;
        tiles.itemGrid->setHorizontalSpacing(6);
        tiles.itemGrid->setVerticalSpacing(look::kSpacing);
        layout->addLayout(tiles.itemGrid);
    }
    for (const auto &group : groups) {
        // Spacing goes only between sections, never above the first one.
        if (!tiles.items.isEmpty() || !tiles.headings.isEmpty())
            layout->addSpacing(look::kSpacing);
        layout->addWidget(headingLabel(group.first, page));
        layout->addWidget(sectionLine(page));
        tiles.headings << group.first;
        auto *rows = new QGridLayout;
        rows->setHorizontalSpacing(16);
        rows->setVerticalSpacing(2);
        for (int i = 0; i < group.second.size(); ++i)
            rows->addWidget(group.second[i], i / 2, i % 2);
        rows->setColumnStretch(2, 1);
        layout->addLayout(rows);
        tiles.rows << group.second;
    }
    layout->addStretch();
    m_pageTiles << tiles;
    return page;
}

void TfrmMDIClient::arrange()
{
    const int w = width();
    const int h = height();
    m_buttonPanel->setGeometry(0, 0, kButtonColumnWidth, h);
    // The buttons keep their order and share the column's height, not too far apart.
    const int n = int(m_buttons.size());
    // Worked example with eight 36-pixel buttons: h = 600 gives (600-16-288)/7 = 42, which is
    // bounded to 16. h = 330 gives 26/7 = 3, which is raised to 4. A single button gets no
    // spacing.
    const int spacing = n > 1 ? qBound(4, (h - 16 - n * kModuleButtonHeight) / (n - 1), 16) : 0;
    for (int i = 0; i < n; ++i) {
        QRect g = m_buttons[i]->geometry();
        g.moveTop(8 + i * (kModuleButtonHeight + spacing));
        m_buttons[i]->setGeometry(g);
    }
    placeHighlight();

    const int pagesLeft = kButtonColumnWidth;
    const int pagesWidth = w - kButtonColumnWidth;
    m_pages->setGeometry(pagesLeft, kTitleHeight - 4, pagesWidth, h - kTitleHeight + 4);
    // The strip covers the tab row: 4 pixels above the page control's top, 2 wider.
    m_title->setGeometry(pagesLeft - 1, 0, pagesWidth + 2, kTitleHeight);

    // Pictures suit the screen: larger once the navigator has room for them.
    const int picture = (h >= 760 && w >= 1100) ? 64 : 48;
    // Report tiles get 24-pixel pictures with 64-pixel items and 22-pixel pictures otherwise.
    const int reportPicture = picture >= 64 ? 24 : 22;
    for (NavigatorTileWidget *t : std::as_const(m_tiles))
        t->setPictureSize(t->isReport() ? reportPicture : picture);
    m_itemPicture = picture;
    // Set after the picture sizes so the width reflects them. It ends as the width of whichever
    // plain tile the hash yields last, or 96 if there are none.
    int tileWidth = 96;
    for (NavigatorTileWidget *t : std::as_const(m_tiles))
        if (!t->isReport())
            tileWidth = t->width();
    // Worked example: pagesWidth 800 with 96-pixel tiles gives (800-36+6)/(96+6) = 770/102 = 7
    // columns, and never fewer than 1.
    const int columns = qMax(1, (pagesWidth - 2 * kPageMargin + 6) / (tileWidth + 6));
    // If the column count has not changed, the grids are left as they are.
    if (columns == m_itemColumns)
        return;
    m_itemColumns = columns;
    for (Page &page : m_pageTiles) {
        if (!page.itemGrid)
            continue;
        for (NavigatorTileWidget *t : std::as_const(page.items))
            page.itemGrid->removeWidget(t);
        for (int c = 0; c <= columns; ++c)
            page.itemGrid->setColumnStretch(c, 0);
        for (int i = 0; i < page.items.size(); ++i)
            page.itemGrid->addWidget(page.items[i], i / columns, i % columns);
        // The empty column after the last tile column takes the stretch, so the tiles stay packed
        // to the left.
        page.itemGrid->setColumnStretch(columns, 1);
    }
}

void TfrmMDIClient::placeHighlight()
{
    if (m_current < 0 || m_current >= m_buttons.size())
        return;
    const QRect g = m_buttons[m_current]->geometry();
    // The frame reaches 4 pixels left of and above the button, 2 pixels past its right edge and 3
    // below it.
    m_highlight->setGeometry(g.left() - 4, g.top() - 4, g.width() + 6, g.height() + 7);
}

void TfrmMDIClient::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void TfrmMDIClient::selectModule(int index)
{
    if (index < 0 || index >= m_buttons.size())
        return;
    for (int i = 0; i < m_buttons.size(); ++i) {
        QPushButton *b = m_buttons[i];
        QRect g = b->geometry();
        if (i == index) {
            b->setStyleSheet(faceStyle(Qt::white));
            // The selected button gets three trailing spaces only once. Unselected buttons are
            // trimmed, which removes them again.
            if (!b->text().endsWith(QLatin1String("   ")))
                b->setText(b->text() + QStringLiteral("   "));
            g.setWidth(kActiveButtonWidth);
            b->setGeometry(g);
        } else {
            b->setStyleSheet(faceStyle(kLightFace));
            b->setText(b->text().trimmed());
            g.setWidth(kButtonWidth);
            b->setGeometry(g);
            // Clears any pressed look left on a button that is no longer selected.
            b->setDown(false);
        }
    }
    m_current = index;
    placeHighlight();
    m_title->setText(m_captions.value(index));
    m_pages->setCurrentIndex(index);
}

void TfrmMDIClient::applyPermissions(bool administrator, const QSet<QString> &grantedObjects)
{
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it)
        it.value()->setEnabled(administrator || grantedObjects.contains(it.key()));
}

NavigatorTileWidget *TfrmMDIClient::tile(const QString &tileName) const
{
    return m_tiles.value(tileName);
}

QList<NavigatorTileWidget *> TfrmMDIClient::tiles() const
{
    return m_tiles.values();
}

QStringList TfrmMDIClient::sectionHeadings(int moduleIndex) const
{
    // An index outside the built pages gives an empty list.
    return moduleIndex >= 0 && moduleIndex < m_pageTiles.size() ? m_pageTiles[moduleIndex].headings
                                                                : QStringList();
}

} // namespace zq::session
