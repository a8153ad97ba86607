#pragma once

#include "client/documents/referbasefrm.h"

namespace zq::documents
{

// The order reference "引用订单": copies open lines of fully audited orders into a receipt or
// a sales out document. The caller's caption chooses the side: "引用采购订单" (CGDDZB/CGDD
// into CGSH, supplier selector "供应商") or "引用销售订单" (XSDDZB/XSDD into XSKD, customer
// selector "客    户").
class TRef_DdFrm : public TReferBaseFrm
{
public:
    static inline const QString kPurchaseOrders = QStringLiteral("引用采购订单");
    static inline const QString kSalesOrders = QStringLiteral("引用销售订单");

    explicit TRef_DdFrm(const QString &caption = kPurchaseOrders);

    // The whole use by a document window: the target lines, the document's partner preset,
    // shown modally. True when lines were copied (OK pressed).
    static bool execute(const QString &caption, zq::dataset::ClientDataSet &targetLines, qint64 partnerId,
                        const QString &partnerName, QWidget *parent = nullptr);
};

} // namespace zq::documents
