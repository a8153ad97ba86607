#pragma once

#include <QDate>
#include <QDialog>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <memory>

namespace zq::dataset
{
class ClientDataSet;
}

namespace zq::widgets
{
class DataGrid;
class DbButtonEdit;
} // namespace zq::widgets

class QDateEdit;

namespace zq::documents
{

// The reference dialog, the part without display: it lists the fully audited source documents
// of a kind that still have quantities to take over (left), their open lines (right), lets the
// user mark documents, and copies the marked lines into the caller's target dataset (the new
// document's lines), which it never saves. TRef_DdFrm (orders) and TReferSkFkFrm (settlements)
// are its concrete forms; ReferBaseView shows it.
class TReferBaseFrm
{
public:
    TReferBaseFrm();
    virtual ~TReferBaseFrm();
    TReferBaseFrm(const TReferBaseFrm &) = delete;
    TReferBaseFrm &operator=(const TReferBaseFrm &) = delete;

    // ---- settings (the caller's or a concrete dialog's) ----
    QString FMode;              // "wlxq": explode through the bill of materials; else plain copy
    QString FSourceMasterTable; // "CGDDZB"; also chooses the caption
    QString FSourceLineTable;   // "CGDD"
    QString FTargetLineTable;   // "CGSH": its lines count as already taken over
    zq::dataset::ClientDataSet *FTargetDataSet = nullptr;
    QString Caption;                              // empty: by the source master table
    QString HandlerField = QStringLiteral("JSR"); // the source master's handler column
    // Partner selector: the master column it filters ("GYSID", "KHID"), the multi-select kind
    // ("GYS", "CUST") and its label; empty column: no partner selector.
    QString PartnerField;
    QString PartnerKind;
    QString PartnerLabel;
    bool UseWarehouse = false; // warehouse selector (the source master's CKID)

    // ---- the dialog's own filter values ----
    QDate dateFrom;                       // "开单日期" (default yesterday)
    QDate dateTo;                         // "至" (default today)
    QString partnerIds, partnerNames;     // "(3,7)" and "甲,乙"; "" or "所有": all partners
    QString warehouseIds, warehouseNames; // the same for warehouses
    // Presets the partner selector to one partner ("(" + id + ")", its name).
    void presetPartner(qint64 id, const QString &name);

    // ---- the operations, in order ----
    // Checks the settings ("… 没有设置！") and opens the lists; throws Abort after the message.
    virtual void FormShow();
    // The source documents' query and its parameters.
    virtual QString SourceQuery(QVariantList &params) const;
    // The open lines of the listed documents (ids joined by ","; "0" when none).
    virtual QString LineQuery(const QString &documentIds, QVariantList &params) const;
    // "刷新": rebuilds both lists; every mark is cleared.
    virtual void OpenData();
    // Marks or unmarks a document (by its number) and all its lines.
    virtual void MarkDocument(const QString &billNo, bool marked);
    // "确定": copies every marked line into the target, in order.
    virtual void CopyLines();
    // One marked line (the lines dataset stands on it).
    virtual void CopyLine(zq::dataset::ClientDataSet &line);

    // ---- state ----
    zq::dataset::ClientDataSet &documents() { return *m_documents; }
    zq::dataset::ClientDataSet &lines() { return *m_lines; }
    bool isMarked(const QString &billNo) const { return m_marked.contains(billNo); }
    // The caption for a source master table ("引用采购入库单"); "" for an unknown table.
    static QString captionOfSource(const QString &sourceMasterTable);
    // Scrolls the lines to the first line of the current document.
    void showLinesOfCurrent();

    // The IDs of a selector's list "(3,7)" as numbers; empty when its names mean every row
    // ("" or "所有"). Only integers ever reach a query.
    static QList<qint64> selectedIds(const QString &ids, const QString &names);

protected:
    // The source and target tables and the partner selector of one side: customers ("KHID",
    // "客    户") or suppliers ("GYSID", "供应商").
    void setSides(const QString &sourceMaster, const QString &sourceLines, const QString &targetLines,
                  bool customers);

    std::unique_ptr<zq::dataset::ClientDataSet> m_documents; // cdsZb
    std::unique_ptr<zq::dataset::ClientDataSet> m_lines;     // cdsMx
    QSet<QString> m_marked; // document numbers (unique over kinds, unlike IDs)
};

// The view of a reference dialog: header (dates, partner/warehouse selectors, 刷新, 确定,
// 取消), documents left, lines right. OK runs CopyLines and closes.
class ReferBaseView : public QDialog
{
    Q_OBJECT
public:
    explicit ReferBaseView(TReferBaseFrm &part, QWidget *parent = nullptr);
    ~ReferBaseView() override;

    TReferBaseFrm &part() { return m_part; }
    zq::widgets::DataGrid *documentGrid() const { return m_documentGrid; }
    zq::widgets::DataGrid *lineGrid() const { return m_lineGrid; }
    // A click in the "选中" column of the documents (also used by tests).
    void toggleDocument(int row);
    void refresh(); // "刷新"
    void confirm(); // "确定"

protected:
    void showEvent(QShowEvent *event) override;

private:
    void readFilters();

    TReferBaseFrm &m_part;
    zq::widgets::DataGrid *m_documentGrid = nullptr;
    zq::widgets::DataGrid *m_lineGrid = nullptr;
    QDateEdit *m_dateFrom = nullptr;
    QDateEdit *m_dateTo = nullptr;
    zq::widgets::DbButtonEdit *m_partner = nullptr;
    zq::widgets::DbButtonEdit *m_warehouse = nullptr;
    bool m_shown = false;
};

} // namespace zq::documents
