#pragma once

#include "client/documents/frmtradedj.h"

namespace zq::documents
{

// The sales order, sales out and sales return windows: the trade document on the customer's
// side (customer from KH, the item's sales price JJJ and cost price JQJ, "现收金额", the sales
// order reference) with "客户资料(&K)" (Ctrl+K), the card of the document's customer.
class TfrmSalesDj : public TfrmTradeDj
{
    Q_OBJECT
public:
    // numberingKey chooses the kind ("XSKD", "XSTH", "XSDD").
    TfrmSalesDj(const QString &numberingKey, const char *formName, QWidget *parent);

    // The customer with this number (KH.BH): KHID, aKHBH and aKHMC of the master.
    bool takeCustomerByNumber(const QString &number) { return takePartnerByNumber(number); }
    // "客户资料(&K)": the card of the customer KHID.
    void aCustomerExecute();
};

} // namespace zq::documents
