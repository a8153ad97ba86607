#pragma once

#include "client/documents/referbasefrm.h"

namespace zq::documents
{

// The settlement reference of receipts and payments: the partner's fully audited sales out
// documents and returns ("销售收款") or purchase receipts and returns ("采购付款") that are
// not yet settled in full. The marked documents (not lines) become lines of the receipt or
// payment, each with its total (negated for returns) and the amount settled so far; the
// right grid shows their lines for information.
class TReferSkFkFrm : public TReferBaseFrm
{
public:
    static inline const QString kSales = QStringLiteral("销售收款");
    static inline const QString kPurchase = QStringLiteral("采购付款");

    explicit TReferSkFkFrm(const QString &mode = kPurchase);

    QString SourceQuery(QVariantList &params) const override;
    QString LineQuery(const QString &documentIds, QVariantList &params) const override;
    void CopyLines() override;

    // The whole use by a receipt or payment window: its lines as target, the document's
    // partner preset. True when documents were taken over (OK pressed).
    static bool execute(const QString &mode, zq::dataset::ClientDataSet &targetLines, qint64 partnerId,
                        const QString &partnerName, QWidget *parent = nullptr);

private:
    bool sales() const { return FMode == kSales; }
};

} // namespace zq::documents
