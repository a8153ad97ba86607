#pragma once

#include "client/documents/frmpurchasedj.h"

class QLabel;

namespace zq::documents
{

// "采购订单": goods ordered from a supplier. Never posted; its lines show how much has been
// received against them, and the window marks an order stopped ("中止执行") or fully
// received ("执行完毕").
class TfrmCgdd : public TfrmPurchaseDj
{
    Q_OBJECT
public:
    explicit TfrmCgdd(QWidget *parent = nullptr);

    enum class Progress { None, Stopped, Completed };
    // The order's state after its lines were loaded: stopped when ZT is set, else completed
    // exactly when it has lines and every line's ordered quantity is covered by receipts.
    Progress orderProgress() const { return m_progress; }
    QLabel *progressLabel() const { return m_progressLabel; }

    void ZbOnNewRecord(zq::dataset::ClientDataSet &ds) override;
    void IniRecord() override;
    void aReferExecute() override;

protected:
    void CreateHeaderControls(QWidget *panel3, QGridLayout *layout) override;

private:
    void showProgress();

    Progress m_progress = Progress::None;
    QLabel *m_progressLabel = nullptr;
};

} // namespace zq::documents
