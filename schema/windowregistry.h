#pragma once

#include <QString>
#include <vector>

namespace zq::schema
{

// One entry of the main menu, in menu order. The main menu, the navigator tiles, the
// AppMenu seed rows and the permission tree all come from this one table.
struct MenuEntry {
    QString name;    // component name: "mnuCgsh", "N3", "Exit_mnu", top-level "mnuFile"...
    QString caption; // exact caption, e.g. "采购入库", "文件(&F)"
    int level = 0;   // 0 = top-level menu, 1 = its entries, 2 = sub-menu entries
    QString parent;  // name of the parent entry, empty for top level
    bool isParent = false;
    bool separatorBefore = false; // a separator line stands before this entry
    QString windowClass;          // class of the window it opens ("TfrmPurInWork"), empty if none
    QString mode;                 // mode argument for register windows ("ll", "KCPD", ...), may be empty
    QString objectType; // permission object type selecting Sys_FuncItem rows ("Bill", "Basic", "Report", ...)
};

const std::vector<MenuEntry> &menuEntries();
const MenuEntry *findMenuEntry(const QString &name); // exact, case-sensitive

// One navigator module page and its tiles.
struct NavigatorTile {
    QString tileName;    // component name of the tile (usually the menu entry's name)
    QString caption;     // caption shown under/beside the picture
    QString menuName;    // the menu action it runs
    bool report = false; // report/register tile: picture with caption beside it
};
struct NavigatorModule {
    QString caption; // "基本资料", ...
    std::vector<NavigatorTile> tiles;
};
const std::vector<NavigatorModule> &navigatorModules();

} // namespace zq::schema
