/*
 * Maps commands, window-registry menu names and navigator module captions to names of bundled SVG
 * icons, and commands to their usual captions. All icon lookups end in namedIcon(), which loads
 * ":/icons/<name>.svg" once per name and caches the result. Window lookups try the fixed table
 * first, then fall back to an icon for the registry entry's object type. tilePixmap() renders an
 * icon at a size and, for disabled tiles, greys and fades it pixel by pixel.
 */
#include "platform/widgets/icons.h"

#include "resources/resources.h"
#include "schema/windowregistry.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <utility>

namespace zq::widgets
{

namespace
{

// Icon is a bundled file name without its extension. Text is the caption shown for the action.
struct ActionLook {
    StandardAction action;
    const char *icon;
    const char *text;
};

// Standard actions: picture and caption.
constexpr ActionLook kActions[] = {
    {StandardAction::New, "new", "新增"},
    {StandardAction::Open, "open", "打开"},
    {StandardAction::Edit, "edit", "修改"},
    {StandardAction::Delete, "delete", "删除"},
    {StandardAction::Find, "find", "查找"},
    {StandardAction::Filter, "filter", "过滤"},
    {StandardAction::Print, "print", "打印"},
    {StandardAction::PrintPreview, "print-preview", "预览"},
    {StandardAction::Export, "export", "导出"},
    {StandardAction::Import, "import", "导入"},
    {StandardAction::Refresh, "refresh", "刷新"},
    {StandardAction::Audit, "audit", "审核"},
    {StandardAction::UnAudit, "unaudit", "弃审"},
    {StandardAction::Save, "save", "保存"},
    {StandardAction::Cancel, "cancel", "取消"},
    {StandardAction::Ok, "ok", "确定"},
    {StandardAction::First, "first", "首张"},
    {StandardAction::Previous, "previous", "上张"},
    {StandardAction::Next, "next", "下张"},
    {StandardAction::Last, "last", "末张"},
    {StandardAction::Exit, "exit", "退出"},
    {StandardAction::Close, "close", "关闭"},
    {StandardAction::Copy, "copy", "复制"},
    {StandardAction::AddRow, "add-row", "增行"},
    {StandardAction::RemoveRow, "remove-row", "删行"},
    {StandardAction::Select, "select", "选择"},
    {StandardAction::Properties, "properties", "属性"},
    {StandardAction::Settings, "settings", "设置"},
    {StandardAction::Help, "help", "帮助"},
};

// The window registry's entries with a picture of their own, by menu name. The navigator
// tiles run these entries, so a tile and its menu entry always share one picture.
constexpr std::pair<const char *, const char *> kWindows[] = {
    // 文件
    {"mnuQcData", "opening"},
    {"N12", "opening"},
    {"mnuDataIn", "spreadsheet-in"},
    {"mnuDataIn_HP", "spreadsheet-in"},
    {"mnuBackup", "backup"},
    {"mnuRestore", "restore"},
    {"mnuUser", "users"},
    {"Password_mnu", "password"},
    {"mnuPopedom", "rights"},
    {"mnuAcount", "account-sets"},
    {"mnuSystemSet", "system-settings"},
    {"Exit_mnu", "exit"},
    // 资料
    {"mnuDq", "area"},
    {"mnuKh", "customer"},
    {"mnuGys", "contact"},
    {"mnuBm", "department"},
    {"mnuYg", "people"},
    {"mnuCj", "workshop"},
    {"mnuCk", "warehouse"},
    {"mnuHplb", "category"},
    {"mnuHp", "goods"},
    {"mnuQtkcbdlx", "types"},
    {"mnuZh", "bank"},
    {"mnuSrzclb", "money"},
    {"mnuSfkfs", "types"},
    {"mnuProject", "options"},
    // 采购, 销售
    {"mnuCgdd", "document"},
    {"mnuCgsh", "doc-in"},
    {"mnuCgth", "doc-out"},
    {"mnuXsdd", "document"},
    {"N3", "doc-out"},
    {"mnuXsth", "doc-in"},
    // 应收应付, 财务
    {"mnuXssk", "doc-in"},
    {"mnuCgfk", "doc-out"},
    {"mnuFykz", "doc-out"},
    {"mnuYhckqk", "transfer"},
    {"mnuQtsr", "doc-in"},
    // 仓库
    {"mnuLl", "doc-out"},
    {"mnuTl", "doc-in"},
    {"mnuCpjc", "doc-in"},
    {"mnuKcpd", "stocktake"},
    {"mnuKctz", "adjust"},
    {"mnuCkdb", "transfer"},
    // 生产
    {"mnuSCbom", "bom"},
    {"mnuSC_scjh", "plan"},
    {"mnuSC_wlxqjh", "material"},
    {"mnuSC_cgjh", "plan"},
    {"mnuSC_ProduceOrder", "document"},
    {"mnuSC_ll", "doc-out"},
    {"mnuSC_rc", "doc-in"},
    {"mnuSC_Wtjg", "document"},
    {"mnuSC_WtjgLl", "doc-out"},
    {"mnuSC_WtjgRc", "doc-in"},
    // 人事
    {"mnuYgdy", "people"},
    {"mnuYght", "contract"},
    {"mnuYgpx", "training"},
    {"mnuYgkp", "appraisal"},
    {"mnuYgdd", "transfer"},
    {"mnuYgjc", "reward"},
    {"mnuYgtx", "money"},
    {"mnuYgsrtx", "reminder"},
    {"mnuYgxxfx", "chart-report"},
    // 工资
    {"mnuGzxm", "category"},
    {"mnuGz_Month", "pay"},
    // 报表: ledgers (帐) apart from tables (表)
    {"mnuBbYskZb", "ledger"},
    {"mnuBbYskMx", "ledger"},
    {"mnuBbYfkZb", "ledger"},
    {"mnuBbYfkMx", "ledger"},
    {"mnuBbCkkcHz", "ledger"},
    {"mnuBbCkkcMx", "ledger"},
    {"mnuXjyhBb", "ledger"},
    {"mnuBbSzLsz", "ledger"},
    // 工具, 帮助
    {"Tool_mnu", "calendar"},
    {"HelpBook_mnu", "manual"},
    {"About_mnu", "about"},
};

// Module buttons of the navigator.
constexpr std::pair<const char *, const char *> kModules[] = {
    {"基本资料", "module-basic"},  {"采购管理", "module-purchase"}, {"销售管理", "module-sales"},
    {"应收应付", "module-arap"},   {"库存管理", "module-stock"},    {"生产管理", "module-production"},
    {"人事管理", "module-hr"},     {"工资管理", "module-pay"},      {"财务管理", "module-finance"},
    {"系统管理", "module-system"},
};

// The picture of an entry's kind, for entries without one of their own.
QString kindIcon(const zq::schema::MenuEntry &e)
{
    // Exact, case-sensitive comparisons on the entry's object type. Any other type gets
    // "properties".
    if (e.objectType == QLatin1String("Bill"))
        return QStringLiteral("document");
    if (e.objectType == QLatin1String("Report"))
        return QStringLiteral("report");
    if (e.objectType == QLatin1String("Basic"))
        return QStringLiteral("options");
    if (e.objectType == QLatin1String("System"))
        return QStringLiteral("system-settings");
    return QStringLiteral("properties");
}

// A linear scan of the table. An action the table does not list would get the first entry's icon
// and caption.
const ActionLook &look(StandardAction action)
{
    for (const ActionLook &a : kActions)
        if (a.action == action)
            return a;
    return kActions[0];
}

} // namespace

const QList<StandardAction> &standardActions()
{
    // Built once on first call in table order. Later calls return a reference to the same list.
    static const QList<StandardAction> all = [] {
        QList<StandardAction> l;
        for (const ActionLook &a : kActions)
            l << a.action;
        return l;
    }();
    return all;
}

// Resources are initialised before the first lookup. "save" resolves to ":/icons/save.svg".
QIcon namedIcon(const QString &name)
{
    zq::resources::init();
    static QHash<QString, QIcon> cache;
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
    // Misses are cached as null icons too, so a missing file is checked only once per name.
    const QIcon icon = QFile::exists(path) ? QIcon(path) : QIcon();
    cache.insert(name, icon);
    return icon;
}

QPixmap tilePixmap(const QIcon &icon, int edge, bool enabled, qreal devicePixelRatio)
{
    const QPixmap pm = icon.pixmap(QSize(edge, edge), devicePixelRatio);
    // Enabled tiles and null pixmaps are returned as the icon draws them.
    if (enabled || pm.isNull())
        return pm;
    QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = line[x];
            // Grey, lifted towards white, at a little over half strength.
            const int g = 110 + qGray(c) * 145 / 255;
            line[x] = qRgba(g, g, g, qAlpha(c) * 60 / 100);
        }
    }
    QPixmap out = QPixmap::fromImage(img);
    // The device pixel ratio is set again from the source pixmap, so the greyed copy draws at the
    // same logical size.
    out.setDevicePixelRatio(pm.devicePixelRatio());
    return out;
}

