/*
 * Checks the main window built on a logged-in session. It covers which menu entries and navigator
 * tiles a group's permission rows enable, the status bar and session defaults, and the department
 * scope that limits warehouses and departments. It also covers the navigator's module pages,
 * placement and pictures, and how entries open windows, help and the exit question. Test groups
 * and users are written into the database with makeGroup before logging in as them. Window classes
 * can be replaced by a test's own factory, and message boxes are answered by replies queued in
 * advance with messages().script.
 */
#include "client/data/datahelpers.h"
#include "client/data/global.h"
#include "client/data/sessioninfo.h"
#include "client/session/mainwindow/frmmain.h"
#include "client/session/mainwindow/frmmdiclient.h"
#include "client/session/mainwindow/windowfactory.h"
#include "client/session/startup/frmstart.h"
#include "client/support/sessionfixture.h"
#include "platform/widgets/helpwindow.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/pagecontrol.h"
#include "schema/windowregistry.h"

#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

using namespace zq::session;

using zq::widgets::messages;

class MainWindowTest : public ServerSessionTest
{
protected:
    // A group with the given permission rows and a user in it (password empty).
    void makeGroup(const QString &group, const QString &user, int department, const QStringList &objects)
    {
        adminSql(QStringLiteral("insert into AppUserGroup (gName, gMemo, bmid) values ('%1', '', %2)")
                     .arg(group)
                     .arg(department));
        // The user's ID is derived from its code: 1000 plus the hash modulo 100000. It therefore
        // lies between 1000 and 100999, and the same code gets the same ID within a run.
        const qint64 id = 1000 + (qHash(user) % 100000);
        adminSql(
            QStringLiteral(
                "insert into AppUser (ID, uCode, uName, uPassword, gName) values (%1, '%2', '%2', '', '%3')")
                .arg(id)
                .arg(user, group));
        // Each object gets its own node number, N1, N2 and so on, in list order, and every row
        // grants the same four function items.
        int node = 0;
        for (const QString &o : objects)
            adminSql(QStringLiteral("insert into Sys_GroupFuncRight (CompanyCode, UserGroupNo, FuncNodeNo, "
                                    "ObjectName, FuncItems, "
                                    "RightDate) values ('ZQ', '%1', 'N%2', '%3', "
                                    "'Insert,Delete,Auditing1,Print', '2026-01-01')")
                         .arg(group)
                         .arg(++node)
                         .arg(o));
    }
    // If the entry is missing, the test is marked failed and the entry is reported as disabled.
    bool enabled(TfrmMain &w, const char *name)
    {
        QAction *a = w.menuAction(QString::fromUtf8(name));
        EXPECT_NE(a, nullptr) << name;
        return a && a->isEnabled();
    }
    bool tileEnabled(TfrmMain &w, const char *name)
    {
        NavigatorTileWidget *t = w.navigator()->tile(QString::fromUtf8(name));
        EXPECT_NE(t, nullptr) << name;
        return t && t->isEnabled();
    }
};

