#pragma once

#include "client/masterdata/frmcomedit.h"

#include <QVariantMap>

namespace zq::masterdata
{

// The item dialog: code, name, specification, category (picker and "新增货品类别"), unit from
// the unit list, bar code, mnemonic code, prices, use flags; stock limits and preset prices on
// "其他信息". The cost price follows the opening stock after each save.
class TfrmItemEdit : public TfrmComEdit
{
public:
    TfrmItemEdit();
    void FormShow() override;
    void dsOnNewRecord(zq::dataset::ClientDataSet &ds) override;
    // What a new item holds before anything is typed: in use, material and product, accounting
    // method 1 (its attribute follows the method). The spreadsheet import gives its rows the same.
    static QVariantMap NewItemValues();
    void sDataChange(zq::dataset::Field *field) override;
    void MyAfterApplyUpdates() override;
    void FieldPicker(const QString &fieldName) override;
    void CreateControls(ComEditView &view) override;

    // The checks of "确定" and "新增" before saving; false (after the message) when they fail.
    bool CheckBeforeSave() override;
    // The category picker's choice put into the row (what its OK does).
    void SetCategory(int code, const QString &name);
    // "新增货品类别": the category window, modally.
    void NewCategory();

private:
    bool m_openingChanged = false;
};

} // namespace zq::masterdata
