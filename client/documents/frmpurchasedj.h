#pragma once

#include "client/documents/frmtradedj.h"

namespace zq::documents
{

// The purchase order, receipt and return windows: the trade document on the supplier's side
// (supplier from GYS, the item's purchase price JJ, "现付金额", the purchase order reference).
class TfrmPurchaseDj : public TfrmTradeDj
{
public:
    // numberingKey chooses the kind ("CGSH", "CGTH", "CGDD").
    TfrmPurchaseDj(const QString &numberingKey, const char *formName, QWidget *parent)
        : TfrmTradeDj(numberingKey, TradeSide::purchase(), formName, parent)
    {
    }

    // The supplier with this number (GYS.BH): GYSID, aGYSBH and aGYSMC of the master.
    bool takeSupplierByNumber(const QString &number) { return takePartnerByNumber(number); }
};

} // namespace zq::documents
