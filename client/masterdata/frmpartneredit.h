#pragma once

#include "client/masterdata/frmcomedit.h"

namespace zq::masterdata
{

// The dialog shared by customers and suppliers: contact and bank pages, and after every save
// the balance the documents keep is read back, so the row never shows (or sends) a stale one.
class TfrmPartnerEdit : public TfrmComEdit
{
public:
    // table "KH" or "GYS"; withArea adds the customer's area.
    TfrmPartnerEdit(const QString &table, bool withArea);
    void MyAfterApplyUpdates() override;

private:
    QString m_table;
};

} // namespace zq::masterdata
