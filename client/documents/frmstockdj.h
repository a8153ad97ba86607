#pragma once

#include "client/documents/frmcomdj.h"

namespace zq::documents
{

// What the stock windows (material issue and return, product receipt, stock count, transfer,
// other stock change) share beyond the document window: the kind chosen when the window is
// made (caption, number prefix, the master column that keeps it), the item lookup on a line's
// number with the window's price, the handler JSR with the employee picker, and the plain
// running total of the issue and return windows.
class TfrmStockDj : public TfrmComDj
{
    Q_OBJECT
public:
    // numberingKey and kind choose the row of the kind table ("LL" / "ls"); an empty or unknown
    // kind takes the key's default kind.
    TfrmStockDj(const QString &numberingKey, const QString &kind, const char *formName, QWidget *parent);
    ~TfrmStockDj() override;

    // The kind row for a key and a kind text (the default kind when the text names none).
    static const zq::schema::DocumentKind &kindOf(const QString &numberingKey, const QString &kind);

    // ---- settings ----
    // The master column a new document keeps its kind in ("CZY", "BillType", "DBTYPE"; empty:
    // none) and the value it keeps (default: the kind's name).
    QString KindField;
    QString KindValue;
    // The item's price a line takes when its item is entered ("JQJ", "JJ").
    QString PriceField = QStringLiteral("JJ");
    // The master amount follows every line change at once (otherwise only the save sums it).
    bool RunningTotal = false;
    // A new document starts in the user's default warehouse (CKID).
    bool DefaultWarehouse = true;
    // A typed employee number in JSR becomes the employee's name.
    bool EmployeeByNumber = false;

    // ---- hooks ----
    void ZbOnNewRecord(zq::dataset::ClientDataSet &ds) override;
    void sZbDataChange(zq::dataset::Field *field) override;
    void sMxDataChange(zq::dataset::Field *field) override;
    void TotalField(const QString &kind, const QString &field) override;
    void FieldPicker(const QString &fieldName) override;
    // A line's item was found and taken (HPID, names and price are set): the window adds
    // what it derives from the item. The base does nothing.
    virtual void ItemTaken(zq::dataset::ClientDataSet &) {}

    // The employee with this number (YG.BH) replaces it in JSR by the name; false when none.
    bool takeHandlerByNumber(const QString &number);

protected:
    // The handler field with its employee picker.
    static HeaderField handlerField(const char *label);
    // A warehouse chosen from the warehouse list.
    static HeaderField warehouseField(const char *field, const char *label);
    // The line columns: line, item number, name, specification, unit (when `unit`), quantity,
    // price and amount.
    static QList<zq::widgets::GridColumn> itemColumns(bool unit = true);
    // "选择单据" over the general reference dialog: open lines of audited source documents.
    void referSourceLines(const QString &sourceMaster, const QString &sourceLines);
    // Sets a master field (editing the master when needed) without the typed-entry lookups.

private:
};

} // namespace zq::documents
