#pragma once

#include "client/documents/frmcomdj.h"

namespace zq::documents
{

// What the expense and the other-income windows share: the handler (employee picker, a typed
// employee number becomes the name), the payment method whose default account fills the
// account, and lines that name an income/expense category instead of an item (a typed category
// number is looked up, an unknown one opens the category picker, as does the cell's button).
class TfrmCashDj : public TfrmComDj
{
    Q_OBJECT
public:
    // numberingKey chooses the kind ("FYKZ", "QTSR"); pickerCaption the categories offered;
    // methodLabel and accountLabel name the header's payment method and account.
    TfrmCashDj(const QString &numberingKey, const char *formName, const QString &pickerCaption,
               const char *methodLabel, const char *accountLabel, QWidget *parent);

    // ---- hooks ----
    void FieldPicker(const QString &fieldName) override;
    void sZbDataChange(zq::dataset::Field *field) override;
    void sMxDataChange(zq::dataset::Field *field) override;
    void DBGrid1EditButtonClick(const QString &fieldName) override;

    // The category with this number (SRZCLB.BH, as a parameter) on the current line: SRZCLBID
    // and aMC; false when there is none.
    bool takeCategoryByNumber(const QString &number);
    // The category picker for the current line; true when one was chosen.
    bool pickCategory();
    // The caption the category picker opens with ("选择收支类别 - 支出类" / "- 收入类").
    QString PickerCaption;

private:
    // Sets a master field (editing the master when needed) without the typed-entry rules.
    bool m_settingLine = false;
};

} // namespace zq::documents
