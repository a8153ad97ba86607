#include "client/masterdata/frmzhedit.h"

#include "client/data/datahelpers.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/dbcontrol.h"

#include <QWidget>

namespace zq::masterdata
{

TfrmZhEdit::TfrmZhEdit()
{
    DesignCaption = QStringLiteral("帐户");
    Fields = {{.fieldName = QStringLiteral("MC"), .label = QStringLiteral("帐户名称")},
              {.fieldName = QStringLiteral("YHL"),
               .label = QStringLiteral("类别"),
               .kind = EditorKind::Radio,
               .items = {QStringLiteral("银行存款类"), QStringLiteral("现金类")}},
              {.fieldName = QStringLiteral("KHYH"), .label = QStringLiteral("开户银行"), .wide = true},
              {.fieldName = QStringLiteral("YHZH"), .label = QStringLiteral("银行帐号"), .wide = true},
              {.fieldName = QStringLiteral("QCJE"), .label = QStringLiteral("期初余额")}};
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
    // Documents change the balance with their own statements; show what they wrote.
    zq::dataset::ClientDataSet &ds = *FDataSet;
    const QVariant stored = zq::session::QueryValue(QStringLiteral("select QMJE from ZH where ID = ?"),
                                                    {ds.fieldByName(QStringLiteral("ID")).value()});
    zq::dataset::Field &balance = ds.fieldByName(QStringLiteral("QMJE"));
    const bool storedNull = !stored.isValid() || stored.isNull();
    if (storedNull == balance.isNull() && (storedNull || stored.toDouble() == balance.asFloat()))
        return;
    zq::dataset::Field &counter = ds.fieldByName(QStringLiteral("ITMP"));
    ds.edit();
    counter.setAsInteger(counter.asInteger() + 1);
    balance.setValue(storedNull ? QVariant() : QVariant(stored.toDouble()));
    ds.post();
    if (ds.applyUpdates(0) > 0)
        zq::dataset::abortSilently();
}

} // namespace zq::masterdata
