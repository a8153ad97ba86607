#pragma once

#include "client/documents/frmcomdj.h"
#include "client/documents/frmpaymenthistory.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace zq::masterdata
{
class TfrmComJbzl;
}

namespace zq::documents
{

// What differs between buying and selling for the trade documents: the partner's table and
// fields, the money taken or paid with the document, the item price a line takes and the
// order reference.
struct TradeSide {
    QString partnerTable;       // "GYS" / "KH"
    QString partnerIdField;     // "GYSID" / "KHID"
    QString partnerNumberField; // "aGYSBH" / "aKHBH"
    QString partnerNameField;   // "aGYSMC" / "aKHMC"
    QString partnerLabel;       // the header caption of the partner number
    QString partnerMissing;     // said when orders are referenced without a partner
    QString paidField;          // "XFJE" / "XSJE"
    QString paidLabel;          // "现付金额" / "现收金额"
    QString accountLabel;       // "付款账户" / "收款账户"
    QString accountMissing;     // "付款账户不能为空！" / "收款账户不能为空！"
    QString priceField;         // the item's price a line takes: "JJ" / "JJJ"
    QString costField;          // the line's cost price taken from the item's JQJ ("" / "CBDJ")
    QString orderReference;     // the caption of the order reference (TRef_DdFrm)
    // The partner list in selection mode.
    std::function<std::unique_ptr<zq::masterdata::TfrmComJbzl>()> partnerList;

    static const TradeSide &purchase();
    static const TradeSide &sales();
};

// What the purchase and sales orders, receipts, deliveries and returns share beyond the
// document window: the partner and salesman fields with their pickers and typed-number lookups,
// the taxed line amount and running total, the item lookup on a line's number with its price
// rule, the invoice type that sets the lines' tax rate, the payment made with the document,
// the order reference of receipts and deliveries (lines also name the order by its ID), the
// progress mark of orders and the history lists.
class TfrmTradeDj : public TfrmComDj
{
    Q_OBJECT
public:
    // numberingKey chooses the kind ("CGSH", "XSKD", ...).
    TfrmTradeDj(const QString &numberingKey, const TradeSide &side, const char *formName, QWidget *parent);
    ~TfrmTradeDj() override;

    // ---- settings ----
    // A line takes the item's price whenever its item changes, or only while its price is 0.
    bool AlwaysTakePrice = false;
    // The money paid or received with the document, with its method and account.
    bool HasImmediatePayment = false;
    // "发票类型" sets FPLX and the lines' tax rate.
    bool HasInvoiceType = false;
    // The order's quantity taken so far per line ("aSHSL", "aYTSL"): the order's progress mark
    // follows it. Empty: no mark.
    QString ProgressField;

    // Tax rate of an invoice type: "收据" 0, "普通发票" 3, "增值税发票" 17.
    static double taxRateOf(int invoiceType);
    static const QStringList &invoiceTypes();

    enum class Progress { None, Stopped, Completed };
    // The order's state after its lines were loaded: stopped when ZT is set, else completed
    // exactly when it has lines and every line's ordered quantity is covered.
    Progress orderProgress() const { return m_progress; }
    QLabel *progressLabel() const { return m_progressLabel; }

    const TradeSide &side() const { return m_side; }

    // ---- hooks ----
    void FieldPicker(const QString &fieldName) override;
    void sZbDataChange(zq::dataset::Field *field) override;
    void sMxDataChange(zq::dataset::Field *field) override;
    // The defaults every trade document starts with (after the framework's): the session's
    // warehouse, no payment method or account, no salesman, delivery date = the date.
    void ZbOnNewRecord(zq::dataset::ClientDataSet &ds) override;
    void MxOnNewRecord(zq::dataset::ClientDataSet &ds) override;
    void TotalField(const QString &kind, const QString &field) override;
    void ZbAfterScroll(zq::dataset::ClientDataSet &ds) override;
    void aSaveExecute() override;
    void IniRecord() override;
    // Receipts and deliveries: the order reference (the partner first). Others override.
    void aReferExecute() override;
    // Lines taken over from an order also name it by its ID (DDID).
    void MxBeforeApplyUpdates() override;

    // The payment method and account boxes are open only while the amount paid is not 0.
    bool paymentFieldsEnabled() const;
    void updatePaymentControls();
    void setPaymentControlsEnabled(bool enabled);

    // The partner with this number: its ID, number and name in the master; false when none.
    bool takePartnerByNumber(const QString &number);
    // The employee with this number (YG.BH) replaces it by the name; false when none.
    bool takeSalesmanByNumber(const QString &number);

    // The history list of the current document (the action added by addHistoryAction).
    void aHistoryExecute();

protected:
    // The common header: partner (number with picker, name), salesman, payment.
    QList<HeaderField> partnerFields() const;
    static HeaderField salesmanField();
    QList<HeaderField> paymentFields() const;
    // The common line columns up to the amount.
    static QList<zq::widgets::GridColumn> itemColumns();
    // The lines query of an order with the quantity taken against each line (takenField: the
    // lines of takenLines naming the order's number and line) and what is still open
    // (openField; never below 0 when neverBelowZero).
    static QString orderLinesSelect(const char *orderLines, const char *takenLines, const char *takenField,
                                    const char *openField, bool neverBelowZero);
    // A read-only line column computed by the window's query.
    static zq::widgets::GridColumn readOnlyColumn(const char *field, const char *title, int width,
                                                  bool visible = true);
    // "选择单据" over the general reference dialog: lines of audited source documents into this
    // window's lines.
    void referSourceLines(const QString &sourceMaster, const QString &sourceLines,
                          const QString &targetLines);
    // An action of the options menu (and its shortcut in the window).
    QAction *addOptionAction(const char *name, const QString &text, const QKeySequence &shortcut,
                             const std::function<void()> &run);
    // The history list this window offers under "操作" (Ctrl+H).
    void addHistoryAction(DocumentHistory history, const QString &text);
    void CreateHeaderControls(QWidget *panel3, QGridLayout *layout) override;
    // Sets a master field (editing the master when needed) without the typed-entry lookups.

private:
    void invoiceTypeChanged(const QString &text);
    void showProgress();

    const TradeSide &m_side;
    std::optional<bool> m_paymentTyped; // the amount paid as typed, before it reaches the field
    std::optional<DocumentHistory> m_history;
    Progress m_progress = Progress::None;
    QLabel *m_progressLabel = nullptr;
};

} // namespace zq::documents
