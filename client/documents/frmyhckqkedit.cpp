/*
 * Edits one bank deposit or drawing record in the common edit form. The constructor lists the
 * fields and the required ones. FormShow fills the handler box with employee names. New records
 * start with the server's date, a zero amount and the user as operator. CheckBeforeSave refuses a
 * transfer whose two accounts are the same.
 */
#include "client/documents/frmyhckqkedit.h"

#include "client/data/datahelpers.h"
#include "client/data/sessioninfo.h"
#include "client/masterdata/editfields.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/field.h"
#include "platform/widgets/dbcombobox.h"
#include "platform/widgets/messageservice.h"

#include <QWidget>

namespace zq::documents
{

using zq::masterdata::comboField;
using zq::masterdata::editField;
using zq::masterdata::EditorKind;
using zq::masterdata::lookupField;
using zq::masterdata::wideField;

TfrmYhckqkEdit::TfrmYhckqkEdit()
{
    DesignCaption = QStringLiteral("银行存款/取款");
    Fields = {editField("RQ", "日    期", EditorKind::Date),
              comboField("JSR", "经 办 人"),
              lookupField("ZCZHID", "转出帐户", "Zh", "aZCZHMC"),
              lookupField("ZRZHID", "转入帐户", "Zh", "aZRZHMC"),
              editField("PH", "票    号"),
              editField("JE", "金    额"),
              wideField("BZ", "备    注")};
    FAssignIdOnPost = true;
    // Each name ends in ";": the required check looks for "NAME;", and both accounts must be there.
    FRequiredFields = QStringLiteral("RQ;ZCZHID;ZRZHID;");
}

void TfrmYhckqkEdit::FormShow()
{
    TfrmComEdit::FormShow();
    // The handler is one of the employees, offered by name in their numbers' order.
    auto *handler = qobject_cast<zq::widgets::DbComboBox *>(control(QStringLiteral("JSR")));
    // If JSR is not a combo box, its items are left as they are.
    if (!handler)
        return;
    QStringList names;
    zq::dataset::ClientDataSet &tmp = zq::session::AcquireTempDataSet();
    tmp.close();
    tmp.setCommandText(QStringLiteral("select XM from YG order by BH"));
    tmp.setParams({});
    tmp.open();
    for (tmp.first(); !tmp.eof(); tmp.next())
        names << tmp.fieldByName(QStringLiteral("XM")).asString();
    tmp.close();
    handler->setItems(names);
}

void TfrmYhckqkEdit::dsOnNewRecord(zq::dataset::ClientDataSet &ds)
{
    // The base defaults come first, so the RQ, JE and CZY values set here replace any it gave.
    TfrmComEdit::dsOnNewRecord(ds);
    ds.fieldByName(QStringLiteral("RQ")).setAsString(zq::session::ServerDate());
    ds.fieldByName(QStringLiteral("JE")).setValue(0);
    // CZY is filled only when the data set has that field.
    if (zq::dataset::Field *czy = ds.findField(QStringLiteral("CZY")))
        czy->setAsString(zq::session::sessionInfo().userName);
}

bool TfrmYhckqkEdit::CheckBeforeSave()
{
    // Both account IDs are compared as integers. With out 3 and in 3 the check warns and returns
    // false; out 3 and in 5 passes; out 0 passes here and is left to the required check.
    const zq::dataset::Field &out = FDataSet->fieldByName(QStringLiteral("ZCZHID"));
    const zq::dataset::Field &in = FDataSet->fieldByName(QStringLiteral("ZRZHID"));
    if (out.asInteger() == 0 || out.asInteger() != in.asInteger()) // an empty one is the required check's
        return true;
    zq::widgets::messages().warning(QStringLiteral("'转出帐户'与'转入帐户'不能相同, 请重新录入!"),
                                    QStringLiteral("录入错误"), view());
    // Focus goes to the outgoing account so the user can change it right away.
    if (QWidget *w = control(QStringLiteral("ZCZHID")))
        w->setFocus();
    return false;
}

} // namespace zq::documents
