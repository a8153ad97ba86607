/*
 * Builds and runs the session's main window. The constructor puts the user's department scope into
 * the Ck and Bm data-set commands and creates the MDI work area. It builds the menus from the
 * registry's menu entries, fills the screen's available area and records the work-area sizes in
 * the session info. It then adds the status panels, loads the group's permission rows and enables
 * menus from them. createNavigator later places the navigator in the work area, and an event
 * filter on the navigator and on the viewport keeps it there. The first show reads default ids
 * into the session info, and closing asks for confirmation and disconnects.
 */
#include "client/session/mainwindow/frmmain.h"

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/global.h"
#include "client/data/sessioninfo.h"
#include "client/data/texthelpers.h"
#include "client/session/mainwindow/frmmdiclient.h"
#include "client/session/mainwindow/product.h"
#include "client/session/mainwindow/windowfactory.h"
#include "client/session/mainwindow/workareabackground.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/helpwindow.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/visualsystem.h"
#include "schema/windowregistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

using zq::dataset::ClientDataSet;
using zq::schema::MenuEntry;

namespace zq::session
{

namespace
{

// Gap kept between the navigator and the left and right edges of the work area; it is also the
// navigator's usual top offset.
constexpr int kNavigatorMargin = 12;
// The navigator never grows past this: on a very large screen it stays a readable board.
constexpr int kNavigatorMaxWidth = 1280;
constexpr int kNavigatorMaxHeight = 860;

// The work area draws the product background stretched over itself.
class WorkArea : public QMdiArea
{
public:
    explicit WorkArea(QWidget *parent) : QMdiArea(parent) { setObjectName(QStringLiteral("WorkArea")); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The product's name only where the navigator leaves the corner free.
        const QSize area = viewport()->size();
        // Worked example: with a 12-pixel margin, the corner counts as free when the viewport is
        // at least 1280+24+360 = 1664 wide or 860+24+90 = 974 high. A 1600x900 viewport therefore
        // gets no product name.
        const bool free = area.width() >= kNavigatorMaxWidth + 2 * kNavigatorMargin + 360 ||
                          area.height() >= kNavigatorMaxHeight + 2 * kNavigatorMargin + 90;
        setBackground(QBrush(workAreaBackground(area, free)));
        QMdiArea::resizeEvent(event);
    }
};

} // namespace

TfrmMain::TfrmMain(TData &data, QWidget *parent) : QMainWindow(parent), m_data(data)
{
    setObjectName(QStringLiteral("frmMain"));
    SessionInfo &s = sessionInfo();

    // 1. The session's permission object and its department scope.
    m_global = std::make_unique<TGlobal>();
    TSystemFunctionRight &rights = m_global->rights();
    // Runs before CkSql and BmSql are read below.
    rights.ApplyDepartmentScope(s.userCode, s.userGroup);
    ClientDataSet &ck = m_data.Ck();
    // An open data set is closed first so that the new command applies on its next open. Both data
    // sets are left closed here.
    if (ck.isActive())
        ck.close();
    ck.setCommandText(rights.CkSql);
    ClientDataSet &bm = m_data.Bm();
    if (bm.isActive())
        bm.close();
    bm.setCommandText(rights.BmSql);

    m_mdi = new WorkArea(this);
    setCentralWidget(m_mdi);

    // 2.-3. Menus, window placement at the top edge of the screen, caption, work area.
    buildMenus();
    setWindowTitle(QString::fromUtf8(product::kTitle));
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // The window takes the whole available area, and the move puts its frame at that area's
        // top-left corner.
        setGeometry(avail);
        move(avail.left(), avail.top());
    }
    // Runs after the geometry is set and the menu bar is filled, because it measures both.
    recordWorkArea();

    // 5. Status panels.
    buildStatusBar();

