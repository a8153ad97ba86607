#pragma once

#include "client/masterdata/frmcomjbzl.h"

#include <QList>
#include <memory>

namespace zq::widgets
{
class TstDBTree;
}

namespace zq::masterdata
{

// The item list "货品资料" with the item-category tree at its left; also the item picker.
class TfrmHp : public TfrmComJbzl
{
public:
    TfrmHp();
    ~TfrmHp() override;
    void FormCreate() override;
    void SetTreeParam() override;
    void FormClose() override;
    void FilterByTreeNode(bool all) override;
    // Picker results: the item's ID, name (PM) and code (BH).
    void GetSearchModalValue() override;

    QString FSelectedCode;

    // The list query: every item with its total stock (aZKCL) and category name (aHPLBMC;
    // items without a category row too), by code; restricted to the given categories when
    // restrict is set (no category then: no rows).
    static QString listSql(const QList<int> &categories = {}, bool restrict = false);
    // The categories a tree node shows: the node and its direct sub-categories.
    QList<int> categoriesOfNode(const QString &key) const;
    static QList<int> categoriesOfNode(const zq::widgets::TstDBTree &tree, const QString &key);

private:
    std::unique_ptr<zq::dataset::ClientDataSet> m_treeData;
};

} // namespace zq::masterdata
