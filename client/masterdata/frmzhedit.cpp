#include "client/masterdata/frmzhedit.h"

#include "client/masterdata/editfields.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/dbcontrol.h"

#include <QWidget>

namespace zq::masterdata
{

TfrmZhEdit::TfrmZhEdit()
{
    DesignCaption = QStringLiteral("帐户");
    Fields = {editField("MC", "帐户名称"), radioField("YHL", "类别", {"银行存款类", "现金类"}),
              wideField("KHYH", "开户银行"), wideField("YHZH", "银行帐号"), editField("QCJE", "期初余额")};
    FAssignIdOnPost = true;
    FRequiredFields = QStringLiteral("MC");
}

void TfrmZhEdit::FormShow()
{
    TfrmComEdit::FormShow();
    followKind();
}

void TfrmZhEdit::sDataChange(zq::dataset::Field *field)
{
    if (!field || field->fieldName().compare(QLatin1String("YHL"), Qt::CaseInsensitive) == 0)
        followKind();
}

// The bank fields take input only while the account is a bank account.
void TfrmZhEdit::followKind()
{
    if (!FDataSet || !FDataSet->isActive())
        return;
    const bool bank = FDataSet->fieldByName(QStringLiteral("YHL")).asBoolean();
    for (const char *name : {"KHYH", "YHZH"})
        if (QWidget *w = control(QLatin1String(name))) {
            if (auto *c = dynamic_cast<zq::widgets::DbControl *>(w))
                c->setLocked(!bank);
            w->setEnabled(bank); // also while the user is still typing in it
        }
}

void TfrmZhEdit::MyAfterApplyUpdates()
{
    // Payments and cash documents change the balance with their own statements.
    KeepStoredValues(QStringLiteral("ZH"), {{QStringLiteral("QMJE"), QStringLiteral("QMJE")}});
}

} // namespace zq::masterdata
