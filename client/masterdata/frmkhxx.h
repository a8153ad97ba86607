#pragma once

#include <QDialog>
#include <QVariant>

class QLabel;

namespace zq::masterdata
{

// The customer card "客户资料": full name, address, telephone, tax number and bank of one
// customer as plain texts, read-only. The caller sets the customer's ID and shows it modally.
class TfrmKhXx : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmKhXx(QWidget *parent = nullptr);

    qint64 FCustomerId = 0;
    // Reads the customer's row (the card stays empty for an unknown ID).
    void loadCard();
    QString text(const QString &field) const; // the shown value of a field ("QC", "DZ", …)

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<QLabel *> m_values;
    bool m_loaded = false;
};

} // namespace zq::masterdata
