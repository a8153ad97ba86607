#pragma once

#include "client/masterdata/frmcomjbzl.h"

namespace zq::masterdata
{

// The income/expense category picker "选择收支类别". The caption the document opens it with
// chooses the rows offered: "选择收支类别 - 支出类" the expense categories, any other caption
// with a suffix the income categories, the bare caption all of them. The chosen row's ID, code
// and name are the result; adding opens the category dialog, deleting a category that
// documents use is refused.
class TfrmSrzclbHelp : public TfrmComJbzl
{
public:
    static inline const QString kCaption = QStringLiteral("选择收支类别");
    static inline const QString kExpenseCaption = QStringLiteral("选择收支类别 - 支出类");
    static inline const QString kIncomeCaption = QStringLiteral("选择收支类别 - 收入类");

    explicit TfrmSrzclbHelp(const QString &caption = kCaption);
    void FormCreate() override;
    void GetSearchModalValue() override;

    // The list query for a caption.
    static QString categoryQuery(const QString &caption);

    QString FSelectedCode; // BH of the chosen category
};

} // namespace zq::masterdata
