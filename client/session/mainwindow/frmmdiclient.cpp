#include "client/session/mainwindow/frmmdiclient.h"

#include "client/session/mainwindow/tileicons.h"

#include "platform/widgets/pagecontrol.h"
#include "schema/windowregistry.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq::session {

namespace {

const QColor kLightFace(239, 244, 255);
constexpr int kItemTileWidth = 98;
constexpr int kItemTileHeight = 92;
constexpr int kReportTileWidth = 250;
constexpr int kReportTileHeight = 30;
constexpr int kItemPicture = 48;
constexpr int kReportPicture = 22;

QString faceStyle(const QColor &face)
{
    return QStringLiteral("QPushButton { background: %1; border: 1px solid #b8c8e0; border-radius: 4px;"
                          " padding: 2px 2px 2px 4px; text-align: left; font-size: 12px; color: #1d3557; }"
                          "QPushButton:hover { border-color: #5b8bd0; }")
        .arg(face.name());
}

} // namespace

// ---- NavigatorTileWidget ----

NavigatorTileWidget::NavigatorTileWidget(const QString &tileName, const QString &caption, const QString &menuName,
                                         bool report, const QColor &color, QWidget *parent)
    : QWidget(parent), m_caption(caption), m_menuName(menuName), m_report(report), m_color(color),
      m_glyph(tileicons::glyphFor(menuName, caption))
{
    setObjectName(tileName);
    setFixedSize(report ? QSize(kReportTileWidth, kReportTileHeight) : QSize(kItemTileWidth, kItemTileHeight));
    setToolTip(caption);
    setAttribute(Qt::WA_Hover);
}

QRect NavigatorTileWidget::pictureRect() const
{
    if (m_report)
        return QRect(4, (height() - kReportPicture) / 2, kReportPicture, kReportPicture);
    return QRect((width() - kItemPicture) / 2, 6, kItemPicture, kItemPicture);
}

