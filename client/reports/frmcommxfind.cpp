/*
 * Builds the find dialog of the ledger list: a combo of the columns the dataset really has, a
 * combo of the comparison operators and a value edit. On OK the three become one filter expression
 * through ComMxFilterExpression. The dialog closes only when building it succeeds, and the text
 * stays in m_expression for the caller to read.
 */
#include "client/reports/frmcommxfind.h"

#include "client/reports/frmcommx.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/datagridmodel.h"
#include "platform/widgets/dialogbuttons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

namespace zq::reports
{

TfrmComMxFind::TfrmComMxFind(const zq::dataset::ClientDataSet &dataSet,
                             const QList<zq::widgets::GridColumn> &columns, QWidget *parent)
    : QDialog(parent), m_dataSet(dataSet)
{
    setObjectName(QStringLiteral("frmComMxFind"));
    setWindowTitle(QStringLiteral("查找"));
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("cbField"));
    for (const zq::widgets::GridColumn &c : columns) {
        // Columns with no field in the dataset are skipped in both lists, so m_fields and the
        // combo's items stay aligned index for index, which accept relies on.
        if (!dataSet.findField(c.fieldName))
            continue;
        m_fields << c.fieldName;
        // The '|' that splits a two-row header is dropped, so "期初|数量" shows as "期初数量".
        m_field->addItem(QString(c.title).replace(QLatin1Char('|'), QString()));
    }
    m_operator = new QComboBox(this);
    m_operator->setObjectName(QStringLiteral("cbOperator"));
    m_operator->addItems(ComMxFilterOperators());
    m_value = new QLineEdit(this);
    m_value->setObjectName(QStringLiteral("edValue"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("栏目"), m_field);
    form->addRow(QStringLiteral("条件"), m_operator);
    form->addRow(QStringLiteral("内容"), m_value);
    zq::widgets::layoutFormDialog(this, form, 320, QStringLiteral("确定(&O)"), QStringLiteral("btnOK"));
}

void TfrmComMxFind::accept()
{
    const int i = m_field->currentIndex();
    // With no field chosen (index -1, as with an empty column list) the dialog stays open.
    if (i < 0 || i >= m_fields.size())
        return;
    // The dialog is accepted only when runAction returns Done for building the expression;
    // otherwise it stays open for the value to be corrected, and m_expression keeps what it held.
    const bool built = zq::widgets::ActionResult::Done == zq::widgets::runAction(this, [&] {
                           m_expression = ComMxFilterExpression(m_dataSet.fieldByName(m_fields.at(i)),
                                                                m_operator->currentText(), m_value->text());
                       });
    if (built)
        QDialog::accept();
}

} // namespace zq::reports
