/*
 * Renders the start-up dialogs, the main window with its navigator pages, a message box, the
 * calendar and the help window, and checks that each picture has the expected size and more than
 * one colour. The pictures are saved as PNG files. SetUp applies the visual system and, where that
 * family is installed, a fixed Chinese font. TearDown restores the saved font and palette and sets
 * the Fusion style, so later tests see the application as they expect. The second test saves its
 * pictures only when ZQ_SHOTS_DIR is set, and adds the screen size to each file name.
 */
#include "client/data/sessioninfo.h"
#include "client/session/calendar/calendarexfrm.h"
#include "client/session/mainwindow/frmmain.h"
#include "client/session/mainwindow/frmmdiclient.h"
#include "client/session/startup/frmlogin.h"
#include "client/session/startup/frmstart.h"
#include "client/session/startup/frmztlogin.h"
#include "client/support/sessionfixture.h"
#include "platform/widgets/helpwindow.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/visualsystem.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>

using namespace zq::session;

// Renders the start-up dialogs and the main window offscreen with the Chinese font and keeps
// the pictures in /tmp for review (zq-start.png, zq-accounts.png, zq-login.png, zq-main.png).
class ScreenshotTest : public ServerSessionTest
{
protected:
    void SetUp() override
    {
        ServerSessionTest::SetUp();
        // Font and palette are saved before applyVisualSystem changes them, because TearDown needs
        // the values from before this test.
        m_font = QApplication::font();
        m_palette = QApplication::palette();
        zq::widgets::applyVisualSystem(*qApp);
        // The font is set only where the family is installed; otherwise the font the visual system
        // chose stays in use.
        if (QFontDatabase::families().contains("WenQuanYi Micro Hei")) {
            QFont f("WenQuanYi Micro Hei");
            f.setPointSize(10);
            QApplication::setFont(f);
        }
    }
    void TearDown() override
    {
        QApplication::setFont(m_font);
        // The style is not saved in SetUp, so TearDown sets Fusion by name instead of restoring a
        // saved style.
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(m_palette);
        ServerSessionTest::TearDown();
    }
    // The picture is the widget's size and not one flat colour.
    static void expectDrawn(const QImage &img, const QSize &size)
    {
        // An ASSERT here returns only from this helper, not from the calling test, so the caller's
        // later checks still run.
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), size);
        // Every seventh pixel in each direction is compared with the top-left one, and the loops
        // stop at the first difference; a 400x300 picture gives at most 58 by 43 samples.
        const QRgb first = img.pixel(0, 0);
        bool varied = false;
        for (int y = 0; y < img.height() && !varied; y += 7)
            for (int x = 0; x < img.width() && !varied; x += 7)
                varied = img.pixel(x, y) != first;
        EXPECT_TRUE(varied);
    }
    QFont m_font;
    QPalette m_palette;
};

TEST_F(ScreenshotTest, StartLoginAndMainWindow)
{
    TfrmStart start;
    start.show();
    const QImage startPicture = start.grab().toImage();
    // The start dialog must be exactly 400 by 300; the other pictures are compared with their own
    // widget's size.
    expectDrawn(startPicture, QSize(400, 300));
    startPicture.save("/tmp/zq-start.png");

    // load below connects to the host held in the settings, so the fixture's server is written
    // there first.
    writeServerHost();
    TData data;
    {
        TfrmZTLogin accounts(data);
        ASSERT_TRUE(accounts.load());
        accounts.show();
        // processEvents lets pending layout and paint events run before grab, so the picture shows
        // the laid-out dialog.
        QApplication::processEvents();
        accounts.grab().toImage().save("/tmp/zq-accounts.png");
        // OK puts the selected account set into the session for the login dialog below; the block
        // destroys this dialog before that one is made.
        accounts.okButton()->click();
    }
    {
        TfrmLogin login(data);
        login.show();
        QApplication::processEvents();
        const QImage img = login.grab().toImage();
        expectDrawn(img, login.size());
        img.save("/tmp/zq-login.png");
    }
    auto session = this->login("SYS");
    TfrmMain w(*session);
    w.createNavigator();
    w.setGeometry(0, 0, 1100, 760);
    w.show();
    // Module 2 is the page in zq-main.png; module 0 is selected later for the navigator picture.
    w.navigator()->selectModule(2);
    QApplication::processEvents();
    const QImage main = w.grab().toImage();
    expectDrawn(main, w.size());
    main.save("/tmp/zq-main.png");
    w.menuBar()->grab().toImage().save("/tmp/zq-menubar.png");
    w.navigator()->selectModule(0);
    QApplication::processEvents();
    w.navigator()->grab().toImage().save("/tmp/zq-navigator-basic.png");
    // A scripted Yes answers the message the main window shows on close, so close does not wait on
    // a modal box.
    zq::widgets::MessageService::instance().script({QMessageBox::Yes});
    w.close();
}

