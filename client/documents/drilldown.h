#pragma once

#include <QString>
#include <QVariantList>

class QWidget;

namespace zq::schema
{
struct DocumentKind;
}

namespace zq::documents
{

// The list query of a document kind's master rows: the master provider's own select with its
// display joins, every join a left join (a row never disappears for a missing name), without
// its own condition and order, so registers and the drill-down add theirs ("Z" is the master).
QString masterListSql(const zq::schema::DocumentKind &kind);

// Where a drill-down of a ledger or report kind text goes.
struct DrillDownTarget {
    enum class Kind { Window, NoWindow, Unknown };
    Kind what = Kind::Unknown;
    QString masterDataSet; // "Cgshzb"
    QString windowClass;   // "TfrmPurIn"
};
DrillDownTarget drillDownTarget(const QString &kindText);

// Opens one document read-only from a report or ledger row: the master dataset of the kind is
// reloaded with that document alone and its window shown in "V" on it. An empty kind, an ID
// not above 0 or a kind no window shows: "不能打开此单据。" (title "操作失败"). The kinds of
// order and history rows open nothing. Returns true when a window was shown.
bool OpenDocumentDrillDown(const QString &kindText, qint64 id, QWidget *parent = nullptr);

} // namespace zq::documents