QStringList bundledIconNames()
{
    zq::resources::init();
    QStringList names;
    // Files are sorted by name. chopped(4) removes the four-character ".svg" ending, so the names
    // feed straight back into namedIcon().
    for (const QString &file : QDir(QStringLiteral(":/icons")).entryList(QDir::Files, QDir::Name))
        names << file.chopped(4);
    return names;
}

QString iconName(StandardAction action)
{
    return QString::fromUtf8(look(action).icon);
}

QIcon icon(StandardAction action)
{
    return namedIcon(iconName(action));
}

QString actionText(StandardAction action)
{
    return QString::fromUtf8(look(action).text);
}

QString iconNameForWindow(const QString &menuName)
{
    // Built once from the table on first call.
    static const QHash<QString, QString> own = [] {
        QHash<QString, QString> h;
        for (const auto &[name, icon] : kWindows)
            h.insert(QString::fromUtf8(name), QString::fromUtf8(icon));
        return h;
    }();
    const auto it = own.constFind(menuName);
    if (it != own.constEnd())
        return *it;
    // Menu names not in the table fall back to their registry entry's object type, so an unlisted
    // entry of type "Report" gets "report". A name unknown to the registry gives an empty string.
    if (const zq::schema::MenuEntry *e = zq::schema::findMenuEntry(menuName))
        return kindIcon(*e);
    return {};
}

QIcon iconForWindow(const QString &menuName)
{
    const QString name = iconNameForWindow(menuName);
    // An empty name gives a null icon without touching the cache.
    return name.isEmpty() ? QIcon() : namedIcon(name);
}

QStringList windowsWithOwnIcon()
{
    QStringList names;
    // The names come in the table's order.
    for (const auto &[name, icon] : kWindows)
        names << QString::fromUtf8(name);
    return names;
}

QString iconNameForModule(const QString &caption)
{
    // Captions must match exactly. An unknown caption gets "options".
    for (const auto &[module, icon] : kModules)
        if (caption == QString::fromUtf8(module))
            return QString::fromUtf8(icon);
    return QStringLiteral("options");
}

QIcon iconForModule(const QString &caption)
{
    return namedIcon(iconNameForModule(caption));
}

} // namespace zq::widgets
