#pragma once

#include <QList>
#include <QString>

namespace zq::masterdata
{

// One entry of the multi-select list: a row's ID and name. The IDs travel into the callers'
// SQL conditions, so they come from the rows, never from the text shown.
struct MultiSelectItem {
    qint64 id = 0;
    QString name;
    bool checked = false;
    QString text() const { return name + QLatin1Char('(') + QString::number(id) + QLatin1Char(')'); }
};

// The rules of the multi-select list without display: the choices of a kind, the "所有" entry
// that excludes every other, and the results as "(id,id)" and "name,name".
class MultiSelectPart
{
public:
    MultiSelectPart();

    // On entry the caller's previous ID list "(3,7)"; on return the chosen IDs.
    QString FSelectedIds;
    QString FSelectedNames;
    bool FConfirmed = false;
    QString FKind;

    // Fills the choices of a kind ("STOCK", "CUST", "GYS", any case), checking the IDs of
    // FSelectedIds; returns the caption "请选择" + the name of the choice.
    QString LoadChoices(const QString &kind);
    // The name of a kind's choice ("仓库", "客户", "供应商"; empty for an unknown kind) and its query.
    static QString choiceName(const QString &kind);
    static QString choiceSql(const QString &kind);

    const QList<MultiSelectItem> &items() const { return m_items; }
    // Checks or unchecks an entry: "所有" unchecks every other, any other unchecks "所有".
    void setChecked(int row, bool checked);
    // "确定": true when something was checked (the results are set); false leaves both results
    // empty (the window then shows its caption and stays open).
    bool confirm();
    QString caption() const { return m_caption; }

private:
    QList<MultiSelectItem> m_items;
    QString m_caption = QStringLiteral("多选");
};

} // namespace zq::masterdata
