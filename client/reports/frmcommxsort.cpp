/*
 * Builds the sort dialog: a column combo and ascending or descending radio buttons. The combo's
 * first entry stands for the query's own order and each later entry for one given column. After
 * the dialog is accepted, the caller reads fieldName and descending.
 */
#include "client/reports/frmcommxsort.h"

#include "platform/widgets/datagridmodel.h"
#include "platform/widgets/dialogbuttons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>

namespace zq::reports
{

TfrmComMxSort::TfrmComMxSort(const QList<zq::widgets::GridColumn> &columns, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmComMxSort"));
    setWindowTitle(QStringLiteral("数据排序"));
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("cbField"));
    m_field->addItem(QStringLiteral("（原顺序）"));
    // The empty name at index 0 keeps m_fields aligned with the combo and means "no client sort".
    m_fields << QString();
    for (const zq::widgets::GridColumn &c : columns) {
        m_fields << c.fieldName;
        m_field->addItem(QString(c.title).replace(QLatin1Char('|'), QString()));
    }
    auto *ascending = new QRadioButton(QStringLiteral("升序"), this);
    ascending->setObjectName(QStringLiteral("rbAscending"));
    // Ascending is the default; only the descending button is kept as a member, since the
    // direction is read from it alone.
    ascending->setChecked(true);
    m_descending = new QRadioButton(QStringLiteral("降序"), this);
    m_descending->setObjectName(QStringLiteral("rbDescending"));
    auto *direction = new QHBoxLayout;
    direction->addWidget(ascending);
    direction->addWidget(m_descending);
    direction->addStretch();
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("排序栏目"), m_field);
    form->addRow(QStringLiteral("排序方式"), direction);
    zq::widgets::layoutFormDialog(this, form, 300, QStringLiteral("确定(&O)"), QStringLiteral("btnOK"));
}

QString TfrmComMxSort::fieldName() const
{
    const int i = m_field->currentIndex();
    // An index out of range, such as no selection, also gives the query's order.
    return i >= 0 && i < m_fields.size() ? m_fields.at(i) : QString();
}

bool TfrmComMxSort::descending() const
{
    return m_descending->isChecked();
}

} // namespace zq::reports
