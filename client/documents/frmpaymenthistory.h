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

// "付款过程": the payments that settled one purchase receipt, read-only — per payment its
// number, date, total and the amount it put on this receipt.
class TfrmPaymentHistory : public QDialog
{
    Q_OBJECT
public:
    TfrmPaymentHistory(qint64 receiptId, const QString &receiptNo, QWidget *parent = nullptr);
    ~TfrmPaymentHistory() override;

    // The list's query: payment lines naming the receipt (by its ID and number, since a return
    // may carry the same ID) with an amount settled.
    static QString historySql();

    zq::dataset::ClientDataSet &dataSet() { return *m_data; }
    zq::widgets::DataGrid *grid() const { return m_grid; }

private:
    std::unique_ptr<zq::dataset::ClientDataSet> m_data;
    zq::widgets::DataGrid *m_grid = nullptr;
};

} // namespace zq::documents