TEST_F(MainWindowTest, AdministratorSeesEverythingAndTheStatusBar)
{
    auto data = login("SYS");
    TfrmMain w(*data);
    w.createNavigator();
    for (const auto &e : zq::schema::menuEntries())
        EXPECT_TRUE(w.menuAction(e.name) && w.menuAction(e.name)->isEnabled()) << e.name.toStdString();
    for (NavigatorTileWidget *t : w.navigator()->tiles())
        EXPECT_TRUE(t->isEnabled()) << t->objectName().toStdString();

    const auto panels = w.statusPanels();
    // There are four panels: account set, operator and date with fixed widths, and a last one that
    // only has a minimum width.
    ASSERT_EQ(panels.size(), 4);
    EXPECT_EQ(panels[0]->text(), "帐套：演示帐套");
    EXPECT_EQ(panels[1]->text(), "操作员：" + sessionInfo().userName);
    EXPECT_EQ(panels[2]->text(), "时间：" + QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(panels[0]->width(), 180);
    EXPECT_EQ(panels[1]->width(), 120);
    EXPECT_EQ(panels[2]->width(), 110);
    EXPECT_GE(panels[3]->minimumWidth(), 50);
    EXPECT_EQ(w.windowTitle(), "智启进销存管理系统");

    // Menu order, separators and captions come from the registry.
    QMenu *file = w.subMenu("File_mnu");
    ASSERT_NE(file, nullptr);
    QStringList shown;
    for (QAction *a : file->actions())
        shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Each "-" stands for a separator. Some captions carry trailing spaces, and the comparison is
    // exact.
    EXPECT_EQ(shown,
              QStringList({"期初录入    ", "Excel数据导入", "-", "备份数据", "恢复数据", "-", "用户管理",
                           "更换密码", "权限分配", "-", "帐套管理", "系统设置", "-", "退出系统"}));
    EXPECT_EQ(w.subMenu("mnuXsBb")->actions().size(), 9 + 3);

    // Work area and session defaults.
    EXPECT_EQ(sessionInfo().workTop, w.y() + 15);
    EXPECT_EQ(sessionInfo().workWidth, w.width() - 20);
    w.show();
    // The defaults are checked only after show(), and the default warehouse must be the first ID
    // the CK table returns.
    EXPECT_EQ(sessionInfo().defaultWarehouseId, QueryValue("select top 1 ID from CK").toLongLong());
    EXPECT_GT(sessionInfo().defaultWarehouseId, 0);
    EXPECT_GT(sessionInfo().defaultCustomerId, 0);
    EXPECT_GT(sessionInfo().defaultSupplierId, 0);
    EXPECT_FALSE(sessionInfo().defaultEmployeeName.isEmpty());
    // Closing asks for confirmation, and the queued Yes lets the window close.
    messages().script({QMessageBox::Yes});
    w.close();
}

TEST_F(MainWindowTest, GroupWithOnlyPurchaseReceipts)
{
    // The group has department 3 and a single grant, for mnuCgsh. Only that document entry and its
    // tile turn on, while entries that need no permission (password, exit, the purchase parent
    // menu and help) stay enabled.
    makeGroup("仅入库组", "U_CGSH", 3, {"mnuCgsh"});
    auto data = login("U_CGSH");
    TfrmMain w(*data);
    w.createNavigator();
    EXPECT_TRUE(enabled(w, "mnuCgsh"));
    EXPECT_FALSE(enabled(w, "mnuCgdd"));
    EXPECT_FALSE(enabled(w, "mnuCgth"));
    EXPECT_TRUE(enabled(w, "Password_mnu"));
    EXPECT_TRUE(enabled(w, "Exit_mnu"));
    EXPECT_TRUE(enabled(w, "Cg_mnu"));
    EXPECT_TRUE(enabled(w, "HelpBook_mnu"));
    for (NavigatorTileWidget *t : w.navigator()->tiles())
        EXPECT_EQ(t->isEnabled(), t->objectName() == "mnuCgsh") << t->objectName().toStdString();
}

TEST_F(MainWindowTest, CustomerMenuAndTileAreGrantedApart)
{
    makeGroup("客户组", "U_KH", 3, {"mnuKh"});
    auto data = login("U_KH");
    TfrmMain w(*data);
    w.createNavigator();
    EXPECT_TRUE(enabled(w, "mnuKh"));
    // The customer entry is named mnuKh but its tile mnuKH, and a grant for the menu leaves the
    // tile off, so the tile is matched by its own name.
    EXPECT_FALSE(tileEnabled(w, "mnuKH"));
}

TEST_F(MainWindowTest, GroupWithoutRowsKeepsOnlyNonPermissionEntries)
{
    makeGroup("空组", "U_NONE", 3, {});
    auto data = login("U_NONE");
    TfrmMain w(*data);
    w.createNavigator();
    // With no rows at all, exactly the entries whose names start with "mnu" are disabled. Others,
    // such as N3, stay enabled in the menu while their tile is off.
    for (const auto &e : zq::schema::menuEntries())
        EXPECT_EQ(w.menuAction(e.name)->isEnabled(), !e.name.startsWith("mnu")) << e.name.toStdString();
    EXPECT_TRUE(enabled(w, "N3"));
    EXPECT_FALSE(tileEnabled(w, "N3"));
    EXPECT_FALSE(enabled(w, "mnuXsBb")); // a disabled parent closes its whole sub-menu
    EXPECT_FALSE(enabled(w, "mnuQcData"));
    EXPECT_FALSE(tileEnabled(w, "mnuPassword")); // the tile is governed by its own name
    EXPECT_TRUE(enabled(w, "Password_mnu"));
    // A disabled tile ignores clicks.
    bool opened = false;
    // A factory that only records being called is registered under the window class, so the click
    // can be checked without a real window. It is unregistered again afterwards.
    RegisterWindowClass("TfrmSalOuntWork", [&opened](const WindowRequest &) -> QDialog * {
        opened = true;
        return nullptr;
    });
    w.navigator()->tile("N3")->click();
    EXPECT_FALSE(opened);
    UnregisterWindowClass("TfrmSalOuntWork");
}

TEST_F(MainWindowTest, LowerCaseSysIsTheAdministratorToo)
{
    auto data = login("SYS");
    // The code is lowered and the group set to one that does not exist, so only the code can make
    // this user the administrator.
    sessionInfo().userCode = "sys";
    sessionInfo().userGroup = "空组-不存在";
    TfrmMain w(*data);
    w.createNavigator();
    EXPECT_TRUE(enabled(w, "mnuCgsh"));
    EXPECT_TRUE(tileEnabled(w, "mnuKH"));
    // The administrator's list of granted objects is empty, yet every entry and tile above is
    // enabled.
    EXPECT_TRUE(w.grantedObjects().isEmpty());
    ASSERT_NE(TGlobal::instance(), nullptr);
    EXPECT_EQ(SystemRights().CkSql, " select * from CK "); // no scope for the administrator
}

TEST_F(MainWindowTest, DepartmentScopeLimitsWarehousesAndDepartments)
{
    auto data = login("XS01"); // the demo's sales group: department 4 with 5 and 6 below it
    TfrmMain w(*data);
    TSystemFunctionRight &rights = SystemRights();
    // The scope is the group's department and the ones below it, as a comma list ready for an SQL
    // in clause. The Ck and Bm datasets take their command text from these rights.
    EXPECT_EQ(rights.DeptIds, "4,5,6");
    EXPECT_EQ(data->Ck().commandText(), rights.CkSql);
    EXPECT_EQ(data->Bm().commandText(), rights.BmSql);
    data->Ck().open();
    EXPECT_EQ(data->Ck().recordCount(),
              int(QueryValue("select count(*) from CK where F1 in (4,5,6)").toLongLong()));
    data->Ck().close();
    data->Bm().open();
    EXPECT_EQ(data->Bm().recordCount(), 3);
    data->Bm().close();
    // Department names are quoted and comma-separated for the same kind of in clause.
    EXPECT_EQ(rights.ScopeDepartmentNames(), "'销售部','销售一部','销售二部'");
    // Rights of a window the group holds.
    rights.LoadObjectRights(sessionInfo().userGroup, sessionInfo().userCode, data->Tmp(), "N3");
    EXPECT_TRUE(rights.CanInsert);
    rights.LoadObjectRights(sessionInfo().userGroup, sessionInfo().userCode, data->Tmp(), "mnuCgsh");
    // The second LoadObjectRights call changes the flags left by the first: for mnuCgsh, insert
    // and print are both off.
    EXPECT_FALSE(rights.CanInsert);
    EXPECT_FALSE(rights.CanPrint);
    // Pickers offer to add items only to groups that may open the item list.
    EXPECT_TRUE(rights.AccessibleObjects.contains("mnuHp"));
    EXPECT_FALSE(rights.AccessibleObjects.contains("mnuCgsh"));
}

TEST_F(MainWindowTest, GroupWithoutDepartmentSeesNoWarehouse)
{
    // With department 99 the scope becomes "-1", which keeps each in clause valid SQL while
    // matching no rows.
    makeGroup("无部门组", "U_NODEPT", 99, {"mnuCk"});
    auto data = login("U_NODEPT");
    TfrmMain w(*data);
    EXPECT_EQ(SystemRights().DeptIds, "-1");
    data->Ck().open(); // valid SQL, no rows
    EXPECT_TRUE(data->Ck().isEmpty());
    data->Ck().close();
    // BmFrom is a from clause on its own, so it can be counted directly, and it must yield no rows
    // either.
    EXPECT_EQ(QueryValue("select count(*) from " + SystemRights().BmFrom).toLongLong(), 0);
    EXPECT_EQ(
        QueryValue("select count(*) from YG where XM in (" + SystemRights().ScopeDepartmentNames() + ")")
            .toLongLong(),
        0);
}

TEST_F(MainWindowTest, ModuleButtonsSwitchPagesAndMarkTheChosenOne)
{
    auto data = login("SYS");
    TfrmMain w(*data);
    TfrmMDIClient *nav = w.createNavigator();
    EXPECT_EQ(nav->windowTitle(), "业务导航");
    // Never smaller than the board's first size; it grows with the work area (see below).
    EXPECT_GE(nav->width(), 667);
    EXPECT_GE(nav->height(), 503);
    EXPECT_EQ(nav->currentModule(), 0);
    EXPECT_FALSE(nav->pages()->tabsVisible());
    auto buttons = nav->moduleButtons();
    ASSERT_EQ(buttons.size(), 10);
    for (int round = 0; round < 2; ++round) { // a second click adds no further blanks
        buttons[4]->click();
        EXPECT_EQ(nav->currentModule(), 4);
        EXPECT_EQ(nav->pages()->currentIndex(), 4);
        // The chosen button is 107 wide and has trailing spaces in its text. An unchosen one is 83
        // wide and keeps its plain text.
        EXPECT_EQ(buttons[4]->text(), "库存管理   ");
        EXPECT_EQ(buttons[4]->width(), 107);
        EXPECT_EQ(buttons[0]->text(), "基本资料");
        EXPECT_EQ(buttons[0]->width(), 83);
        const QRect g = buttons[4]->geometry();
        // The highlight frame starts 4 pixels left of and above the chosen button and reaches 2
        // past its right edge and 3 below it. For example, a 107 × 30 button at (100, 20) gives a
        // frame at (96, 16) of 113 × 37.
        EXPECT_EQ(nav->highlightFrame()->geometry(),
                  QRect(g.left() - 4, g.top() - 4, g.width() + 6, g.height() + 7));
    }
    // Chosen and unchosen buttons differ in the background colour named in their style sheets.
    EXPECT_TRUE(buttons[0]->styleSheet().contains("#eff4ff"));
    EXPECT_TRUE(buttons[4]->styleSheet().contains("#ffffff"));
}

TEST_F(MainWindowTest, TilesAndMenuEntriesOpenTheirWindowsByClass)
{
    auto data = login("SYS");
    TfrmMain w(*data);
    TfrmMDIClient *nav = w.createNavigator();
    QStringList opened;
    // The factory records the mode and menu name of each request. The dialog it returns accepts
    // itself once the event loop runs, so every trigger returns without interaction.
    RegisterWindowClass("TFrmPdWork", [&opened](const WindowRequest &r) -> QDialog * {
        opened << r.mode + "/" + r.menuName;
        auto *dlg = new QDialog(r.parent);
        QTimer::singleShot(0, dlg, &QDialog::accept);
        return dlg;
    });
    nav->tile("mnuKctz")->click();
    w.menuAction("N12")->trigger();
    w.menuAction("mnuKcpd")->trigger();
    // One class serves all three entries, and the mode comes from the entry: the tile mnuKctz asks
    // for KCTZ, while N12 and mnuKcpd both ask for KCPD.
    EXPECT_EQ(opened, QStringList({"KCTZ/mnuKctz", "KCPD/N12", "KCPD/mnuKcpd"}));
    UnregisterWindowClass("TFrmPdWork");
    // A window nobody provides yet says so.
    EXPECT_FALSE(IsWindowClassRegistered("TfrmCust"));
    w.menuAction("mnuKh")->trigger();
    EXPECT_EQ(messages().last().text, "此功能尚未提供");
    // The about window is the start picture, closed by a click.
    registerAllWindows();
    whenModal<TfrmStart>([](TfrmStart *start) {
        EXPECT_TRUE(start->closeOnClick());
        QTest::mouseClick(start, Qt::LeftButton);
    });
    w.menuAction("About_mnu")->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowTest, ExitAsksAndNoChangesNothing)
{
    auto data = login("SYS");
    auto *w = new TfrmMain(*data);
    w->createNavigator();
    w->show();
    // The No answer makes close() return false and keeps the window and the connection. The Yes
    // given later through the exit entry hides the window and disconnects.
    messages().script({QMessageBox::No});
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(data->isConnected());
    EXPECT_EQ(messages().last().text, "确实要退出系统吗？");
    EXPECT_EQ(messages().last().title, "退出系统");
    EXPECT_EQ(messages().last().kind, zq::widgets::MessageKind::Information);
    // The navigator cannot be closed on its own.
    w->navigator()->parentWidget()->close();
    EXPECT_TRUE(w->navigator()->isVisible());
    messages().script({QMessageBox::Yes});
    w->menuAction("Exit_mnu")->trigger();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(data->isConnected());
    delete w;
    EXPECT_EQ(TGlobal::instance(), nullptr); // the permission object goes with the window
}

TEST_F(MainWindowTest, NavigatorFillsTheWorkAreaAndStaysInIt)
{
    auto data = login("SYS");
    TfrmMain w(*data);
    TfrmMDIClient *nav = w.createNavigator();
    // The main window is sized and shown, and events are processed, before the navigator's frame
    // is read.
    w.setGeometry(0, 0, 1000, 700);
    w.show();
    QApplication::processEvents();
    QMdiSubWindow *frame = w.navigatorWindow();
    ASSERT_NE(frame, nullptr);
    const QSize smallSize = nav->size();
    EXPECT_EQ(frame->geometry(), w.navigatorPlace());
    EXPECT_TRUE(w.workArea()->viewport()->rect().contains(frame->geometry()));

    // A larger main window: a larger navigator with larger pictures, still inside.
    w.setGeometry(0, 0, 1800, 1000);
    QApplication::processEvents();
    EXPECT_GT(nav->width(), smallSize.width());
    EXPECT_GT(nav->height(), smallSize.height());
    // At the larger size the tile pictures are 64 pixels.
    EXPECT_EQ(nav->itemPictureSize(), 64);
    EXPECT_TRUE(w.workArea()->viewport()->rect().contains(frame->geometry()));

    // Dragged out of reach: it comes back.
    frame->move(-600, 900);
    // Two rounds of event processing run before the frame's place is checked again.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(frame->geometry(), w.navigatorPlace());
    messages().script({QMessageBox::Yes});
    w.close();
}

TEST_F(MainWindowTest, NavigatorHeadingsSayWhatThePageHolds)
{
    auto data = login("SYS");
    TfrmMain w(*data);
    TfrmMDIClient *nav = w.createNavigator();
    struct Case {
        int module;
        QStringList headings;
    };
    // Module indexes are the navigator's page numbers. A page must show exactly the headings
    // listed, in order, and an empty list means no heading at all.
    const Case cases[] = {
        {0, {}},               // 基本资料: item tiles only
        {2, {"报表"}},         // 销售管理: documents as items, reports as a list
        {3, {"单据", "报表"}}, // 应收应付: receipts and payments are documents, not reports
        {6, {"报表"}},         // 人事管理
        {8, {"报表"}},         // 财务管理
    };
    for (const Case &c : cases)
        EXPECT_EQ(nav->sectionHeadings(c.module), c.headings) << c.module;
    for (int i = 0; i < nav->moduleButtons().size(); ++i)
        EXPECT_FALSE(nav->sectionHeadings(i).contains("单据与报表"));
    // The receipt tile wears its document's picture, not a report's.
    EXPECT_EQ(zq::widgets::iconNameForWindow(nav->tile("FrameReport5")->menuName()), "doc-in");
    // Refused tiles look alike on every page: grey picture, still drawn.
    nav->applyPermissions(false, {});
    for (NavigatorTileWidget *t : nav->tiles()) {
        const QImage img = t->picture().toImage();
        ASSERT_FALSE(img.isNull()) << t->objectName().toStdString();
        int visible = 0, coloured = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                if (qAlpha(c) == 0)
                    continue;
                ++visible;
                coloured += qRed(c) != qGreen(c) || qGreen(c) != qBlue(c);
            }
        EXPECT_GT(visible, 0) << t->objectName().toStdString();
        EXPECT_EQ(coloured, 0) << t->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, SystemHelpOpensTheManualsContents)
{
    auto data = login("SYS");
    TfrmMain w(*data);
    w.createNavigator();
    w.show();
    // The help entry opens the single help window on the manual's contents page in the resources,
    // with no message box.
    w.menuAction("HelpBook_mnu")->trigger();
    zq::widgets::HelpWindow *help = zq::widgets::HelpWindow::instance();
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->browser()->source(), QUrl("qrc:/manual/index.html"));
    EXPECT_TRUE(help->browser()->toPlainText().contains("用户手册"));
    EXPECT_TRUE(messages().shown().isEmpty());
    help->close();
    messages().script({QMessageBox::Yes});
    w.close();
}
