#pragma once

#include "client/documents/frmcomhelp.h"

#include <memory>

namespace zq::documents
{

// The item picker "选择货品": the items in use, with the category tree at the left, filters by
// number, name and mnemonic, the 物料/成品 checks, and under the list the stock of the current
// item per warehouse the user may see, up to the server's date. OK writes the item number into
// the target line's aBH (the document window fills the rest); "添加到单据"/"全添到单据" append
// lines. In return mode OK only remembers the item for the caller.
class TfrmSelectItem : public TfrmComHelp
{
public:
    TfrmSelectItem();
    ~TfrmSelectItem() override;

    bool FReturnMode = false;
    // Return mode results: ID, BH and "ID|BH|PM|GG|DW|JJ|JJJ|JQJ|".
    QString FReturnId, FReturnBh, FReturnText;

    void FormCreate() override;
    void FormShow() override;
    QStringList GetFilter(QVariantList &params) override;
    void FilterByTreeNode(bool all) override;
    void dsAfterScroll(zq::dataset::ClientDataSet &ds) override;
    void btnOkClick() override;
    // The item's ID, number and name (PM).
    void GetSearchModalValue() override;

    // The stock rows of an item (mc, qty) over the warehouses the user may see, up to a day.
    static QString stockQuery();
    zq::dataset::ClientDataSet &stock() { return *m_stock; }
    QString serverDate() const { return m_serverDate; }

private:
    std::unique_ptr<zq::dataset::ClientDataSet> m_stock;
    QString m_serverDate;
    QString m_categories; // integer keys joined by ","; empty: every category
    bool m_restrictCategory = false;
};

} // namespace zq::documents
