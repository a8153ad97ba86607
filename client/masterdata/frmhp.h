#pragma once

#include "client/masterdata/frmcomjbzl.h"

#include <QList>
#include <memory>

namespace zq::masterdata
{

// The item list "货品资料" with the item-category tree at its left; also the item picker.
class TfrmHp : public TfrmComJbzl
{
public:
    TfrmHp();
    ~TfrmHp() override;
    void FormCreate() override;
    void FilterByTreeNode(bool all) override;
    // Picker results: the item's ID, name (PM) and code (BH).
    void GetSearchModalValue() override;

    QString FSelectedCode;

    // The list query: every item with its total stock (aZKCL) and category name (aHPLBMC;
    // items without a category row too), by code; restricted to the given categories when
    // restrict is set (categories: integer codes joined by ","; none: no rows).
    static QString listSql(const QString &categories = {}, bool restrict = false);
};

} // namespace zq::masterdata
