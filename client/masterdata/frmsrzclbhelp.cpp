/*
 * Configures the income/expense category picker. The caption given at construction chooses the
 * query's filter, the list shows code, name and description, and adding opens the category dialog.
 * After the base class takes the modal result, the current row's code is kept in FSelectedCode.
 */
#include "client/masterdata/frmsrzclbhelp.h"

#include "client/masterdata/frmsrzclbedit.h"
#include "client/masterdata/gridcolumns.h"
#include "platform/dataset/clientdataset.h"

namespace zq::masterdata
{

TfrmSrzclbHelp::TfrmSrzclbHelp(const QString &caption)
{
    Caption = caption;
    SetSelectMode(true);
}

QString TfrmSrzclbHelp::categoryQuery(const QString &caption)
{
    QString kind;
    // Example: kIncomeCaption is neither the expense caption nor the bare one, so it gets SRL =
    // True; kCaption gets no where clause.
    if (caption == kExpenseCaption)
        kind = QStringLiteral(" where S.SRL = False");
    else if (caption != kCaption)
        kind = QStringLiteral(" where S.SRL = True");
    return QStringLiteral("select S.*, iif(S.SRL,'收入类','支出类') as aSRL from SRZCLB S") + kind +
           QStringLiteral(" order by S.BH");
}

void TfrmSrzclbHelp::FormCreate()
{
    FTableName = QStringLiteral("SRZCLB");
    DataSetName = QStringLiteral("Srzclb");
    CommandText = categoryQuery(Caption);
    ReferenceKind = QStringLiteral("SRZCLB");
    Columns = {gridColumn("BH", "编号", 70), gridColumn("MC", "名称", 160), gridColumn("BZ", "说明", 220)};
    EditDialog = [] { return std::make_unique<TfrmSrzclbEdit>(); };
    TfrmComJbzl::FormCreate();
}

void TfrmSrzclbHelp::GetSearchModalValue()
{
    TfrmComJbzl::GetSearchModalValue();
    // Read only when the dataset is open and has a row, so an empty list leaves FSelectedCode as
    // it was.
    if (m_dataSet && m_dataSet->isActive() && !m_dataSet->isEmpty())
        FSelectedCode = m_dataSet->fieldByName(QStringLiteral("BH")).asString();
}

} // namespace zq::masterdata
