/*
 * Checks the static menu table from menuEntries and the navigator modules against the shape the
 * main window relies on. The table is an ordered flat list in which each entry carries a name,
 * parent, level, isParent flag, caption, separator flag, window class, mode and object type.
 * findMenuEntry looks an entry up by exact name. The two helpers rebuild a parent's children in
 * table order by scanning the whole list, so each query is linear in the table size. The tests
 * cover uniqueness and nesting, menu-bar captions, separators, which window and mode each entry
 * opens, and that navigator tiles point at existing leaf entries.
 */
#include "schema/windowregistry.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

using zq::schema::findMenuEntry;
using zq::schema::menuEntries;
using zq::schema::navigatorModules;

namespace
{

// Collects the names of parent's direct children in the order menuEntries lists them; an unknown
// name or a leaf gives an empty list, which the parent-versus-leaf check relies on.
QStringList childrenOf(const QString &parent)
{
    QStringList names;
    for (const auto &e : menuEntries())
        if (e.parent == parent)
            names << e.name;
    return names;
}

// Same scan as childrenOf, keeping only children flagged separatorBefore; the result is in menu
// order, so the expected lists in the tests must be written in that order too.
QStringList separatedBefore(const QString &parent)
{
    QStringList names;
    for (const auto &e : menuEntries())
        if (e.parent == parent && e.separatorBefore)
            names << e.name;
    return names;
}

} // namespace

// One pass in table order: seen holds every name met so far, so a repeated name trips the first
// check and a child listed before its parent fails the ASSERT.
TEST(WindowRegistry, NamesAreUniqueAndParentsPrecedeTheirChildren)
{
    QSet<QString> seen;
    for (const auto &e : menuEntries()) {
        EXPECT_FALSE(seen.contains(e.name)) << e.name.toStdString();
        // Level 0 marks a top-level menu, which must have no parent.
        if (e.level == 0) {
            EXPECT_TRUE(e.parent.isEmpty());
        } else {
            // The parent must already have been listed (menu order) and sit one level up.
            ASSERT_TRUE(seen.contains(e.parent)) << e.name.toStdString();
            // The name was already seen in the list, so a null here means lookup and list
            // disagree.
            const auto *p = findMenuEntry(e.parent);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(p->isParent) << e.parent.toStdString();
            // Levels step by exactly one, e.g. a child of a level-1 parent must be level 2.
            EXPECT_EQ(p->level + 1, e.level) << e.name.toStdString();
        }
        // A parent has children, a leaf has none.
        EXPECT_EQ(e.isParent, !childrenOf(e.name).isEmpty()) << e.name.toStdString();
        // Inserted only after the checks, so an entry is not counted as a duplicate of itself.
        seen.insert(e.name);
    }
}

// Top-level captions are gathered in table order, so the expected list fixes both the members and
// the order of the menu bar.
TEST(WindowRegistry, TopLevelMenusInOrderAndNeverPermissionControlled)
{
    QStringList captions;
    for (const auto &e : menuEntries())
        if (e.level == 0) {
            captions << e.caption;
            // No top-level name may start with mnu, while the sub-menu parents checked in the next
            // test do carry that prefix.
            EXPECT_FALSE(e.name.startsWith(QLatin1String("mnu"))) << e.name.toStdString();
        }
    EXPECT_EQ(captions, QStringList({"文件(&F)", "资料(&L)", "采购(&C)", "销售(&X)", "应收应付(&D)",
                                     "仓库(&K)", "生产(&P)", "人事(&H)", "工资(&G)", "财务(&S)", "报表(&R)",
                                     "工具(&T)", "帮助(&H)"}));
}

