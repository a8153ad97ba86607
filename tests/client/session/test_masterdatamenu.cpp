// Every master-data entry of the main menu and every navigator tile that runs one opens a
// working window on the demo account set: the window of its class, with rows in its grid,
// and no message on the way (in particular not "此功能尚未提供").

#include "client/masterdata/comjbzlview.h"
#include "client/masterdata/treemodelfrm.h"
#include "client/session/mainwindow/frmmain.h"
#include "client/session/mainwindow/frmmdiclient.h"
#include "client/session/mainwindow/navigatortilewidget.h"
#include "client/session/mainwindow/windowfactory.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/messageservice.h"
#include "schema/windowregistry.h"

#include <QAction>
#include <QApplication>
#include <QSet>

using namespace zq::session;

namespace
{

// The menu entries of the reference data: the whole "资料" menu and the employee file of "人事".
QList<const zq::schema::MenuEntry *> masterDataEntries()
{
    QList<const zq::schema::MenuEntry *> entries;
    for (const zq::schema::MenuEntry &e : zq::schema::menuEntries())
        if (!e.isParent && (e.parent == QLatin1String("Data_mnu") || e.name == QLatin1String("mnuYgdy")))
            entries << &e;
    return entries;
}

struct Opened {
    QString className;
    QString caption;
    int rows = -1;
};

class MasterDataMenuTest : public ServerSessionTest
{
protected:
    // Runs the trigger and reports the window it opened modally (closed again at once).
    Opened open(const std::function<void()> &trigger)
    {
        Opened opened;
        whenModal<QDialog>([&opened](QDialog *d) {
            opened.className = QString::fromLatin1(d->metaObject()->className());
            opened.caption = d->windowTitle();
            if (auto *grid = d->findChild<zq::widgets::DataGrid *>(QStringLiteral("DBGrid1")))
                opened.rows = grid->model()->rowCount();
            d->reject();
        });
        trigger();
        QApplication::processEvents();
        return opened;
    }
};

} // namespace

TEST_F(MasterDataMenuTest, EveryMasterDataEntryAndTileOpensAWorkingWindow)
{
    registerAllWindows();
    auto data = login(QStringLiteral("SYS"));
    TfrmMain w(*data);
    TfrmMDIClient *nav = w.createNavigator();
    const QList<const zq::schema::MenuEntry *> entries = masterDataEntries();
    ASSERT_GE(entries.size(), 14);

    QSet<QString> names;
    for (const zq::schema::MenuEntry *e : entries) {
        SCOPED_TRACE(e->name.toStdString());
        names.insert(e->name);
        ASSERT_TRUE(IsWindowClassRegistered(e->windowClass)) << e->windowClass.toStdString();
        QAction *action = w.menuAction(e->name);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        zq::widgets::ScriptedMessages messages;
        const Opened opened = open([action] { action->trigger(); });
        EXPECT_TRUE(messages->shown().isEmpty())
            << messages->shownTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(opened.className == QLatin1String("zq::masterdata::ComJbzlView") ||
                    opened.className == QLatin1String("zq::masterdata::TTreeModelFrm"))
            << opened.className.toStdString();
        EXPECT_FALSE(opened.caption.isEmpty());
        EXPECT_GT(opened.rows, 0) << opened.caption.toStdString();
    }

    int tiles = 0;
    for (const zq::schema::NavigatorModule &module : zq::schema::navigatorModules()) {
        for (const zq::schema::NavigatorTile &t : module.tiles) {
            if (!names.contains(t.menuName))
                continue;
            SCOPED_TRACE(t.tileName.toStdString());
            NavigatorTileWidget *tile = nav->tile(t.tileName);
            ASSERT_NE(tile, nullptr);
            zq::widgets::ScriptedMessages messages;
            const Opened opened = open([tile] { tile->click(); });
            EXPECT_TRUE(messages->shown().isEmpty())
                << messages->shownTexts().join(QLatin1Char('|')).toStdString();
            EXPECT_GT(opened.rows, 0) << opened.caption.toStdString();
            ++tiles;
        }
    }
    EXPECT_GE(tiles, 12); // the whole "基本资料" page
}
