#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>

namespace zq::widgets
{

// The commands every window's toolbar and buttons draw from. Windows take their pictures and
// captions from here, so one command looks the same everywhere.
enum class StandardAction {
    New,
    Open,
    Edit,
    Delete,
    Find,
    Filter,
    Print,
    PrintPreview,
    Export,
    Import,
    Refresh,
    Audit,
    UnAudit,
    Save,
    Cancel,
    Ok,
    First,
    Previous,
    Next,
    Last,
    Exit,
    Close,
    Copy,
    AddRow,
    RemoveRow,
    Select,
    Properties,
    Settings,
    Help,
};

// Every standard action, in toolbar order.
const QList<StandardAction> &standardActions();
// The icon of a standard action and its name in the bundled set.
QIcon icon(StandardAction action);
QString iconName(StandardAction action);
// The usual caption of a standard action ("新增", "删除", "审核", ...).
QString actionText(StandardAction action);

// The icon of a window-registry entry (menu name, e.g. "mnuCgsh"): its own picture where the
// table names one, else the picture of its kind (document, report, master data, ...).
QIcon iconForWindow(const QString &menuName);
QString iconNameForWindow(const QString &menuName);
// Menu names that the table gives a picture of their own (for checks against the registry).
QStringList windowsWithOwnIcon();
// The icon of a navigator module button by the module's caption ("基本资料", ...).
QIcon iconForModule(const QString &caption);
QString iconNameForModule(const QString &caption);

// The picture of an icon at an edge length; disabled: the same picture in grey at reduced
// strength, so that a refused entry stays readable but never looks active.
QPixmap tilePixmap(const QIcon &icon, int edge, bool enabled, qreal devicePixelRatio = 1.0);

// A bundled icon by its name (":/icons/<name>.svg"); a null icon when there is none.
QIcon namedIcon(const QString &name);
// Names of every bundled icon.
QStringList bundledIconNames();

} // namespace zq::widgets