// Each sub-menu parent must exist, match its caption exactly (the first keeps its trailing
// spaces), sit at level 1 and have children.
TEST(WindowRegistry, SubMenuParentsKeepTheirPermissionNames)
{
    struct Case {
        const char *name;
        const char *caption;
        int level;
    };
    const Case cases[] = {
        {"mnuQcData", "期初录入    ", 1}, {"mnuDataIn", "Excel数据导入", 1}, {"mnuXsBb", "销售报表", 1},
        {"mnuCgBb", "采购报表", 1},       {"mnuYsyfBb", "应收应付报表", 1},  {"mnuKCBb", "库存报表", 1},
        {"mnuSzBb", "现金银行报表", 1},
    };
    for (const auto &c : cases) {
        const auto *e = findMenuEntry(QString::fromUtf8(c.name));
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->caption, QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(e->level, c.level);
        EXPECT_TRUE(e->isParent);
    }
    // Children are compared as ordered lists, so reordering the report sub-menus in the table
    // fails here.
    EXPECT_EQ(childrenOf("Report_mnu"),
              QStringList({"mnuXsBb", "mnuCgBb", "mnuYsyfBb", "mnuKCBb", "mnuSzBb"}));
    EXPECT_EQ(childrenOf("mnuQcData"), QStringList({"N12"}));
    EXPECT_EQ(childrenOf("mnuDataIn"), QStringList({"mnuDataIn_HP"}));
}

