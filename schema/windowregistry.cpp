/*
 * Builds the static tables of the main menu and of the navigator pages, each once on first
 * request, and hands them out by reference for the rest of the program. buildMenu lists the
 * entries in menu order through small builders that fix the level and parent flag of each kind of
 * entry. Document register entries take their window class and mode from the document-kind table
 * rather than spelling them out, and the program stops on the first request if a listed kind has
 * no register. findMenuEntry looks names up through a hash of positions into that same vector, and
 * navigator tiles name the menu entry they run only by its name.
 */
#include "schema/windowregistry.h"

#include "schema/documentkinds.h"

#include <QHash>

namespace zq::schema
{

namespace
{

// Object types select the function items of a permission-tree node.
constexpr const char *kBill = "Bill";     // document registers and documents
constexpr const char *kBasic = "Basic";   // master data and single-table windows
constexpr const char *kReport = "Report"; // reports, ledgers, charts
constexpr const char *kSystem = "System"; // administration
constexpr const char *kTool = "Tool";     // tools and help

// Small builders keep the table readable: one line per menu entry.
MenuEntry top(const char *name, const char *caption)
{
    // A top-level menu: level 0 with no parent, marked as a parent, and with no window class, mode
    // or object type, so it opens nothing itself.
    MenuEntry e;
    e.name = QString::fromUtf8(name);
    e.caption = QString::fromUtf8(caption);
    e.level = 0;
    e.isParent = true;
    return e;
}

// A sub-menu one level down, under the named top-level menu. Like a top-level menu it is a parent
// and opens no window; its own entries are added with level 2 and its name as their parent.
MenuEntry sub(const char *name, const char *caption, const char *parent, bool sepBefore = false)
{
    MenuEntry e;
    e.name = QString::fromUtf8(name);
    e.caption = QString::fromUtf8(caption);
    e.level = 1;
    e.parent = QString::fromUtf8(parent);
    e.isParent = true;
    e.separatorBefore = sepBefore;
    return e;
}

// A leaf entry that opens windowClass with mode; isParent keeps its default false. The level is
// passed in because leaves sit at 1 under a top-level menu and at 2 under a sub-menu, and the
// caller keeps it equal to the parent's level plus one.
MenuEntry item(int level, const char *name, const char *caption, const char *parent, const char *windowClass,
               const char *mode, const char *objectType, bool sepBefore = false)
{
    MenuEntry e;
    e.name = QString::fromUtf8(name);
    e.caption = QString::fromUtf8(caption);
    e.level = level;
    e.parent = QString::fromUtf8(parent);
    e.windowClass = QString::fromUtf8(windowClass);
    e.mode = QString::fromUtf8(mode);
    e.objectType = QString::fromUtf8(objectType);
    e.separatorBefore = sepBefore;
    return e;
}

// Names the trailing sepBefore argument, so a table row reads SEP rather than a bare true.
constexpr bool SEP = true;

// A document register entry: its class and mode come from the document-kind table.
MenuEntry bill(int level, const char *name, const char *caption, const char *parent, const char *numberingKey,
               const char *kind = "", bool sepBefore = false)
{
    // The numbering key and kind pick one row of the document-kind table. For example, mnuKcpd
    // passes KCPD/KCPD and mnuKctz passes KCPD/KCTZ: they share a key, differ only by kind, and so
    // each copies its own row's registerClass and registerMode below.
    const DocumentKind *k = findDocumentKind(QString::fromLatin1(numberingKey), QString::fromLatin1(kind));
    // A missing kind, or one without a register class, is a table error. qFatal ends the program
    // during the first menuEntries call, so every key and kind pair used below must exist in the
    // document-kind table.
    if (!k || k->registerClass.isEmpty())
        qFatal("window registry: no register for document kind %s/%s", numberingKey, kind);
    // Built as an ordinary leaf with object type Bill. The class and mode are then overwritten
    // from the kind, so the empty strings passed here never remain.
    MenuEntry e = item(level, name, caption, parent, "", "", kBill, sepBefore);
    e.windowClass = k->registerClass;
    e.mode = k->registerMode;
    return e;
}

// Entries are pushed in menu order, with every parent before its children, so a reader walking the
// vector can attach each entry to a parent it has already seen. The order of rows inside a parent
// is their on-screen order.
std::vector<MenuEntry> buildMenu()
{
    std::vector<MenuEntry> m;
    // Takes each entry by value and moves it into the vector, so the builders' temporaries are not
    // copied a second time.
    auto add = [&m](MenuEntry e) { m.push_back(std::move(e)); };

    // 文件
    add(top("File_mnu", "文件(&F)"));
    // The trailing spaces are part of the caption and are kept as given.
    add(sub("mnuQcData", "期初录入    ", "File_mnu"));
    // Uses the same KCPD/KCPD kind as the stock-count entry under the warehouse menu, so both
    // entries open the same register class with the same mode.
    add(bill(2, "N12", "商品库存初始化录入", "mnuQcData", "KCPD", "KCPD"));
    add(sub("mnuDataIn", "Excel数据导入", "File_mnu"));
    add(item(2, "mnuDataIn_HP", "导入货品资料", "mnuDataIn", "TFrmTranExcel", "hp", kSystem));
    // Backup and restore are commands of the account-set administration, selected by mode.
    add(item(1, "mnuBackup", "备份数据", "File_mnu", "TfrmZTManager", "Backup", kSystem, SEP));
    add(item(1, "mnuRestore", "恢复数据", "File_mnu", "TfrmZTManager", "Restore", kSystem));
    add(item(1, "mnuUser", "用户管理", "File_mnu", "TfrmSysUser", "", kSystem, SEP));
    add(item(1, "Password_mnu", "更换密码", "File_mnu", "TfrmSysPassword", "", kSystem));
    add(item(1, "mnuPopedom", "权限分配", "File_mnu", "TfrmPopedom", "", kSystem));
    // Opens the same class as backup and restore, but passes an empty mode.
    add(item(1, "mnuAcount", "帐套管理", "File_mnu", "TfrmZTManager", "", kSystem, SEP));
    add(item(1, "mnuSystemSet", "系统设置", "File_mnu", "TSystemSetFrm", "", kSystem));
    // Exit names no window class and no object type, so this table gives it no window to open.
    add(item(1, "Exit_mnu", "退出系统", "File_mnu", "", "", "", SEP));

    // 资料
    add(top("Data_mnu", "资料(&L)"));
    add(item(1, "mnuDq", "地区资料", "Data_mnu", "TfrmArea", "", kBasic));
    add(item(1, "mnuKh", "客户资料", "Data_mnu", "TfrmCust", "", kBasic));
    add(item(1, "mnuGys", "供应商资料", "Data_mnu", "TfrmVendCust", "", kBasic));
    add(item(1, "mnuBm", "部门资料", "Data_mnu", "TDepartFrm", "", kBasic, SEP));
    add(item(1, "mnuYg", "人员资料", "Data_mnu", "TfrmEemployee", "", kBasic));
    add(item(1, "mnuCj", "生产车间", "Data_mnu", "TfrmCjCode", "", kBasic));
    add(item(1, "mnuCk", "仓库资料", "Data_mnu", "TfrmStockCode", "", kBasic, SEP));
    add(item(1, "mnuHplb", "货品类别", "Data_mnu", "TItemTypeFrm", "", kBasic));
    add(item(1, "mnuHp", "货品资料", "Data_mnu", "TfrmHp", "", kBasic));
    add(item(1, "mnuQtkcbdlx", "其它库存变动类型", "Data_mnu", "TfrmQtkcbdlx", "", kBasic));
    add(item(1, "mnuZh", "帐户资料", "Data_mnu", "TfrmArapZh", "", kBasic, SEP));
    add(item(1, "mnuSrzclb", "收入支出类别", "Data_mnu", "TfrmArapZcLb", "", kBasic));
    add(item(1, "mnuSfkfs", "收付款方式", "Data_mnu", "TfrmArapType", "", kBasic));
    add(item(1, "mnuProject", "选项...", "Data_mnu", "TPub_ProjectFrm", "", kBasic, SEP));

    // 采购
    add(top("Cg_mnu", "采购(&C)"));
    add(bill(1, "mnuCgdd", "采购订单", "Cg_mnu", "CGDD"));
    add(bill(1, "mnuCgsh", "采购入库", "Cg_mnu", "CGSH"));
    add(bill(1, "mnuCgth", "采购退货", "Cg_mnu", "CGTH"));

    // 销售
    add(top("Xs_mnu", "销售(&X)"));
    add(bill(1, "mnuXsdd", "销售订单", "Xs_mnu", "XSDD"));
    add(bill(1, "N3", "销售出库", "Xs_mnu", "XSKD"));
    add(bill(1, "mnuXsth", "销售退货", "Xs_mnu", "XSTH"));

    // 应收应付
    add(top("Arap_mnu", "应收应付(&D)"));
    add(bill(1, "mnuXssk", "收款单", "Arap_mnu", "XSSK"));
    add(bill(1, "mnuCgfk", "付款单", "Arap_mnu", "CGFK"));

    // 仓库
    add(top("Kc_mnu", "仓库(&K)"));
    // Three entries share the LL numbering key: this one with kind ll, production picking with ls,
    // and outsourced picking with lw. Each is resolved through its own kind row.
    add(bill(1, "mnuLl", "领料", "Kc_mnu", "LL", "ll"));
    add(bill(1, "mnuTl", "退料", "Kc_mnu", "TL"));
    // The CPJC key likewise serves three entries, told apart by the kinds CJ, SJ and WJ.
    add(bill(1, "mnuCpjc", "产品进仓", "Kc_mnu", "CPJC", "CJ"));
    add(bill(1, "mnuKcpd", "库存盘点", "Kc_mnu", "KCPD", "KCPD"));
    add(bill(1, "mnuKctz", "库存调整", "Kc_mnu", "KCPD", "KCTZ"));
    add(bill(1, "mnuCkdb", "仓库调拨", "Kc_mnu", "CKDB", "ckdb"));

    // 生产: own production first, outsourced processing after the separator
    add(top("Sc_mnu", "生产(&P)"));
    add(bill(1, "mnuSCbom", "BOM清单", "Sc_mnu", "SC_BOM"));
    add(bill(1, "mnuSC_scjh", "生产计划", "Sc_mnu", "SC_SCJH"));
    add(bill(1, "mnuSC_wlxqjh", "物料需求计划", "Sc_mnu", "SC_WLXQJH"));
    add(bill(1, "mnuSC_cgjh", "采购计划", "Sc_mnu", "SC_CGJH"));
    add(bill(1, "mnuSC_ProduceOrder", "生产单", "Sc_mnu", "SC_ProduceOrder"));
    add(bill(1, "mnuSC_ll", "生产领料", "Sc_mnu", "LL", "ls"));
    add(bill(1, "mnuSC_rc", "生产入仓", "Sc_mnu", "CPJC", "SJ"));
    // SEP is the seventh argument, so the kind must be written out before it, here empty.
    add(bill(1, "mnuSC_Wtjg", "委托加工单", "Sc_mnu", "SC_Wtjg", "", SEP));
    add(bill(1, "mnuSC_WtjgLl", "委托加工领料单", "Sc_mnu", "LL", "lw"));
    add(bill(1, "mnuSC_WtjgRc", "委托加工入仓单", "Sc_mnu", "CPJC", "WJ"));

    // 人事; the HR event windows take their table as mode
    add(top("Rs_mnu", "人事(&H)"));
    add(item(1, "mnuYgdy", "员工档案管理", "Rs_mnu", "TfrmEemployee", "", kBasic));
    add(item(1, "mnuYght", "员工合同管理", "Rs_mnu", "TRs_SingleFrm", "Rs_Contract", kBasic));
    add(item(1, "mnuYgpx", "员工培训管理", "Rs_mnu", "TRs_PxFrm", "Rs_PX", kBasic));
    add(item(1, "mnuYgkp", "员工考评管理", "Rs_mnu", "TRs_KHFrm", "Rs_KH", kBasic));
    add(item(1, "mnuYgdd", "员工调动管理", "Rs_mnu", "TRs_DDFrm", "Rs_DD", kBasic));
    add(item(1, "mnuYgjc", "员工奖惩管理", "Rs_mnu", "TRs_JCFrm", "Rs_JC", kBasic));
    add(item(1, "mnuYgtx", "员工调薪管理", "Rs_mnu", "TRs_TXFrm", "Rs_TX", kBasic));
    add(item(1, "mnuYgsrtx", "人事信息提醒", "Rs_mnu", "TFrmRptRsTx", "", kReport, SEP));
    add(item(1, "mnuYgxxfx", "员工信息分析图表", "Rs_mnu", "TFrmRptYgChart", "", kReport));

    // 工资; the pay summary takes its grouping as mode
    add(top("Gz_mnu", "工资(&G)"));
    add(item(1, "mnuGzxm", "工资项目设置", "Gz_mnu", "TGzItemFrm", "", kBasic));
    // Pay sheets are a document register set among plain windows. This row therefore goes through
    // bill and, like any other, stops the program if the GZ kind has no register.
    add(bill(1, "mnuGz_Month", "工资表管理", "Gz_mnu", "GZ", "", SEP));
    // The pay summary and the department ledger summary below open the same class with the same
    // mode 部门, so two menu names lead to the same window. The employee ledger summary differs only
    // by its mode 员工.
    add(item(1, "mnuGz_MonthHz", "工资表汇总", "Gz_mnu", "TFrmRpt_bmhztz", "部门", kReport));
    add(item(1, "mnuGz_Rpt_yghztz", "员工工资台帐汇总", "Gz_mnu", "TFrmRpt_bmhztz", "员工", kReport, SEP));
    add(item(1, "mnuGz_Rpt_bmhztz", "部门工资台帐汇总", "Gz_mnu", "TFrmRpt_bmhztz", "部门", kReport));

    // 财务
    add(top("Cw_mnu", "财务(&S)"));
    add(bill(1, "mnuFykz", "费用开支单", "Cw_mnu", "FYKZ"));
    // Carries the Bill object type but names its class directly, not through the document-kind
    // table, so the register check in bill does not apply to it.
    add(item(1, "mnuYhckqk", "银行存取款单", "Cw_mnu", "TfrmArapYhck", "", kBill));
    add(bill(1, "mnuQtsr", "其它收入单", "Cw_mnu", "QTSR"));

    // 报表; the two-title detail reports take the title as mode
    add(top("Report_mnu", "报表(&R)"));
    add(sub("mnuXsBb", "销售报表", "Report_mnu"));
    add(item(2, "mnuBbKhXsHz", "客户销售汇总表", "mnuXsBb", "TFrmRptXSHZ", "", kReport));
    // Reports that serve two titles take the title as their mode: the customer and goods sales
    // details both open TFrmRptXSMX and differ only by this string.
    add(item(2, "mnuBbKhXsMx", "客户销售明细表", "mnuXsBb", "TFrmRptXSMX", "客户销售明细表", kReport));
    add(item(2, "mnuBbHpXsHz", "货品销售汇总表", "mnuXsBb", "TFrmRptXSHZHP", "", kReport, SEP));
    add(item(2, "mnuBbHpXsMx", "货品销售明细表", "mnuXsBb", "TFrmRptXSMX", "货品销售明细表", kReport));
    add(item(2, "mnuBbHpXsMlHz", "销售毛利汇总表", "mnuXsBb", "TFrmRptXSMLHZ", "", kReport, SEP));
    add(item(2, "mnuBbHpXsMlMx", "销售毛利明细表", "mnuXsBb", "TFrmRptXSMLMX", "", kReport));
    add(item(2, "mnuBbXsNb", "销售业绩汇总表", "mnuXsBb", "TFrmRptXSYJHZ", "", kReport));
    add(item(2, "mnuBbXsDdhz", "销售订单汇总表", "mnuXsBb", "TFrmRptXSDDHZ", "", kReport, SEP));
    add(item(2, "mnuBbXsDdmx", "销售订单明细表", "mnuXsBb", "TFrmRptXSDDMX", "", kReport));
    add(sub("mnuCgBb", "采购报表", "Report_mnu"));
    add(item(2, "mnuBbGysGhHz", "供应商供货汇总表", "mnuCgBb", "TFrmRptCGVentderHZ", "", kReport));
    add(item(2, "mnuBbGysGhMx", "供应商供货明细表", "mnuCgBb", "TFrmRptCGMX", "供应商供货明细表", kReport));
    add(item(2, "mnuBbHpCgHz", "货品采购汇总表", "mnuCgBb", "TFrmRptCGHZ", "", kReport, SEP));
    add(item(2, "mnuBbHpCgMx", "货品采购明细表", "mnuCgBb", "TFrmRptCGMX", "货品采购明细表", kReport));
    add(sub("mnuYsyfBb", "应收应付报表", "Report_mnu"));
    add(item(2, "mnuBbYskZb", "应收款总帐", "mnuYsyfBb", "TFrmRptYskZb", "", kReport));
    add(item(2, "mnuBbYskMx", "应收款明细帐", "mnuYsyfBb", "TFrmYskMx", "", kReport));
    add(item(2, "mnuBbYfkZb", "应付款总帐", "mnuYsyfBb", "TFrmRptYfkZb", "", kReport, SEP));
    add(item(2, "mnuBbYfkMx", "应付款明细帐", "mnuYsyfBb", "TFrmYfkMx", "", kReport));
    add(sub("mnuKCBb", "库存报表", "Report_mnu"));
    add(item(2, "mnuBbCkkcHz", "库存总帐", "mnuKCBb", "TFrmRPTCkkcHz", "", kReport));
    add(item(2, "mnuBbCkkcMx", "库存明细帐", "mnuKCBb", "TFrmRPTCkMx", "", kReport));
    add(item(2, "mnuBbCkbj", "库存报警明细表", "mnuKCBb", "TFrmRPTCkkcBj", "", kReport));
    add(sub("mnuSzBb", "现金银行报表", "Report_mnu"));
    add(item(2, "mnuXjyhBb", "现金银行总帐表", "mnuSzBb", "TFrmRptXjyhHZ", "", kReport));
    add(item(2, "mnuBbSzLsz", "现金银行明细帐表", "mnuSzBb", "TFrmRptSzLsz", "", kReport));
    add(item(2, "mnuBbSzHz", "费用开支及其它收入汇总表", "mnuSzBb", "TFrmRptSzHZ", "", kReport, SEP));
    add(item(2, "mnuBbSzMx", "费用开支及其它收入明细表", "mnuSzBb", "TFrmRptSzMx", "", kReport));

    // 工具
    add(top("Tools_mnu", "工具(&T)"));
    add(item(1, "Tool_mnu", "万年历", "Tools_mnu", "TCalendarExFrm", "", kTool));

    // 帮助; the help entry is handled by the main window itself (it opens a file)
    add(top("Help_mnu", "帮助(&H)"));
    add(item(1, "HelpBook_mnu", "系统帮助", "Help_mnu", "", "", kTool));
    // About opens a window class under the Tool type, whereas the help entry above it names none.
    add(item(1, "About_mnu", "关于", "Help_mnu", "TfrmStart", "", kTool, SEP));
    return m;
}

// Builds a tile that runs menuName. The tile's component name defaults to menuName and is given
// explicitly only where the same entry appears on several pages, or where the component name is
// spelled differently. report selects the layout with the caption beside the picture.
NavigatorTile tile(const char *caption, const char *menuName, bool report = false,
                   const char *tileName = nullptr)
{
    NavigatorTile t;
    t.caption = QString::fromUtf8(caption);
    t.menuName = QString::fromUtf8(menuName);
    t.tileName = QString::fromUtf8(tileName ? tileName : menuName);
    t.report = report;
    return t;
}

// Named values for tile's report flag. ITEM writes false explicitly where a tile name has to
// follow it.
constexpr bool RPT = true;
constexpr bool ITEM = false;

// Modules are pushed in page order and tiles keep their listed order. Tiles refer to menu entries
// only by name, so renaming a menu entry means renaming it here too.
std::vector<NavigatorModule> buildNavigator()
{
    std::vector<NavigatorModule> v;
    // Wraps the caption and moves the tile list into a new module at the end of v.
    auto module = [&v](const char *caption, std::vector<NavigatorTile> tiles) {
        v.push_back(NavigatorModule{QString::fromUtf8(caption), std::move(tiles)});
    };
    // The customer tile is named mnuKH while its menu entry is mnuKh. findMenuEntry is
    // case-sensitive, so only menuName, not the tile name, can be looked up.
    module("基本资料", {
                           tile("帐户资料", "mnuZh"),
                           tile("供应商资料", "mnuGys"),
                           tile("货品类别", "mnuHplb"),
                           tile("收入支出类别", "mnuSrzclb"),
                           tile("货品资料", "mnuHp"),
                           tile("部门资料", "mnuBm"),
                           tile("仓库资料", "mnuCk"),
                           tile("员工资料", "mnuYg"),
                           tile("收付款方式", "mnuSfkfs"),
                           tile("地区资料", "mnuDq"),
                           tile("客户资料", "mnuKh", ITEM, "mnuKH"),
                           tile("生产车间", "mnuCj"),
                       });
    // mnuBbCkkcHz is run by the current-stock tiles on both the purchase and sales pages and again
    // by the stock ledger tile. The two extra tiles are named mnuBbCkkcHz_1 and mnuBbCkkcHz_2 so
    // that all three tile names stay distinct.
    module("采购管理", {
                           tile("货品采购汇总表", "mnuBbHpCgHz", RPT),
                           tile("货品采购明细表", "mnuBbHpCgMx", RPT),
                           tile("采购入库", "mnuCgsh"),
                           tile("采购退货", "mnuCgth"),
                           tile("当前库存", "mnuBbCkkcHz", ITEM, "mnuBbCkkcHz_1"),
                           tile("供应商供货汇总表", "mnuBbGysGhHz", RPT),
                           tile("供应商供货明细表", "mnuBbGysGhMx", RPT),
                           tile("采购订单", "mnuCgdd"),
                       });
    module("销售管理", {
                           tile("销售出库", "N3"),
                           tile("销售退货", "mnuXsth"),
                           tile("当前库存", "mnuBbCkkcHz", ITEM, "mnuBbCkkcHz_2"),
                           tile("货品销售汇总表", "mnuBbHpXsHz", RPT),
                           tile("货品销售明细表", "mnuBbHpXsMx", RPT),
                           tile("客户销售汇总表", "mnuBbKhXsHz", RPT),
                           tile("客户销售明细表", "mnuBbKhXsMx", RPT),
                           tile("销售毛利汇总表", "mnuBbHpXsMlHz", RPT),
                           tile("销售毛利明细表", "mnuBbHpXsMlMx", RPT),
                           tile("销售业绩汇总表", "mnuBbXsNb", RPT),
                           tile("销售订单", "mnuXsdd"),
                           tile("销售订单汇总表", "mnuBbXsDdhz", RPT),
                           tile("销售订单明细表", "mnuBbXsDdmx", RPT),
                       });
    // The receipt, payment and transfer tiles open register windows yet are marked as reports.
    // They take the report layout and the component names FrameReport5 to FrameReport7.
    module("应收应付", {
                           tile("收款单", "mnuXssk", RPT, "FrameReport5"),
                           tile("付款单", "mnuCgfk", RPT, "FrameReport6"),
                           tile("往来转账", "mnuYhckqk", RPT, "FrameReport7"),
                           tile("应收款总帐", "mnuBbYskZb", RPT),
                           tile("应收款明细帐", "mnuBbYskMx", RPT),
                           tile("应付款总帐", "mnuBbYfkZb", RPT),
                           tile("应付款明细帐", "mnuBbYfkMx", RPT),
                       });
    module("库存管理", {
                           tile("库存盘点", "mnuKcpd"),
                           tile("领料单", "mnuLl"),
                           tile("产品进仓", "mnuCpjc"),
                           tile("库存调整", "mnuKctz"),
                           tile("仓库调拨", "mnuCkdb"),
                           tile("退料单", "mnuTl"),
                           tile("库存总帐", "mnuBbCkkcHz", RPT),
                           tile("库存明细帐", "mnuBbCkkcMx", RPT),
                           tile("其它库存变动类型", "mnuQtkcbdlx"),
                       });
    module("生产管理", {
                           tile("生产计划", "mnuSC_scjh"),
                           tile("物料需求计划", "mnuSC_wlxqjh"),
                           tile("产品BOM", "mnuSCbom"),
                           tile("采购计划", "mnuSC_cgjh"),
                           tile("生产单", "mnuSC_ProduceOrder"),
                           tile("生产领料", "mnuSC_ll"),
                           tile("生产入仓", "mnuSC_rc"),
                           tile("委托加工单", "mnuSC_Wtjg"),
                           tile("委托加工领料", "mnuSC_WtjgLl"),
                           tile("委托加工入仓", "mnuSC_WtjgRc"),
                       });
    module("人事管理", {
                           tile("员工档案", "mnuYgdy"),
                           tile("员工调动", "mnuYgdd"),
                           tile("员工考评", "mnuYgkp"),
                           tile("员工培训", "mnuYgpx"),
                           tile("员工奖惩", "mnuYgjc"),
                           tile("员工合同", "mnuYght"),
                           tile("员工调薪", "mnuYgtx"),
                           tile("员工信息分析图表", "mnuYgxxfx", RPT),
                           tile("人事信息提醒", "mnuYgsrtx", RPT),
                       });
    module("工资管理", {
                           tile("工资项目定义", "mnuGzxm"),
                           tile("工资表管理", "mnuGz_Month"),
                           tile("工资台账汇总", "mnuGz_MonthHz", RPT),
                           tile("部门工资台帐汇总", "mnuGz_Rpt_bmhztz", RPT),
                           tile("员工工资台帐汇总", "mnuGz_Rpt_yghztz", RPT),
                       });
    module("财务管理", {
                           tile("现金银行总帐", "mnuXjyhBb", RPT),
                           tile("现金银行明细帐", "mnuBbSzLsz", RPT),
                           tile("费用开支及其它收入汇总表", "mnuBbSzHz", RPT),
                           tile("费用开支及其它收入明细表", "mnuBbSzMx", RPT),
                           tile("费用开支", "mnuFykz"),
                           tile("其它收入", "mnuQtsr"),
                           tile("银行存取款", "mnuYhckqk"),
                       });
    // The password tile is named mnuPassword, though the entry it runs is Password_mnu.
    module("系统管理", {
                           tile("用户管理", "mnuUser"),
                           tile("更换密码", "Password_mnu", ITEM, "mnuPassword"),
                           tile("备份数据", "mnuBackup"),
                           tile("恢复数据", "mnuRestore"),
                           tile("权限设置", "mnuPopedom"),
                           tile("帐套管理", "mnuAcount"),
                           tile("系统设置", "mnuSystemSet"),
                       });
    return v;
}

} // namespace

// Built once on the first call; a function-local static is initialised thread-safely. The vector
// is never changed afterwards, so references and pointers into it stay valid until the program
// ends.
const std::vector<MenuEntry> &menuEntries()
{
    static const std::vector<MenuEntry> entries = buildMenu();
    return entries;
}

const MenuEntry *findMenuEntry(const QString &name)
{
    // The name-to-position index is also built once, on the first lookup, from menuEntries. If two
    // entries shared a name, insert would keep the later position.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const auto &entries = menuEntries();
        for (int i = 0; i < int(entries.size()); ++i)
            h.insert(entries[size_t(i)].name, i);
        return h;
    }();
    const auto it = index.constFind(name);
    // An unknown name gives nullptr. A hit returns the address of the entry inside the static
    // vector, not a copy of it.
    return it == index.constEnd() ? nullptr : &menuEntries()[size_t(*it)];
}

const std::vector<NavigatorModule> &navigatorModules()
{
    // Same build-once rule as menuEntries.
    static const std::vector<NavigatorModule> modules = buildNavigator();
    return modules;
}

} // namespace zq::schema
