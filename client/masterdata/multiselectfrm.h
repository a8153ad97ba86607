#pragma once

#include "client/masterdata/multiselectpart.h"

#include <QDialog>

namespace zq::widgets
{
class CheckList;
class DbButtonEdit;
} // namespace zq::widgets

namespace zq::masterdata
{

// The multi-select list ("多选"): a modal check list of all warehouses, customers or
// suppliers. Callers set the previous ID list, call LoadChoices with the kind, show it, and
// when it was confirmed read the IDs "(1,2)" and the names "甲,乙".
class TMultiSelectFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TMultiSelectFrm(QWidget *parent = nullptr);

    MultiSelectPart &part() { return m_part; }
    void setSelectedIds(const QString &ids) { m_part.FSelectedIds = ids; }
    void LoadChoices(const QString &kind);
    QString selectedIds() const { return m_part.FSelectedIds; }
    QString selectedNames() const { return m_part.FSelectedNames; }
    bool confirmed() const { return m_part.FConfirmed; }
    zq::widgets::CheckList *list() const { return m_list; }

    // "确定(&O)": closes when something is checked, else shows the caption and stays.
    void confirm();

    // The kind a selector asks for, by its object name: "RzButtonEdit_Stock" "STOCK",
    // "RzButtonEdit_KH" "CUST", "RzButtonEdit_GYS" "GYS" (any case); empty for another name.
    static QString kindOfSelector(const QString &objectName);
    // The list as every selector uses it: the previous IDs from the selector's hint (tool tip),
    // the kind from its name; when confirmed the selector shows the names and its hint holds the
    // IDs ("所有" and "(0)" for no restriction). Nothing for a selector of no known kind.
    static void selectInto(zq::widgets::DbButtonEdit &selector, QWidget *parent = nullptr);

private:
    void showItems();

    MultiSelectPart m_part;
    zq::widgets::CheckList *m_list;
};

} // namespace zq::masterdata
