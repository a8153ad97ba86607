// The partner, organisation and finance code tables open from their menu entries and their
// navigator tiles on the demo account set, each with its own caption and its rows.

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/masterdata/comjbzlview.h"
#include "client/masterdata/frmcomjbzl.h"
#include "client/masterdata/treemodelfrm.h"
#include "client/masterdata/treemodelpart.h"
#include "client/session/mainwindow/frmmain.h"
#include "client/session/mainwindow/frmmdiclient.h"
#include "client/session/mainwindow/windowfactory.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/messageservice.h"

#include <QAction>
#include <QDialog>

using namespace zq::session;

namespace
{

struct Entry {
    const char *menu;
    const char *tile; // nullptr: the entry has no tile
    const char *caption;
    const char *table; // the rows the window lists (all of them on the demo set as SYS)
    const char *where;
};

const Entry kEntries[] = {
    {"mnuDq", "mnuDq", "地区资料", "DQ", ""},
    {"mnuKh", "mnuKH", "客户资料", "KH", " where ZT is null or ZT = 0"},
    {"mnuGys", "mnuGys", "供应商资料", "GYS", " where ZT is null or ZT = 0"},
    {"mnuBm", "mnuBm", "部门资料", "BM", ""},
    {"mnuCj", "mnuCj", "车间资料", "CJ", ""},
    {"mnuCk", "mnuCk", "仓库资料", "CK", ""},
    {"mnuQtkcbdlx", nullptr, "其它库存变动类型资料", "QTKCBDLX", ""},
    {"mnuZh", "mnuZh", "帐户资料", "ZH", ""},
    {"mnuSrzclb", "mnuSrzclb", "收入支出类别资料", "SRZCLB", ""},
    {"mnuSfkfs", "mnuSfkfs", "收付款方式资料", "SFKFS", ""},
};

// What the window that opened showed: its caption and how many rows it listed.
struct Seen {
    QString caption;
    int rows = -1;
};

void answerWindow(Seen &seen)
{
    whenModal<QDialog>([&seen](QDialog *w) {
        seen.caption = w->windowTitle();
        if (auto *list = qobject_cast<zq::masterdata::ComJbzlView *>(w))
            seen.rows = list->part().dataSet() ? list->part().dataSet()->recordCount() : -1;
        else if (auto *tree = qobject_cast<zq::masterdata::TTreeModelFrm *>(w))
            seen.rows = tree->part().dataSet().recordCount();
        w->reject();
    });
}

} // namespace

class PartnerMenusTest : public ServerSessionTest
{
};

TEST_F(PartnerMenusTest, EveryWindowOpensFromItsMenuEntryAndItsTile)
{
    registerAllWindows();
    auto data = login(QStringLiteral("SYS"));
    TfrmMain w(*data);
    TfrmMDIClient *nav = w.createNavigator();
    for (const Entry &e : kEntries) {
        SCOPED_TRACE(e.menu);
        const int rows = QueryValue(QStringLiteral("select count(*) from %1%2")
                                        .arg(QLatin1String(e.table), QLatin1String(e.where)))
                             .toInt();
        EXPECT_GT(rows, 0);
        for (bool fromTile : {false, true}) {
            if (fromTile && !e.tile)
                continue;
            zq::widgets::ScriptedMessages messages;
            Seen seen;
            answerWindow(seen);
            if (fromTile) {
                NavigatorTileWidget *tile = nav->tile(QLatin1String(e.tile));
                ASSERT_NE(tile, nullptr);
                tile->click();
            } else {
                QAction *action = w.menuAction(QLatin1String(e.menu));
                ASSERT_NE(action, nullptr);
                action->trigger();
            }
            EXPECT_EQ(seen.caption, QString::fromUtf8(e.caption)) << (fromTile ? "tile" : "menu");
            EXPECT_EQ(seen.rows, rows) << (fromTile ? "tile" : "menu");
            EXPECT_TRUE(messages->shown().isEmpty()) << messages->shownTexts().join(u'|').toStdString();
        }
    }
}
