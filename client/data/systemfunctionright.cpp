/*
 * Turns database rows into a session's rights. FuncItems text becomes the Can* flags and audit
 * levels, and the first CompanyInfo row becomes the company settings and page margins. The group's
 * department subtree, found by walking ParentCode links in memory, becomes SQL fragments that
 * callers splice into statements. The administrator code skips the rights query and the scoping.
 */
#include "client/data/systemfunctionright.h"

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/texthelpers.h"

#include <QSet>

using zq::dataset::ClientDataSet;

namespace zq::session
{

namespace
{

// Both department walks read this statement; CollectSubtree finds its ID, ParentCode and MC
// columns by name.
const char *const kDepartmentQuery = " select ID, ParentCode,MC  from bm";

} // namespace

TSystemFunctionRight::TSystemFunctionRight() = default;

// Each right is a substring test, so "Insert,Auditing1,Auditing2,Print" sets CanInsert, CanAudit
// and CanPrint and makes AuditLevels {"1","2"}, the last character of each Auditing entry. With no
// Auditing entry, AuditLevels keeps its previous contents.
void TSystemFunctionRight::ApplyFuncItems(const QString &items)
{
    CanInsert = items.contains(QLatin1String("Insert"));
    CanDelete = items.contains(QLatin1String("Delete"));
    CanAudit = items.contains(QLatin1String("Auditing"));
    CanUnAudit = items.contains(QLatin1String("UnAudit"));
    CanPrint = items.contains(QLatin1String("Print"));
    if (CanAudit) {
        AuditLevels.clear();
        for (const QString &piece : items.split(QLatin1Char(',')))
            if (piece.contains(QLatin1String("Auditing")))
                AuditLevels << piece.right(1);
    }
}

// Only the first column of the first matching row is read; no row gives empty text and so every
// right false.
void TSystemFunctionRight::LoadObjectRights(const QString &group, const QString &userCode,
                                            ClientDataSet &dataSet, const QString &objectName)
{
    if (isAdministratorCode(userCode)) {
        CanInsert = CanDelete = CanAudit = CanUnAudit = CanPrint = AuditAllowed = true;
        return;
    }
    if (dataSet.isActive())
        dataSet.close();
    dataSet.setCommandText(QStringLiteral("select FuncItems from Sys_GroupFuncRight where UserGroupNo = ") +
                           QuotedStr(group) + QStringLiteral(" and ObjectName = ") + QuotedStr(objectName));
    dataSet.setParams({});
    dataSet.open();
    const QString items = dataSet.isEmpty() ? QString() : dataSet.valueAt(0, 0).toString();
    dataSet.close();
    ApplyFuncItems(items);
}

// Overwrites CanAudit and AuditAllowed with the answer for this level: with AuditLevels {"1","2"},
// level 2 gives true and level 3 false.
bool TSystemFunctionRight::CanAuditLevel(const QString &userCode, int level)
{
    const bool allowed = isAdministratorCode(userCode) || AuditLevels.contains(QString::number(level));
    AuditAllowed = allowed;
    CanAudit = allowed;
    return allowed;
}

void TSystemFunctionRight::ApplyPageSetup(const QString &list)
{
    const QStringList parts = list.split(QLatin1Char(','));
    if (parts.size() <= 5)
        return;
    // Parsing into a temporary array means PageMargins changes only when all six parse; entries
    // past the sixth are ignored.
    double values[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok)
            return; // a broken list keeps the defaults rather than half of it
    }
    std::copy(values, values + 6, PageMargins);
}

// Without a TData instance, or with an empty CompanyInfo, the settings keep their previous values.
void TSystemFunctionRight::LoadCompanySettings()
{
    TData *data = TData::instance();
    if (!data)
        return;
    ClientDataSet &tmp = data->Tmp();
    if (tmp.isActive())
        tmp.close();
    tmp.setCommandText(QStringLiteral(" select * from CompanyInfo "));
    tmp.setParams({});
    tmp.open();
    if (!tmp.isEmpty()) {
        tmp.first();
        // Missing columns fall back: text to empty, integer to the fallback (also when null), flag
        // to false.
        auto text = [&tmp](const char *name) {
            auto *f = tmp.findField(QLatin1String(name));
            return f ? f->asString() : QString();
        };
        auto integer = [&tmp](const char *name, qint64 fallback) {
            auto *f = tmp.findField(QLatin1String(name));
            return f && !f->isNull() ? f->asInteger() : fallback;
        };
        auto flag = [&tmp](const char *name) {
            auto *f = tmp.findField(QLatin1String(name));
            return f && f->asBoolean();
        };
        // Clamped to 1..10, so 0 becomes 1 and 15 becomes 10.
        fAuditNum = int(qBound(qint64(1), integer("fAuditNum", 1), qint64(10)));
        fCompanyName = text("fCompanyName");
        fIsAutoAlarm = flag("fIsAutoAlarm");
        fExportModalFile = text("fExportModalFile");
        fExportModalRow = int(integer("fExportModalRow", 0));
        fIsOrderKC = flag("fIsOrderKC");
        fExcelPageSetup = text("fExcelPageSetup");
        ApplyPageSetup(fExcelPageSetup);
    }
    tmp.close();
}