// For each parent, the exact ordered list of children that have a separator above them; an empty
// list means that menu has no separator at all.
TEST(WindowRegistry, SeparatorsStandWhereTheMenusGroupTheirEntries)
{
    struct Case {
        const char *parent;
        QStringList before;
    };
    const Case cases[] = {
        {"File_mnu", {"mnuBackup", "mnuUser", "mnuAcount", "Exit_mnu"}},
        {"Data_mnu", {"mnuBm", "mnuCk", "mnuZh", "mnuProject"}},
        {"Cg_mnu", {}},
        {"Sc_mnu", {"mnuSC_Wtjg"}},
        {"Rs_mnu", {"mnuYgsrtx"}},
        {"Gz_mnu", {"mnuGz_Month", "mnuGz_Rpt_yghztz"}},
        {"mnuXsBb", {"mnuBbHpXsHz", "mnuBbHpXsMlHz", "mnuBbXsDdhz"}},
        {"mnuCgBb", {"mnuBbHpCgHz"}},
        {"mnuYsyfBb", {"mnuBbYfkZb"}},
        {"mnuKCBb", {}},
        {"mnuSzBb", {"mnuBbSzHz"}},
        {"Help_mnu", {"About_mnu"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(separatedBefore(QString::fromUtf8(c.parent)), c.before) << c.parent;
    // No menu starts with a separator, and top-level menus carry none.
    for (const auto &e : menuEntries()) {
        if (e.level == 0) {
            EXPECT_FALSE(e.separatorBefore);
        } else if (childrenOf(e.parent).first() == e.name) {
            EXPECT_FALSE(e.separatorBefore) << e.name.toStdString();
        }
    }
}

// Several entries share one window class and differ only by mode, e.g. mnuKcpd and mnuKctz both
// open TFrmPdWork, with KCPD and KCTZ; an empty mode must compare equal to an empty string.
TEST(WindowRegistry, EntriesOpenTheirWindowsWithTheRightMode)
{
    struct Case {
        const char *name;
        const char *caption;
        const char *windowClass;
        const char *mode;
    };
    const Case cases[] = {
        {"N12", "商品库存初始化录入", "TFrmPdWork", "KCPD"},
        {"mnuKcpd", "库存盘点", "TFrmPdWork", "KCPD"},
        {"mnuKctz", "库存调整", "TFrmPdWork", "KCTZ"},
        {"mnuLl", "领料", "TfrmStockLlWork", "ll"},
        {"mnuSC_ll", "生产领料", "TfrmStockLlWork", "ls"},
        {"mnuSC_WtjgLl", "委托加工领料单", "TfrmStockLlWork", "lw"},
        {"mnuCpjc", "产品进仓", "TfrmProductInWork", "CJ"},
        {"mnuSC_rc", "生产入仓", "TfrmProductInWork", "SJ"},
        {"mnuSC_WtjgRc", "委托加工入仓单", "TfrmProductInWork", "WJ"},
        {"mnuCkdb", "仓库调拨", "TfrmStockdbWork", "ckdb"},
        {"N3", "销售出库", "TfrmSalOuntWork", ""},
        {"mnuCgsh", "采购入库", "TfrmPurInWork", ""},
        {"Password_mnu", "更换密码", "TfrmSysPassword", ""},
        {"mnuProject", "选项...", "TPub_ProjectFrm", ""},
        {"About_mnu", "关于", "TfrmStart", ""},
        {"Tool_mnu", "万年历", "TCalendarExFrm", ""},
        {"mnuBbKhXsMx", "客户销售明细表", "TFrmRptXSMX", "客户销售明细表"},
        {"mnuBbHpXsMx", "货品销售明细表", "TFrmRptXSMX", "货品销售明细表"},
        {"mnuGz_Rpt_yghztz", "员工工资台帐汇总", "TFrmRpt_bmhztz", "员工"},
        {"mnuBbSzMx", "费用开支及其它收入明细表", "TFrmRptSzMx", ""},
    };
    for (const auto &c : cases) {
        const auto *e = findMenuEntry(QString::fromUtf8(c.name));
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->caption, QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(e->windowClass, QString::fromUtf8(c.windowClass)) << c.name;
        EXPECT_EQ(e->mode, QString::fromUtf8(c.mode)) << c.name;
    }
    // Every leaf except exit and help opens something and has a permission object type.
    for (const auto &e : menuEntries()) {
        if (e.isParent || e.name == "Exit_mnu" || e.name == "HelpBook_mnu")
            continue;
        EXPECT_FALSE(e.windowClass.isEmpty()) << e.name.toStdString();
        EXPECT_FALSE(e.objectType.isEmpty()) << e.name.toStdString();
    }
    EXPECT_EQ(findMenuEntry("mnukh"), nullptr); // lookup is case-sensitive
}

// Every tile must name a leaf entry through menuName, and tile names must be unique across all
// modules, not just within one.
TEST(WindowRegistry, NavigatorTilesRunExistingMenuEntries)
{
    const auto &modules = navigatorModules();
    QStringList captions;
    for (const auto &m : modules)
        captions << m.caption;
    // Ten module captions in order; modules[0] and modules[2] below are the first and third of
    // these.
    EXPECT_EQ(captions, QStringList({"基本资料", "采购管理", "销售管理", "应收应付", "库存管理", "生产管理",
                                     "人事管理", "工资管理", "财务管理", "系统管理"}));
    QSet<QString> tileNames;
    for (const auto &m : modules) {
        EXPECT_FALSE(m.tiles.empty());
        for (const auto &t : m.tiles) {
            const auto *e = findMenuEntry(t.menuName);
            ASSERT_NE(e, nullptr) << t.menuName.toStdString();
            EXPECT_FALSE(e->isParent) << t.menuName.toStdString();
            EXPECT_FALSE(tileNames.contains(t.tileName)) << t.tileName.toStdString();
            tileNames.insert(t.tileName);
        }
    }
    // Tiles named apart from their menu entry: their permission row is their own name.
    struct Renamed {
        const char *tile;
        const char *menu;
    };
    // Includes two tiles, mnuBbCkkcHz_1 and mnuBbCkkcHz_2, that run the same entry; each listed
    // tile must be found and map to its entry.
    const Renamed renamed[] = {{"mnuKH", "mnuKh"},
                               {"mnuBbCkkcHz_1", "mnuBbCkkcHz"},
                               {"mnuBbCkkcHz_2", "mnuBbCkkcHz"},
                               {"FrameReport5", "mnuXssk"},
                               {"FrameReport6", "mnuCgfk"},
                               {"FrameReport7", "mnuYhckqk"},
                               {"mnuPassword", "Password_mnu"}};
    // Searches the tiles of every module, so each matching tile is checked wherever it sits.
    for (const auto &r : renamed) {
        bool found = false;
        for (const auto &m : modules)
            for (const auto &t : m.tiles)
                if (t.tileName == QString::fromUtf8(r.tile)) {
                    found = true;
                    EXPECT_EQ(t.menuName, QString::fromUtf8(r.menu));
                }
        EXPECT_TRUE(found) << r.tile;
    }
    // The third module must start with N3, and the first and third modules must hold 12 and 13
    // tiles; adding or removing a tile changes these counts.
    EXPECT_EQ(modules[2].tiles.front().tileName, "N3");
    EXPECT_EQ(modules[0].tiles.size(), 12u);
    EXPECT_EQ(modules[2].tiles.size(), 13u);
}
