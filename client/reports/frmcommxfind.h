#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLineEdit;

namespace zq::dataset
{
class ClientDataSet;
}

namespace zq::widgets
{
struct GridColumn;
}

namespace zq::reports
{

// "查找" of the ledger list window: a column, a comparison and a value make one filter
// expression in the server's filter syntax; the server then sends only the rows that meet it.
class TfrmComMxFind : public QDialog
{
    Q_OBJECT
public:
    TfrmComMxFind(const zq::dataset::ClientDataSet &dataSet, const QList<zq::widgets::GridColumn> &columns,
                  QWidget *parent = nullptr);

    // The expression built on "确定"; empty when the dialog was cancelled.
    QString expression() const { return m_expression; }
    void accept() override;

private:
    const zq::dataset::ClientDataSet &m_dataSet;
    QStringList m_fields;
    QComboBox *m_field;
    QComboBox *m_operator;
    QLineEdit *m_value;
    QString m_expression;
};

} // namespace zq::reports