// IDs are spliced in unquoted: "3,7" gives YgSql "select XM from YG where bmid in(3,7) order by
// XM". The From forms wrap each statement as a derived table aliased C, standing where " BM C " or
// " CK C " stood.
void TSystemFunctionRight::SetDepartmentScope(const QString &deptIds)
{
    m_scoped = true;
    m_deptNamesKnown = false;
    DeptIds = deptIds.isEmpty() ? QStringLiteral("-1") : deptIds;
    YgSql = QStringLiteral("select XM from YG where bmid in(") + DeptIds + QStringLiteral(") order by XM");
    BmSql = QStringLiteral(" SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID "
                           "where C.ID in (") +
            DeptIds + QLatin1Char(')');
    BmFrom = QLatin1Char('(') + BmSql + QStringLiteral(") C");
    CkSql = QStringLiteral("select * from CK where F1 in (") + DeptIds + QLatin1Char(')');
    CkFrom = QLatin1Char('(') + CkSql + QStringLiteral(") C");
}

// The group's bmid is the root. A missing row or department gives an empty ID list and so DeptIds
// "-1".
void TSystemFunctionRight::ApplyDepartmentScope(const QString &userCode, const QString &group)
{
    if (isAdministratorCode(userCode))
        return;
    m_deptNames.clear();
    m_deptNamesKnown = false;
    const QVariant v =
        QueryValue(QStringLiteral(" select top 1 bmid  from AppUserGroup where gName=") + QuotedStr(group));
    DeptId = v.isNull() ? QString() : v.toString();
    if (DeptId == QLatin1String("0") && v.typeId() != QMetaType::QString)
        DeptId.clear(); // "no row" comes back as 0 for a numeric column
    const QStringList ids = DeptId.isEmpty() ? QStringList()
                                             : CollectSubtree(DeptId, QStringLiteral("id"),
                                                              QString::fromLatin1(kDepartmentQuery));
    SetDepartmentScope(ids.join(QLatin1Char(',')));
}

// A row is kept when its ID is root or its parent chain reaches root, comparing trimmed and
// case-insensitively. For A (root), B under A, C under B and D under X, root "a" gives A, B, C in
// row order. The walk stops at an empty or "0" code, an unknown ID or a revisited code, so cycles
// end.
QStringList TSystemFunctionRight::CollectSubtree(const QString &root, const QString &column,
                                                 const std::vector<DepartmentRow> &rows)
{
    QHash<QString, QString> parentOf; // upper-case ID -> parent code (first row wins)
    for (const DepartmentRow &r : rows) {
        const QString key = r.id.trimmed().toUpper();
        if (!parentOf.contains(key))
            parentOf.insert(key, r.parentCode.trimmed());
    }
    const QString rootKey = root.trimmed().toUpper();
    auto isAncestor = [&](QString code) {
        QSet<QString> visited;
        for (;;) {
            const QString key = code.trimmed().toUpper();
            if (key == rootKey)
                return true;
            if (key.isEmpty() || key == QLatin1String("0") || visited.contains(key))
                return false;
            visited.insert(key);
            const auto it = parentOf.constFind(key);
            if (it == parentOf.constEnd())
                return false;
            code = *it;
        }
    };
    QStringList out;
    if (rootKey.isEmpty())
        return out;
    // "MC" yields quoted names for an in (...) list, "ParentCode" parent codes, anything else IDs.
    const bool names = column.compare(QLatin1String("MC"), Qt::CaseInsensitive) == 0;
    const bool parents = column.compare(QLatin1String("ParentCode"), Qt::CaseInsensitive) == 0;
    for (const DepartmentRow &r : rows) {
        if (r.id.trimmed().toUpper() != rootKey && !isAncestor(r.parentCode))
            continue;
        out << (names ? QuotedStr(r.name) : parents ? r.parentCode : r.id);
    }
    return out;
}

QStringList TSystemFunctionRight::CollectSubtree(const QString &root, const QString &column,
                                                 const QString &query)
{
    ClientDataSet &ds = AcquireTempDataSet();
    std::vector<DepartmentRow> rows;
    try {
        ds.setCommandText(query);
        ds.setParams({});
        ds.open();
        ds.fetchAll();
        auto *id = ds.findField(QStringLiteral("ID"));
        auto *parent = ds.findField(QStringLiteral("ParentCode"));
        auto *name = ds.findField(QStringLiteral("MC"));
        // IDs go through VarToText, so numeric IDs become text and a null ID becomes "0"; a
        // missing column gives empty texts.
        for (int row = 0; row < ds.recordCount(); ++row)
            rows.push_back({id ? VarToText(ds.valueAt(row, id->index())) : QString(),
                            parent ? ds.valueAt(row, parent->index()).toString() : QString(),
                            name ? ds.valueAt(row, name->index()).toString() : QString()});
    } catch (...) {
        // The dataset is closed before rethrowing so it is not left open.
        if (ds.isActive())
            ds.close();
        throw;
    }
    ds.close();
    return CollectSubtree(root, column, rows);
}

// Unscoped, the result is a subquery over all departments, still valid inside in (...). Scoped
// names come from DeptId's subtree, not DeptIds, and are cached until the scope is set again.
QString TSystemFunctionRight::ScopeDepartmentNames()
{
    if (!m_scoped)
        return QStringLiteral(" select mc from bm "); // no scope: every department
    if (!m_deptNamesKnown) {
        m_deptNames = CollectSubtree(DeptId, QStringLiteral("mc"), QString::fromLatin1(kDepartmentQuery))
                          .join(QLatin1Char(','));
        m_deptNamesKnown = true;
        // An empty scope names no department; "''" keeps "in (...)" lists valid and empty.
        if (m_deptNames.isEmpty())
            m_deptNames = QStringLiteral("''");
    }
    return m_deptNames;
}

} // namespace zq::session
