#pragma once

#include "client/documents/frmcomdj.h"

#include <QStringList>
#include <optional>

namespace zq::documents
{

// What the purchase order, receipt and return windows share beyond the document window: the
// supplier and salesman fields with their pickers and typed-number lookups, the taxed line
// amount and running total, the item lookup on a line's number with its price rule, and (for
// receipts and returns) the payment made with the document.
class TfrmPurchaseDj : public TfrmComDj
{
    Q_OBJECT
public:
    // numberingKey chooses the kind ("CGSH", "CGTH", "CGDD").
    TfrmPurchaseDj(const QString &numberingKey, const char *formName, QWidget *parent);
    ~TfrmPurchaseDj() override;

    // ---- settings ----
    // A line takes the item's purchase price whenever its item changes (receipt), or only while
    // its price is still 0 (return, order).
    bool AlwaysTakePrice = false;
    // "现付金额" with its payment method and account (receipt, return).
    bool HasImmediatePayment = false;

    // ---- hooks ----
    void FieldPicker(const QString &fieldName) override;
    void sZbDataChange(zq::dataset::Field *field) override;
    void sMxDataChange(zq::dataset::Field *field) override;
    void TotalField(const QString &kind, const QString &field) override;
    void ZbAfterScroll(zq::dataset::ClientDataSet &ds) override;
    void aSaveExecute() override;
    void IniRecord() override;

    // The payment method and account boxes are open only while "现付金额" is not 0.
    bool paymentFieldsEnabled() const;
    void updatePaymentControls();
    void setPaymentControlsEnabled(bool enabled);

    // The supplier with this number (GYS.BH): GYSID and aGYSMC of the master; false when none.
    bool takeSupplierByNumber(const QString &number);
    // The employee with this number (YG.BH) replaces it by the name; false when none.
    bool takeSalesmanByNumber(const QString &number);

protected:
    // The common header: supplier (number with picker, name), salesman and what follows.
    static QList<HeaderField> supplierFields();
    static HeaderField salesmanField();
    static QList<HeaderField> paymentFields(const char *accountLabel);
    // The common line columns up to the amount.
    static QList<zq::widgets::GridColumn> itemColumns();
    // "选择单据" over the general reference dialog: lines of audited source documents into this
    // window's lines.
    void referSourceLines(const QString &sourceMaster, const QString &sourceLines,
                          const QString &targetLines);
    void CreateHeaderControls(QWidget *panel3, QGridLayout *layout) override;
    // Sets a master field (editing the master when needed) without the typed-entry lookups.
    void setMasterValue(const QString &fieldName, const QVariant &value);
    bool settingMaster() const { return m_settingMaster; }

private:
    bool m_settingMaster = false;
    std::optional<bool> m_paymentTyped; // "现付金额" as typed, before it reaches the field
};

} // namespace zq::documents
