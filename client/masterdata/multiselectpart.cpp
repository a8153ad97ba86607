/*
 * Keeps a checklist of IDs and names for one kind of choice, with the "所有" entry always at index
 * 0. LoadChoices reads the kind's rows through the shared Tmp dataset and pre-checks every row
 * whose ID appears in FSelectedIds, so the caller sets FSelectedIds before loading. setChecked
 * keeps entry 0 and the other entries apart while checking. confirm rebuilds FSelectedIds and
 * FSelectedNames from the checked entries in list order.
 */
#include "client/masterdata/multiselectpart.h"

#include "client/data/data.h"

#include <QSet>

namespace zq::masterdata
{

namespace
{

// Each kind maps to its caption name and a two-column query. LoadChoices reads column 0 as the ID
// and column 1 as the name.
const struct {
    const char *kind;
    const char *name;
    const char *sql;
} kChoices[] = {
    {"STOCK", "仓库", " select id,mc from ck order by id"},
    {"CUST", "客户", " select id,mc from kh order by id"},
    {"GYS", "供应商", " select id,mc from gys order by id"},
};

} // namespace

MultiSelectPart::MultiSelectPart()
{
    // Entry 0 exists from construction, and LoadChoices erases only from index 1 on, so m_items[0]
    // is always valid.
    m_items.append({0, QStringLiteral("所有"), false});
}

QString MultiSelectPart::choiceName(const QString &kind)
{
    for (const auto &c : kChoices)
        if (kind.compare(QLatin1String(c.kind), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c.name);
    return {};
}

QString MultiSelectPart::choiceSql(const QString &kind)
{
    for (const auto &c : kChoices)
        if (kind.compare(QLatin1String(c.kind), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(c.sql);
    return {};
}

QString MultiSelectPart::LoadChoices(const QString &kind)
{
    FKind = kind;
    // The previous list without its parentheses, split at ",".
    QSet<qint64> previous;
    // A list shorter than two characters yields no IDs. For "(3, 7)" the inner text "3, 7" gives
    // the set {3, 7}; a non-numeric part is skipped.
    const QString inner = FSelectedIds.size() >= 2 ? FSelectedIds.mid(1, FSelectedIds.size() - 2) : QString();
    for (const QString &part : inner.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok)
            previous.insert(id);
    }
    m_items.erase(m_items.begin() + 1, m_items.end());
    m_items[0].checked = false;
    m_caption = QStringLiteral("请选择") + choiceName(kind);
    const QString sql = choiceSql(kind);
    // An unknown kind leaves only the unchecked "所有" entry and returns a caption with an empty
    // name.
    if (sql.isEmpty())
        return m_caption;
    zq::dataset::ClientDataSet &tmp = zq::session::TData::instance()->Tmp();
    // The dataset is shared, so it may still be open from another use and is closed before its
    // command text changes.
    if (tmp.isActive())
        tmp.close();
    tmp.setCommandText(sql);
    tmp.open();
    tmp.fetchAll();
    for (int row = 0; row < tmp.recordCount(); ++row) {
        const qint64 id = tmp.valueAt(row, 0).toLongLong();
        m_items.append({id, tmp.valueAt(row, 1).toString(), previous.contains(id)});
    }
    tmp.close();
    return m_caption;
}

void MultiSelectPart::setChecked(int row, bool checked)
{
    if (row < 0 || row >= m_items.size())
        return;
    m_items[row].checked = checked;
    if (!checked)
        return;
    // Checking entry 0 clears all the others. Unchecking any entry changes no other entry.
    if (row == 0) {
        for (int i = 1; i < m_items.size(); ++i)
            m_items[i].checked = false;
    } else {
        m_items[0].checked = false;
    }
}

bool MultiSelectPart::confirm()
{
    FConfirmed = true;
    FSelectedIds.clear();
    FSelectedNames.clear();
    QStringList ids;
    QStringList names;
    for (const MultiSelectItem &item : std::as_const(m_items))
        if (item.checked) {
            ids << QString::number(item.id);
            names << item.name;
        }
    if (ids.isEmpty())
        return false;
    // Example: checked IDs 3 and 7 give "(3,7)", the form LoadChoices parses back. Checking only
    // "所有" gives "(0)".
    FSelectedIds = QLatin1Char('(') + ids.join(QLatin1Char(',')) + QLatin1Char(')');
    FSelectedNames = names.join(QLatin1Char(','));
    return true;
}

} // namespace zq::masterdata