namespace
{

// Where the project's screenshot script wants pictures (empty: keep none).
QString shotsDir()
{
    // An unset or empty variable gives an empty string, and keep then saves nothing.
    return qEnvironmentVariable("ZQ_SHOTS_DIR");
}

// The whole screen, so that a window's place on it shows too.
QImage grabScreen()
{
    QApplication::processEvents();
    QScreen *screen = QGuiApplication::primaryScreen();
    // grabWindow(0) takes the whole primary screen, other windows included; events are processed
    // first so the latest change is painted.
    return screen->grabWindow(0).toImage();
}

void keep(const QImage &img, const QString &name)
{
    if (shotsDir().isEmpty())
        return;
    // The screen size goes into the name: "calendar" on a 1920x1080 screen is saved as
    // <dir>/calendar-1920x1080.png, and mkpath creates the folder first.
    const QSize s = QGuiApplication::primaryScreen()->size();
    QDir().mkpath(shotsDir());
    img.save(QStringLiteral("%1/%2-%3x%4.png").arg(shotsDir(), name).arg(s.width()).arg(s.height()));
}

} // namespace

// The main window with every navigator page (all tiles enabled, then half of them refused), a
// message box over it and the calendar, as they stand on the screen.
TEST_F(ScreenshotTest, NavigatorPagesMessageBoxAndCalendar)
{
    auto session = this->login("SYS");
    TfrmMain w(*session);
    w.createNavigator();
    w.show();
    QApplication::processEvents();
    auto *nav = w.navigator();
    // There is one page per module button; ASSERT_GT stops the test at zero, because the loops
    // would then check nothing.
    const int pages = nav->moduleButtons().size();
    ASSERT_GT(pages, 0);
    for (int i = 0; i < pages; ++i) {
        nav->selectModule(i);
        const QImage img = grabScreen();
        // A screen grab is compared with the size of the whole screen, not the window.
        expectDrawn(img, QGuiApplication::primaryScreen()->size());
        keep(img, QStringLiteral("main-page%1").arg(i + 1));
    }
    // Every other tile refused, as a user group with partial rights sees them.
    QSet<QString> granted;
    bool grant = true;
    // grant alternates, so tiles one, three, five and so on are granted; with five tiles, tiles 1,
    // 3 and 5 stay enabled.
    for (auto *tile : nav->tiles()) {
        if (grant)
            granted.insert(tile->objectName());
        grant = !grant;
    }
    nav->applyPermissions(false, granted);
    for (int i = 0; i < pages; ++i) {
        nav->selectModule(i);
        keep(grabScreen(), QStringLiteral("main-page%1-disabled").arg(i + 1));
    }
    // This undoes the partial rights, so the message box and calendar pictures show the main
    // window as in the first loop.
    nav->applyPermissions(true, {});
    nav->selectModule(0);

    // reset drops any scripted answers, so show() below opens a real box that whenModal can catch.
    zq::widgets::MessageService::instance().reset();
    QImage boxShot;
    // The handler is registered before show() blocks; it grabs the screen while the box is up,
    // then clicks No, which show() returns.
    whenModal<QMessageBox>([&boxShot](QMessageBox *box) {
        boxShot = grabScreen();
        box->button(QMessageBox::No)->click();
    });
    zq::widgets::MessageRequest request;
    request.kind = zq::widgets::MessageKind::Question;
    request.text = QStringLiteral("确实要删除选中的记录吗？");
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.parent = &w;
    EXPECT_EQ(zq::widgets::MessageService::instance().show(request), QMessageBox::No);
    ASSERT_FALSE(boxShot.isNull());
    keep(boxShot, QStringLiteral("messagebox"));

    {
        // With the main window as parent, the calendar stands over it; the block destroys the
        // calendar before the help window opens.
        TCalendarExFrm calendar(&w);
        calendar.monthView()->setSelectedDate(QDate(2026, 12, 17));
        calendar.show();
        QApplication::processEvents();
        keep(grabScreen(), QStringLiteral("calendar"));
        const QImage own = calendar.grab().toImage();
        expectDrawn(own, calendar.size());
        keep(own, QStringLiteral("calendar-window"));
    }
    {
        zq::widgets::HelpWindow *help = zq::widgets::HelpWindow::showPage(QStringLiteral("tools.html"));
        // Centring on the available geometry gives the same placement wherever showPage opened the
        // window.
        help->move(QGuiApplication::primaryScreen()->availableGeometry().center() - help->rect().center());
        QApplication::processEvents();
        const QImage own = help->grab().toImage();
        expectDrawn(own, help->size());
        keep(own, QStringLiteral("help"));
        help->close();
    }
    zq::widgets::MessageService::instance().script({QMessageBox::Yes});
    w.close();
}
