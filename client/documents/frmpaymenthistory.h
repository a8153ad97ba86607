#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace zq::dataset
{
class ClientDataSet;
}
namespace zq::widgets
{
class DataGrid;
}

namespace zq::documents
{

// The read-only histories a document window shows under "操作":
// - Payments ("付款过程"): the payments that settled a purchase receipt;
// - Receipts ("收款过程"): the customer receipts that settled a sales out document;
// - Deliveries ("提货过程"): the sales out lines delivered against a sales order.
enum class DocumentHistory { Payments, Receipts, Deliveries };

// The small read-only list window of a document's history: a heading naming the document, the
// rows, a footer with the sum of the amounts and "关闭".
class TfrmPaymentHistory : public QDialog
{
    Q_OBJECT
public:
    // The payments of a purchase receipt.
    TfrmPaymentHistory(qint64 receiptId, const QString &receiptNo, QWidget *parent = nullptr);
    TfrmPaymentHistory(DocumentHistory history, qint64 documentId, const QString &documentNo,
                       QWidget *parent = nullptr);
    ~TfrmPaymentHistory() override;

    // The list's query; its parameters are the document's ID and number. Settlements name the
    // settled document by both (a return may carry the same ID); deliveries name the order by
    // its ID or, taken over from it, by its number.
    static QString historySql(DocumentHistory history = DocumentHistory::Payments);

    zq::dataset::ClientDataSet &dataSet() { return *m_data; }
    zq::widgets::DataGrid *grid() const { return m_grid; }

private:
    std::unique_ptr<zq::dataset::ClientDataSet> m_data;
    zq::widgets::DataGrid *m_grid = nullptr;
};

} // namespace zq::documents