    // 6. Permission-driven enabling. The objects the user may open are also what pickers
    // consult before offering to add or change master data.
    loadPermissions();
    // Reads m_granted, so it must come after loadPermissions.
    applyMenuPermissions();
    // The administrator gets every registry entry name starting with "mnu". Anyone else gets the
    // granted names, which need not be menu entries, sorted into a fixed order because set order
    // is not fixed.
    rights.AccessibleObjects.clear();
    if (s.isAdministrator()) {
        for (const MenuEntry &e : zq::schema::menuEntries())
            if (e.name.startsWith(QLatin1String("mnu")))
                rights.AccessibleObjects << e.name;
    } else {
        rights.AccessibleObjects = QStringList(m_granted.cbegin(), m_granted.cend());
        rights.AccessibleObjects.sort();
    }
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::buildMenus()
{
    // A child is added only if its parent menu is already in m_menus, so an entry listed before
    // its parent is skipped.
    for (const MenuEntry &e : zq::schema::menuEntries()) {
        if (e.level == 0) {
            QMenu *menu = menuBar()->addMenu(e.caption);
            menu->setObjectName(e.name);
            menu->menuAction()->setObjectName(e.name);
            m_menus.insert(e.name, menu);
            m_actions.insert(e.name, menu->menuAction());
            continue;
        }
        QMenu *parentMenu = m_menus.value(e.parent);
        if (!parentMenu)
            continue;
        if (e.separatorBefore)
            parentMenu->addSeparator();
        // Sub-menu parents are registered in m_menus, so later entries can nest under them. They
        // also go in m_actions, so permissions can disable the whole sub-menu.
        if (e.isParent) {
            QMenu *menu = parentMenu->addMenu(e.caption);
            menu->setObjectName(e.name);
            menu->menuAction()->setObjectName(e.name);
            m_menus.insert(e.name, menu);
            m_actions.insert(e.name, menu->menuAction());
            continue;
        }
        QAction *action = parentMenu->addAction(zq::widgets::iconForWindow(e.name), e.caption);
        action->setObjectName(e.name);
        const QString name = e.name;
        // Only the name is captured. runMenuEntry looks the entry up again each time the action is
        // triggered.
        connect(action, &QAction::triggered, this, [this, name] { runMenuEntry(name); });
        m_actions.insert(e.name, action);
    }
}

void TfrmMain::recordWorkArea()
{
    SessionInfo &s = sessionInfo();
    // The client area is the window without its menu bar and status bar.
    const int clientHeight = height() - menuBar()->sizeHint().height() - statusBar()->sizeHint().height();
    // Worked example: a 1080-high window with menu and status hints of 25 and 20 gives
    // clientHeight 1035 and workHeight 985.
    s.workTop = y() + 15;
    s.workLeft = x();
    s.workHeight = clientHeight - 50;
    s.workWidth = width() - 20;
}

void TfrmMain::buildStatusBar()
{
    const SessionInfo &s = sessionInfo();
    // Indexed together with texts. The fourth width is only a minimum.
    const int widths[] = {180, 120, 110, 50};
    const QString texts[] = {
        QStringLiteral("帐套：") + s.accountName, QStringLiteral("操作员：") + s.userName,
        QStringLiteral("时间：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
        QString::fromUtf8(product::kProductLine)};
    statusBar()->setSizeGripEnabled(false);
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(texts[i], this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        // The panels keep their widths; a compact face lets their texts fit them.
        QFont small = panel->font();
        small.setPixelSize(12);
        panel->setFont(small);
        panel->setContentsMargins(3, 0, 3, 0);
        // The last panel takes the rest of the bar, as a status bar's last panel does.
        if (i < 3)
            panel->setFixedWidth(widths[i]);
        else
            panel->setMinimumWidth(widths[i]);
        // Only the fourth panel gets stretch 1, so it takes the space left on the bar.
        statusBar()->addWidget(panel, i == 3 ? 1 : 0);
        m_panels << panel;
        if (i < 3) {
            // A thin line between panels.
            auto *line = new QFrame(this);
            line->setObjectName(QStringLiteral("StatusSeparator%1").arg(i + 1));
            line->setFrameShape(QFrame::VLine);
            line->setFrameShadow(QFrame::Plain);
            QPalette pal = line->palette();
            pal.setColor(QPalette::WindowText, zq::widgets::look::lineColor());
            line->setPalette(pal);
            statusBar()->addWidget(line);
        }
    }
}

void TfrmMain::loadPermissions()
{
    // Cleared first so a repeated call keeps no old grants. The administrator keeps an empty set,
    // because both menus and tiles enable everything for that user.
    m_granted.clear();
    const SessionInfo &s = sessionInfo();
    if (s.isAdministrator())
        return;
    ClientDataSet &tmpl = m_data.Tmpl();
    if (tmpl.isActive())
        tmpl.close();
    // The group code is put into the text with QuotedStr instead of being passed as a parameter,
    // so the parameter list is cleared.
    tmpl.setCommandText(QStringLiteral("select * from Sys_GroupFuncRight where UserGroupNo = ") +
                        QuotedStr(s.userGroup));
    tmpl.setParams({});
    tmpl.open();
    // All rows are fetched before recordCount is read, so the loop covers the whole result. If
    // there is no ObjectName column, nothing is granted.
    tmpl.fetchAll();
    if (auto *object = tmpl.findField(QStringLiteral("ObjectName")))
        for (int row = 0; row < tmpl.recordCount(); ++row)
            m_granted.insert(tmpl.valueAt(row, object->index()).toString());
    tmpl.close();
}

void TfrmMain::applyMenuPermissions()
{
    const bool admin = sessionInfo().isAdministrator();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        // Only entries named "mnu..." are governed by permission rows (exact, case-sensitive).
        if (!it.key().startsWith(QLatin1String("mnu")))
            continue;
        // For other users an entry is enabled only if its exact name has a permission row. Entries
        // not starting with "mnu" keep their current state.
        it.value()->setEnabled(admin || m_granted.contains(it.key()));
    }
}

TfrmMDIClient *TfrmMain::createNavigator()
{
    // Created only once; later calls return the same navigator.
    if (m_navigator)
        return m_navigator;
    m_navigator = new TfrmMDIClient([this](const QString &name) { runMenuEntry(name); });
    m_navigatorWindow =
        new QMdiSubWindow(m_mdi, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_navigatorWindow->setObjectName(QStringLiteral("NavigatorWindow"));
    m_navigatorWindow->setWidget(m_navigator);
    m_navigatorWindow->setWindowTitle(m_navigator->windowTitle());
    m_navigatorWindow->setOption(QMdiSubWindow::RubberBandResize, false);
    m_navigatorWindow->setOption(QMdiSubWindow::RubberBandMove, false);
    m_navigatorWindow->setWindowIcon(zq::widgets::namedIcon(QStringLiteral("home")));
    // No system buttons, no closing; its place and size follow the work area.
    m_navigatorWindow->setSystemMenu(nullptr);
    // The sub-window filter handles close, minimise and move events; the viewport filter handles
    // resize.
    m_navigatorWindow->installEventFilter(this);
    m_mdi->viewport()->installEventFilter(this);
    m_mdi->addSubWindow(m_navigatorWindow);
    // Tiles are checked against the same grant set as the menus.
    m_navigator->applyPermissions(sessionInfo().isAdministrator(), m_granted);
    placeNavigator();
    m_navigatorWindow->show();
    return m_navigator;
}

QRect TfrmMain::navigatorPlace() const
{
    const QSize area = m_mdi->viewport()->size();
    // frame is the sub-window's decoration: its size minus its widget's size. It is empty before
    // the sub-window exists.
    const QSize frame =
        m_navigatorWindow ? m_navigatorWindow->size() - m_navigatorWindow->widget()->size() : QSize();
    const QSize least = QSize(TfrmMDIClient::kClientWidth, TfrmMDIClient::kClientHeight) + frame;
    // The work area less a margin, within the navigator's least and largest sizes.
    QSize size(area.width() - 2 * kNavigatorMargin, area.height() - 2 * kNavigatorMargin);
    // Worked example: a 1920x1000 viewport with an 8x30 frame gives 1896x976, which is bounded to
    // 1288x890. Then left = (1920-1288)/2 = 316 and top = min(12, 110) = 12. If the least size is
    // larger than the viewport, left and top both drop to 0.
    size = size.boundedTo(QSize(kNavigatorMaxWidth, kNavigatorMaxHeight) + frame).expandedTo(least);
    const int left = qMax(0, (area.width() - size.width()) / 2);
    const int top = qMax(0, qMin(kNavigatorMargin, area.height() - size.height()));
    return QRect(QPoint(left, top), size);
}

void TfrmMain::placeNavigator()
{
    // The flag blocks a new placement from starting while one is under way. The equality check
    // below ends the queued call that follows this code's own move.
    if (!m_navigatorWindow || m_placingNavigator)
        return;
    const QRect place = navigatorPlace();
    if (m_navigatorWindow->geometry() == place)
        return;
    m_placingNavigator = true;
    m_navigatorWindow->setFixedSize(place.size());
    m_navigatorWindow->move(place.topLeft());
    m_placingNavigator = false;
}

QAction *TfrmMain::menuAction(const QString &name) const
{
    return m_actions.value(name);
}

QMenu *TfrmMain::subMenu(const QString &name) const
{
    return m_menus.value(name);
}

void TfrmMain::runMenuEntry(const QString &name)
{
    const MenuEntry *e = zq::schema::findMenuEntry(name);
    // Unknown names and sub-menu parents do nothing.
    if (!e || e->isParent)
        return;
    if (name == QLatin1String("Exit_mnu")) {
        close();
        return;
    }
    if (name == QLatin1String("HelpBook_mnu")) {
        // The manual ships inside the program and opens in its own window.
        zq::widgets::HelpWindow::showPage(QStringLiteral("index.html"));
        return;
    }
    // Every other entry opens the window class, mode and name that the registry gives it, through
    // runAction with this window as context.
    zq::widgets::runAction(this, [&] { ShowModalByClass(e->windowClass, e->mode, e->name, this); });
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // The navigator cannot be closed or minimised; it ends with the main window.
    if (watched == m_navigatorWindow && !m_exitConfirmed) {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        // Minimising is undone at once.
        if (event->type() == QEvent::WindowStateChange && m_navigatorWindow->isMinimized()) {
            m_navigatorWindow->showNormal();
            return true;
        }
        // Dragged away: back into the work area.
        if (event->type() == QEvent::Move)
            QMetaObject::invokeMethod(this, &TfrmMain::placeNavigator, Qt::QueuedConnection);
    }
    if (m_navigatorWindow && watched == m_mdi->viewport() && event->type() == QEvent::Resize)
        placeNavigator();
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show reads the defaults.
    if (!m_defaultsRead) {
        m_defaultsRead = true;
        // Never let an exception leave an event handler; the defaults stay 0.
        zq::widgets::runAction(this, [this] { readSessionDefaults(); });
    }
}

void TfrmMain::readSessionDefaults()
{
    SessionInfo &s = sessionInfo();
    // Each default comes from the first row of its table. If the text does not convert, toLongLong
    // gives 0.
    s.defaultWarehouseId = VarToText(QueryValue(QStringLiteral("select Top 1 ID from CK "))).toLongLong();
    s.defaultSupplierId = VarToText(QueryValue(QStringLiteral("select Top 1 ID from GYS "))).toLongLong();
    s.defaultCustomerId = VarToText(QueryValue(QStringLiteral("select Top 1 ID from KH "))).toLongLong();
    s.defaultEmployeeName = QueryValue(QStringLiteral("select Top 1 XM from YG ")).toString();
}

bool TfrmMain::confirmExit()
{
    zq::widgets::MessageRequest request;
    request.kind = zq::widgets::MessageKind::Information;
    request.text = QStringLiteral("确实要退出系统吗？");
    request.title = QStringLiteral("退出系统");
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.defaultButton = QMessageBox::Yes;
    request.parent = this;
    if (zq::widgets::messages().show(request) != QMessageBox::Yes)
        return false;
    // A disconnect that throws a std::exception asks the event loop to exit with status 1. The
    // function still returns true, so the close goes ahead.
    try {
        m_data.disconnectServer();
    } catch (const std::exception &) {
        QCoreApplication::exit(1);
    }
    return true;
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // After acceptance, m_exitConfirmed stops the question from being asked again and releases the
    // navigator's close filter.
    if (!m_exitConfirmed && !confirmExit()) {
        event->ignore();
        return;
    }
    m_exitConfirmed = true;
    event->accept();
}

} // namespace zq::session