QRect NavigatorTileWidget::captionRect() const
{
    if (m_report)
        return QRect(kReportPicture + 12, 0, width() - kReportPicture - 14, height());
    return QRect(0, 6 + kItemPicture + 4, width(), height() - kItemPicture - 12);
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
    if (m_hover && isEnabled()) {
        p.setPen(QPen(m_color.lighter(160), 1));
        p.setBrush(QColor(m_color.red(), m_color.green(), m_color.blue(), 18));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    const QRect pic = pictureRect();
    if (m_report)
        p.drawPixmap(pic, tileicons::reportPicture(m_color, pic.width(), isEnabled()));
    else
        p.drawPixmap(pic, tileicons::tilePicture(m_glyph, m_color, pic.width(), isEnabled()));
    QFont f = font();
    f.setPixelSize(m_report ? 13 : 12);
    f.setUnderline(m_report && m_hover && isEnabled());
    p.setFont(f);
    p.setPen(isEnabled() ? QColor(29, 53, 87) : QColor(160, 160, 160));
    const int flags = m_report ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap);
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
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

// ---- TfrmMDIClient ----

TfrmMDIClient::TfrmMDIClient(std::function<void(const QString &)> runMenu, QWidget *parent)
    : QWidget(parent), m_runMenu(std::move(runMenu))
{
    setObjectName(QStringLiteral("frmMDIClient"));
    setWindowTitle(QStringLiteral("业务导航"));
    setFixedSize(kClientWidth, kClientHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // Left: the module buttons on a light panel.
    m_buttonPanel = new QWidget(this);
    m_buttonPanel->setObjectName(QStringLiteral("Panel1"));
    m_buttonPanel->setGeometry(0, 0, kButtonColumnWidth, kClientHeight);
    m_buttonPanel->setAutoFillBackground(true);
    QPalette panelPal = m_buttonPanel->palette();
    panelPal.setColor(QPalette::Window, QColor(221, 231, 246));
    m_buttonPanel->setPalette(panelPal);

    m_highlight = new QFrame(m_buttonPanel);
    m_highlight->setObjectName(QStringLiteral("Shape1"));
    m_highlight->setStyleSheet(QStringLiteral("QFrame#Shape1 { border: 2px solid #f0a030; border-radius: 6px; background: transparent; }"));

    const auto &modules = zq::schema::navigatorModules();
    const int buttonHeight = 36;
    const int spacing = (kClientHeight - 16 - int(modules.size()) * buttonHeight) / qMax(1, int(modules.size()) - 1);
    for (int i = 0; i < int(modules.size()); ++i) {
        auto *button = new QPushButton(modules[size_t(i)].caption, m_buttonPanel);
        button->setObjectName(QStringLiteral("btnModule%1").arg(i + 1));
        button->setGeometry(10, 8 + i * (buttonHeight + spacing), kButtonWidth, buttonHeight);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(QIcon(tileicons::tilePicture(modules[size_t(i)].caption.left(1), tileicons::moduleColor(i), 16)));
        button->setIconSize(QSize(16, 16));
        connect(button, &QPushButton::clicked, this, [this, i] { selectModule(i); });
        m_buttons << button;
        m_captions << modules[size_t(i)].caption;
    }
    m_highlight->lower();

    // Right: the white title strip over the (hidden) tab row, and the pages.
    const int pagesLeft = kButtonColumnWidth;
    const int pagesWidth = kClientWidth - kButtonColumnWidth;
    m_pages = new zq::widgets::PageControl(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->setTabsVisible(false);
    m_pages->setDocumentMode(true);
    m_pages->setGeometry(pagesLeft, 40, pagesWidth, kClientHeight - 40);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    // The strip covers the tab row: 4 pixels above the page control's top, 2 wider.
    m_title->setGeometry(pagesLeft - 1, 0, pagesWidth + 2, 44);
    m_title->setAutoFillBackground(true);
    m_title->setPalette(pal);
    m_title->setStyleSheet(QStringLiteral("QLabel { background: white; color: #1d3557; font-size: 16px; font-weight: bold;"
                                          " padding-left: 18px; border-bottom: 1px solid #dfe7f3; }"));
    for (int i = 0; i < int(modules.size()); ++i)
        m_pages->addPage(buildPage(i), modules[size_t(i)].caption, QStringLiteral("TabSheet%1").arg(i + 1));

    selectModule(0);
}

QWidget *TfrmMDIClient::buildPage(int moduleIndex)
{
    const auto &module = zq::schema::navigatorModules()[size_t(moduleIndex)];
    const QColor color = tileicons::moduleColor(moduleIndex);
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, Qt::white);
    page->setPalette(pal);

    auto *items = new QGridLayout;
    items->setHorizontalSpacing(6);
    items->setVerticalSpacing(8);
    auto *reports = new QGridLayout;
    reports->setHorizontalSpacing(16);
    reports->setVerticalSpacing(2);
    int itemCount = 0, reportCount = 0;
    for (const auto &t : module.tiles) {
        auto *tile = new NavigatorTileWidget(t.tileName, t.caption, t.menuName, t.report, color, page);
        connect(tile, &NavigatorTileWidget::activated, this, [this](const QString &menu) {
            if (m_runMenu)
                m_runMenu(menu);
        });
        m_tiles.insert(t.tileName, tile);
        if (t.report) {
            reports->addWidget(tile, reportCount / 2, reportCount % 2);
            ++reportCount;
        } else {
            items->addWidget(tile, itemCount / 5, itemCount % 5);
            ++itemCount;
        }
    }
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(18, 14, 18, 12);
    layout->setSpacing(10);
    if (itemCount) {
        items->setColumnStretch(5, 1);
        layout->addLayout(items);
    }
    if (reportCount) {
        auto *caption = new QLabel(QStringLiteral("单据与报表"), page);
        caption->setStyleSheet(QStringLiteral("color: #5a6b85; font-size: 12px; border-bottom: 1px solid #e3e9f2; padding-bottom: 3px;"));
        if (itemCount)
            layout->addSpacing(6);
        layout->addWidget(caption);
        reports->setColumnStretch(2, 1);
        layout->addLayout(reports);
    }
    layout->addStretch();
    return page;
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
            if (!b->text().endsWith(QLatin1String("   ")))
                b->setText(b->text() + QStringLiteral("   "));
            g.setWidth(kActiveButtonWidth);
            b->setGeometry(g);
            m_highlight->setGeometry(g.left() - 4, g.top() - 4, g.width() + 6, g.height() + 7);
        } else {
            b->setStyleSheet(faceStyle(kLightFace));
            b->setText(b->text().trimmed());
            g.setWidth(kButtonWidth);
            b->setGeometry(g);
            b->setDown(false);
        }
    }
    m_current = index;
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

} // namespace zq::session
