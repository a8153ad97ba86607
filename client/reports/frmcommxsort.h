#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QRadioButton;

namespace zq::widgets
{
struct GridColumn;
}

namespace zq::reports
{

// "数据排序" of the ledger list window: the column to sort the rows by in the client and the
// direction; the first entry puts the rows back in the order of the query.
class TfrmComMxSort : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmComMxSort(const QList<zq::widgets::GridColumn> &columns, QWidget *parent = nullptr);

    QString fieldName() const; // empty: the order of the query
    bool descending() const;

private:
    QStringList m_fields;
    QComboBox *m_field;
    QRadioButton *m_descending;
};

} // namespace zq::reports
