#pragma once

#include "client/masterdata/comjbzlview.h"

class QCheckBox;
class QDateEdit;
class QLabel;

namespace zq::documents
{

class TfrmComDczb;

// The view of a document register: the list view with the date bar under the picture band
// ("日期:" chkDate, dtpRqa "至" dtpRqb), "查看" beside "打开", F2 toggling the date, F4 moving
// between the dates, and Enter in the grid bound to "打开" while it is enabled, else to "查看".
class ComDcView : public zq::masterdata::ComJbzlView
{
    Q_OBJECT
public:
    explicit ComDcView(std::unique_ptr<TfrmComDczb> part, QWidget *parent = nullptr);

    TfrmComDczb &registerPart();
    QCheckBox *dateCheck() const { return m_useDate; }
    QDateEdit *dateFrom() const { return m_from; }
    QDateEdit *dateTo() const { return m_to; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncRegister();
    void datesChanged();
    void runPart(const std::function<void()> &action);

    QCheckBox *m_useDate;
    QDateEdit *m_from;
    QLabel *m_to_label;
    QDateEdit *m_to;
    bool m_syncing = false;
};

} // namespace zq::documents
