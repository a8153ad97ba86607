#pragma once

#include "client/documents/frmcomdj.h"

#include <QList>
#include <QString>

namespace zq::documents
{

// The figures of a receipt's or payment's header: "结算金额" YFJE (settled against the
// partner's documents), "实收金额"/"实付金额" FKJE (money that changed hands), "折扣率%" ZK and
// "折扣额" ZKJE. Each rule gives the header after the user left one of the four fields.
struct SettlementFigures {
    double settled = 0;  // YFJE
    double paid = 0;     // FKJE
    double rate = 100;   // ZK
    double discount = 0; // ZKJE

    SettlementFigures afterSettledLeft() const;
    SettlementFigures afterPaidLeft() const;
    SettlementFigures afterRateLeft() const;
    SettlementFigures afterDiscountLeft() const;
};

// The settled amount spread over the lines from the first: a line takes what is left when its
// open amount covers it, else its whole open amount (a return's negative amount adds to what
// is left for the lines after it).
struct SettlementAllocation {
    QList<double> amounts; // per line, in order
    double left = 0;       // not allocated
};
SettlementAllocation allocateSettlement(const QList<double> &openAmounts, double settled);

// One side of the settlement documents: the receipt from a customer against sales out
// documents and returns, or the payment to a supplier against purchase receipts and returns.
struct ArapSide {
    QString numberingKey;        // "XSSK", "CGFK"
    QString formName;            // "frmXssk"
    QString partnerId;           // "KHID"
    QString partnerNumber;       // "aKHBH"
    QString partnerName;         // "aKHMC"
    QString partnerTable;        // "KH"
    QString settledField;        // the line's amount settled before: "YSJE", "YFJE"
    QString referMode;           // the settlement dialog's mode
    QString outTable, outKind;   // "XSKDZB", "销售出库"
    QString backTable, backKind; // "XSTHZB", "销售退货"
    QString cashField;           // the documents' cash taken with them: "XSJE", "XFJE"
    QString settleTable;         // the settlement lines and masters: "XSSK", "XSSKZB"
    QString partnerMissing;      // "请先录入客户资料。"
    QString accountMissing;      // "收款款账户不能为空！"
    QString allocateText;        // "收款"
    QString viewSourceText;      // "查看销售单(&H)"
    QString overSettled;         // the refusal when a document is settled beyond what is open

    static const ArapSide &receipt();
    static const ArapSide &payment();
};

// What the receipt "销售收款单" and the payment "采购付款单" share: the partner with its picker
// and typed-number lookup, the settlement reference ("选择单据") over the partner's open
// documents, the header figures that follow each other, the allocation ("收款"/"付款", Ctrl+L),
// the checks before saving, and at commit the guard that no settled document ends up with more
// allocated than it had open (another user may have settled it meanwhile).
class TfrmArapDj : public TfrmComDj
{
    Q_OBJECT
public:
    TfrmArapDj(const ArapSide &side, QWidget *parent);
    ~TfrmArapDj() override;

    const ArapSide &side() const { return m_side; }

    // ---- hooks ----
    void FormShow() override;
    void ZbOnNewRecord(zq::dataset::ClientDataSet &ds) override;
    void sZbDataChange(zq::dataset::Field *field) override;
    void FieldPicker(const QString &fieldName) override;
    void DBEditExit(const QString &fieldName) override;
    void aReferExecute() override;
    void aSaveExecute() override;
    QList<zq::wire::BatchStep> SaveChecks() override;

    // "收款" / "付款": the settled amount over the lines; the grid returns to the first line.
    void aAllocateExecute();
    // "查看销售单" / "查看购进单": the current line's document, read-only.
    void aViewSourceExecute();
    // The partner with this number: its ID, number and name in the master; false when none.
    bool takePartnerByNumber(const QString &number);

    // The guard steps for settled documents (ID, number, and the sign of what this document
    // puts on each): at commit, none of them may have more allocated than it had open.
    static QList<zq::wire::BatchStep> settlementGuards(const ArapSide &side,
                                                       const QList<std::pair<qint64, QString>> &documents);

protected:
    // The common header: partner number (with picker), name, method, account, the four figures
    // and the summary.
    static QList<HeaderField> headerFields(const ArapSide &side, const char *partnerLabel,
                                           const char *paidLabel);
    // The line columns: number, date, total, settled before, open, settled now.
    static QList<zq::widgets::GridColumn> lineColumns(const ArapSide &side, const char *numberTitle,
                                                      const char *settledTitle, const char *openTitle,
                                                      const char *nowTitle);
    void CreateHeaderControls(QWidget *panel3, QGridLayout *layout) override;
    // Adds a command to "操作" (and the window's shortcuts).
    QAction *addCommand(const char *name, const QString &text, const QKeySequence &shortcut,
                        const std::function<void()> &run);

private:
    const ArapSide &m_side;
};

} // namespace zq::documents
