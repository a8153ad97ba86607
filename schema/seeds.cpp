#include "schema/seeds.h"

#include "schema/documentkinds.h"
#include "schema/tables_builder.h"
#include "schema/windowregistry.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>

namespace zq::schema
{

namespace
{

// Standard SQL quoting of a constant of this file.
QString q(const QString &text)
{
    return detail::sqlText(text);
}

QString q(const char *utf8)
{
    return q(QString::fromUtf8(utf8));
}

// ---- Administrator, company settings ----

constexpr const char *kAdminGroup = "系统管理员";
constexpr int kAdminDepartment = 1;

void addAdministrator(QStringList &out)
{
    out << QStringLiteral("INSERT INTO BM (ID, ParentCode, MC, ZT) VALUES (%1, 0, %2, 0)")
               .arg(kAdminDepartment)
               .arg(q("总经办"));
    // gMemo carries the department number as text (the department reference check reads it).
    out << QStringLiteral("INSERT INTO AppUserGroup (gName, gMemo, bmid) VALUES (%1, %2, %3)")
               .arg(q(kAdminGroup), q(QString::number(kAdminDepartment)))
               .arg(kAdminDepartment);
    // An empty password stored as plain text: the server reads a value that is not in hashed
    // form as a legacy plain password and hashes it at the first login.
    out << QStringLiteral(
               "INSERT INTO AppUser (ID, uCode, uName, uPassword, gName) VALUES (1, 'SYS', %1, '', %2)")
               .arg(q("系统管理员"), q(kAdminGroup));
}

void addCompanyInfo(QStringList &out)
{
    out << QStringLiteral(
               "INSERT INTO CompanyInfo (fAccountID, fCompanyName, fLawMan, fAddress, fWhich, fTel, "
               "fPostCode,"
               " fHomePage, fAuditNum, fIsOrderKC, fIsAutoAlarm, fExportModalFile, fExportModalRow,"
               " fExcelPageSetup, fNatureMoney, fversion, fDefaultPrice, fStatus, fIsAudit, fIsMultiMoney,"
               " fTaxAddRate, fTaxRate)"
               " VALUES (1, %1, '', '', '', '', '', '', 1, 0, 0, '', 0, '1.5,1.5,1,1,0.5,0.5', %2, '1.0',"
               " 1, 0, 0, 0, 17, 17)")
               .arg(q("本公司"), q("人民币"));
}

// ---- Menu, function tree and function items ----

void addMenu(QStringList &out)
{
    int index = 0;
    for (const MenuEntry &e : menuEntries()) {
        ++index;
        out << QStringLiteral("INSERT INTO AppMenu (mName, mCaption, mLevel, mIndex, mIsParent)"
                              " VALUES (%1, %2, %3, %4, %5)")
                   .arg(q(e.name), q(e.caption))
                   .arg(e.level)
                   .arg(index)
                   .arg(e.isParent ? 1 : 0);
    }
}

struct FuncItemSeed {
    const char *objectType;
    const char *indexNo;
    const char *code;
    const char *name;
    const char *desc;
};

// Codes are tested by substring ("Insert", "Delete", "Auditing", "UnAudit", "Print") and
// an audit code's level is its last character. Level 1 is "Auditing1" under IndexNo "03";
// the system settings add levels 2..n as IndexNo "041".."049" and delete them by "04%",
// so no seed row may use an IndexNo beginning with "04".
constexpr FuncItemSeed kFuncItems[] = {
    {"Bill", "01", "Insert", "新增", "新增单据"},    {"Bill", "02", "Delete", "删除", "删除单据"},
    {"Bill", "03", "Auditing1", "审核", "一审"},     {"Bill", "05", "UnAudit", "反审", "取消审核"},
    {"Bill", "06", "Print", "打印", "打印及导出"},   {"Basic", "01", "Insert", "新增", "新增资料"},
    {"Basic", "02", "Delete", "删除", "删除资料"},   {"Basic", "03", "Print", "打印", "打印及导出"},
    {"Report", "01", "Print", "打印", "打印及导出"}, {"System", "01", "Execute", "使用", "使用此功能"},
    {"Tool", "01", "Execute", "使用", "使用此功能"},
};

void addFuncItems(QStringList &out)
{
    for (const FuncItemSeed &f : kFuncItems) {
        out << QStringLiteral(
                   "INSERT INTO Sys_FuncItem (ObjectType, IndexNo, FuncItemNo, FuncItemName, PrevItemNo,"
                   " FuncItemDesc) VALUES (%1, %2, %3, %4, '', %5)")
                   .arg(q(f.objectType), q(f.indexNo), q(f.code), q(f.name), q(f.desc));
    }
}

struct FuncNode {
    QString no;
    QString name;
    QString prev;
    QString type;
    QString object;
};

QString plainCaption(const QString &caption)
{
    QString c = caption;
    c.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    c.remove(QLatin1Char('&'));
    return c.trimmed();
}

// A node per top-level menu and sub-menu, a leaf per permission-checked entry ("mnu…", and
// "N3" whose navigator tile is checked by that name). Numbers are two digits per level, so
// ordering by FuncNodeNo gives the menu order.
// Document kinds whose permission object is not the name of a menu entry get a node of their
// own, so that their rights can be granted: after the entry that opens their register, or, for a
// kind without one, after the entry of the nearest kind before it in the kind table.
QHash<QString, std::vector<const DocumentKind *>> extraNodesByEntry()
{
    QHash<QString, std::vector<const DocumentKind *>> byEntry;
    QSet<QString> placed;
    QString lastEntry;
    for (const DocumentKind &k : documentKinds()) {
        const MenuEntry *own = nullptr;
        for (const MenuEntry &e : menuEntries()) {
            if (!k.registerClass.isEmpty() && e.windowClass == k.registerClass &&
                e.mode.compare(k.registerMode, Qt::CaseInsensitive) == 0) {
                own = &e;
                break;
            }
        }
        const QString entry = own ? own->name : lastEntry;
        if (own)
            lastEntry = own->name;
        if (k.permissionObject.isEmpty() || findMenuEntry(k.permissionObject) || entry.isEmpty() ||
            placed.contains(k.permissionObject))
            continue;
        placed.insert(k.permissionObject);
        byEntry[entry].push_back(&k);
    }
    return byEntry;
}

std::vector<FuncNode> functionTree()
{
    const QHash<QString, std::vector<const DocumentKind *>> extraNodes = extraNodesByEntry();
    std::vector<FuncNode> nodes;
    QHash<QString, QString> numberOf; // menu name -> node number
    QHash<QString, int> childCount;   // node number -> children so far
    auto nextChild = [&](const QString &parentNo) {
        const int n = ++childCount[parentNo];
        return parentNo + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    };
    auto checked = [](const MenuEntry &e) {
        return e.name.startsWith(QLatin1String("mnu")) || e.name == QLatin1String("N3");
    };

    // Only menus that hold at least one permission-checked entry get a node.
    QSet<QString> menusWithChecked;
    for (const MenuEntry &e : menuEntries()) {
        if (!checked(e))
            continue;
        const MenuEntry *top = &e;
        while (top && !top->parent.isEmpty())
            top = findMenuEntry(top->parent);
        if (top)
            menusWithChecked.insert(top->name);
    }

    for (const MenuEntry &e : menuEntries()) {
        if (e.level == 0) {
            if (!menusWithChecked.contains(e.name))
                continue;
            const QString no = nextChild(QString());
            numberOf.insert(e.name, no);
            nodes.push_back({no, plainCaption(e.caption), QString(), QString(), QString()});
            continue;
        }
        if (!checked(e) || !numberOf.contains(e.parent))
            continue;
        const QString parentNo = numberOf.value(e.parent);
        const QString no = nextChild(parentNo);
        numberOf.insert(e.name, no);
        // A sub-menu is itself checked by name: its node carries the name but no items.
        nodes.push_back(
            {no, plainCaption(e.caption), parentNo, e.isParent ? QString() : e.objectType, e.name});
        for (const DocumentKind *k : extraNodes.value(e.name)) {
            // Its own node, named so that it cannot be mistaken for the entry beside it.
            QString caption = k->caption;
            if (caption == plainCaption(e.caption))
                caption += QStringLiteral("单据");
            nodes.push_back(
                {nextChild(parentNo), caption, parentNo, QStringLiteral("Bill"), k->permissionObject});
        }
    }
    return nodes;
}

void addFunctionTree(QStringList &out)
{
    for (const FuncNode &n : functionTree()) {
        for (const char *table : {"Sys_FuncTree_erp", "Sys_FuncTree"}) {
            out << QStringLiteral(
                       "INSERT INTO %1 (FuncNodeNo, FuncNodeName, PrevNodeNo, ObjectType, ObjectName)"
                       " VALUES (%2, %3, %4, %5, %6)")
                       .arg(QLatin1String(table), q(n.no), q(n.name), q(n.prev), q(n.type), q(n.object));
        }
    }
}

// ---- Option lists ----

struct OptionCategory {
    const char *caption;
    std::vector<const char *> options;
};
struct OptionGroup {
    const char *caption;
    std::vector<OptionCategory> categories;
};

// Option names are unique over the whole tree (the option window refuses a name used
// anywhere else), so no option repeats another category's option.
const std::vector<OptionGroup> &optionGroups()
{
    static const std::vector<OptionGroup> groups = {
        {"货品选项",
         {{"计量单位",
           {"个", "件", "台", "套", "箱", "包", "盒", "支", "张", "瓶", "千克", "吨", "米", "卷"}}}},
        {"人事选项",
         {{"民族",
           {"汉族", "回族", "满族", "蒙古族", "壮族", "藏族", "维吾尔族", "苗族", "彝族", "土家族",
            "朝鲜族"}},
          {"学历", {"博士", "硕士", "本科", "大专", "中专", "高中", "初中", "小学"}},
          {"职务", {"总经理", "副总经理", "部门经理", "主管", "组长", "职员"}},
          {"技术职称",
           {"高级工程师", "工程师", "助理工程师", "技术员", "高级会计师", "会计师", "助理会计师"}},
          {"聘用形式", {"正式员工", "合同工", "临时工", "实习生", "兼职"}},
          {"录用来源", {"社会招聘", "校园招聘", "内部推荐", "人才市场", "网络招聘"}},
          {"专业", {"机械制造", "电气自动化", "计算机", "会计学", "市场营销", "企业管理", "国际贸易"}},
          {"学历类别", {"全日制", "成人教育", "自学考试", "函授", "网络教育"}},
          {"政治面貌", {"中共党员", "共青团员", "民主党派", "群众"}}}},
    };
    return groups;
}

void addOptions(QStringList &out)
{
    // Codes: groups first, then categories, then options, each one more than the last, as
    // the option window numbers new rows.
    int code = 0;
    std::vector<std::pair<int, const OptionCategory *>> categories;
    auto row = [&out](int itemType, const char *name, int parent) {
        out << QStringLiteral(
                   "INSERT INTO Pub_Project (ItemType, TypeName, ParentCode, ZT) VALUES (%1, %2, %3, 0)")
                   .arg(itemType)
                   .arg(q(name))
                   .arg(parent);
    };
    std::vector<int> groupCodes;
    for (const OptionGroup &g : optionGroups()) {
        row(++code, g.caption, 0);
        groupCodes.push_back(code);
    }
    for (size_t gi = 0; gi < optionGroups().size(); ++gi) {
        for (const OptionCategory &c : optionGroups()[gi].categories) {
            row(++code, c.caption, groupCodes[gi]);
            categories.emplace_back(code, &c);
        }
    }
    for (const auto &[catCode, cat] : categories) {
        for (const char *option : cat->options)
            row(++code, option, catCode);
    }
}

struct PayItem {
    const char *caption;
    const char *formula;
};
// F01..F20; an empty caption leaves the column unused.
constexpr PayItem kPayItems[20] = {
    {"基本工资", ""},
    {"计时工资", ""},
    {"计件工资", ""},
    {"岗位津贴", ""},
    {"加班费", ""},
    {"全勤奖", ""},
    {"应发工资", "F01+F02+F03+F04+F05+F06"},
    {"社保扣款", ""},
    {"公积金扣款", ""},
    {"个人所得税", ""},
    {"实发工资", "F07-F08-F09-F10"},
    {"", ""},
    {"", ""},
    {"", ""},
    {"", ""},
    {"", ""},
    {"", ""},
    {"", ""},
    {"", ""},
    {"", ""},
};

void addPayItems(QStringList &out)
{
    for (int i = 0; i < 20; ++i) {
        out << QStringLiteral(
                   "INSERT INTO Gz_Item (ID, HH, F_Name, F_function, F_Gs) VALUES (%1, %1, %2, %3, %4)")
                   .arg(i + 1)
                   .arg(q(QStringLiteral("F%1").arg(i + 1, 2, 10, QLatin1Char('0'))), q(kPayItems[i].caption),
                        q(kPayItems[i].formula));
    }
}

struct ListSeed {
    int pid;
    std::vector<const char *> names;
};

// The fixed lists of the HR drop-downs by list code (9994 and 9997 are computed).
void addZcLists(QStringList &out)
{
    static const std::vector<ListSeed> lists = {
        {9991, {"房屋建筑", "机器设备", "运输工具", "办公设备", "电子设备"}},
        {9992, {"电脑", "打印机", "复印机", "空调", "办公桌椅", "汽车"}},
        {9993, {"购入", "自建", "捐赠", "调入", "租入"}},
        {9995, {"在用", "闲置", "维修中", "报废"}},
        {9996, {"办公室", "仓库", "车间", "会议室", "门市部"}},
        {9998, {"台", "套", "辆", "件", "个"}},
        {9999, {"出售", "报废", "捐赠", "盘亏"}},
    };
    for (const ListSeed &l : lists) {
        for (const char *n : l.names)
            out << QStringLiteral("INSERT INTO zc_Project (Pid, Name) VALUES (%1, %2)").arg(l.pid).arg(q(n));
    }
}

// Columns offered by the spreadsheet import of items (system "vtx", table "hp").
void addItemImportColumns(QStringList &out)
{
    int order = 0;
    for (const ImportColumn &c : itemImportColumns()) {
        out << QStringLiteral("INSERT INTO ExportCompTable (Code, Name, DataType, Type, ZQSystem, OrderIndex)"
                              " VALUES (%1, %2, %3, 'hp', 'vtx', %4)")
                   .arg(q(c.code), q(c.name), q(c.dataType))
                   .arg(++order);
    }
}

} // namespace

const std::vector<ImportColumn> &itemImportColumns()
{
    static const std::vector<ImportColumn> columns = {
        {"BH", "货品编号", "S"}, {"PM", "品名", "S"},     {"GG", "规格", "S"},     {"DW", "单位", "S"},
        {"JJ", "最近进价", "F"}, {"SX", "最低库存", "F"}, {"XX", "最高库存", "F"}, {"BARCODE", "条码", "S"},
    };
    return columns;
}

QString grantNodesStatement(const QString &group, const QStringList &objectNames)
{
    QString filter;
    if (!objectNames.isEmpty()) {
        QStringList quoted;
        for (const QString &n : objectNames)
            quoted << q(n);
        filter = QStringLiteral(" AND t.ObjectName IN (%1)").arg(quoted.join(QLatin1String(", ")));
    }
    return QStringLiteral("INSERT INTO Sys_GroupFuncRight (CompanyCode, UserGroupNo, FuncNodeNo, ObjectName, "
                          "FuncItems, RightDate)"
                          " SELECT 'ZQ', %1, t.FuncNodeNo, t.ObjectName,"
                          " coalesce((SELECT group_concat(FuncItemNo, ',') FROM"
                          " (SELECT FuncItemNo FROM Sys_FuncItem i WHERE i.ObjectType = t.ObjectType ORDER "
                          "BY i.IndexNo)), ''),"
                          " date('now', 'localtime')"
                          " FROM Sys_FuncTree_erp t WHERE t.ObjectName <> ''%2 ORDER BY t.FuncNodeNo")
        .arg(q(group), filter);
}

QStringList accountSeedStatements()
{
    QStringList out;
    addAdministrator(out);
    addCompanyInfo(out);
    addMenu(out);
    addFuncItems(out);
    addFunctionTree(out);
    out << grantNodesStatement(QString::fromUtf8(kAdminGroup));
    addOptions(out);
    addPayItems(out);
    addZcLists(out);
    addItemImportColumns(out);
    return out;
}

} // namespace zq::schema
