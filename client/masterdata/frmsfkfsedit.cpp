#include "client/masterdata/frmsfkfsedit.h"

#include "client/data/data.h"
#include "platform/dataset/clientdataset.h"

namespace zq::masterdata
{

TfrmSfkfsEdit::TfrmSfkfsEdit()
{
    DesignCaption = QStringLiteral("收付款方式");
    Fields = {{.fieldName = QStringLiteral("MC"), .label = QStringLiteral("名称")},
              {.fieldName = QStringLiteral("ZHID"),
               .label = QStringLiteral("缺省帐户"),
               .kind = EditorKind::Lookup,
               .lookupDataSet = QStringLiteral("Zh"),
               .lookupKey = QStringLiteral("ID"),
               .lookupDisplay = QStringLiteral("MC")}};
    FAssignIdOnPost = true;
    FRequiredFields = QStringLiteral("MC");
}

void TfrmSfkfsEdit::sDataChange(zq::dataset::Field *field)
{
    // The list shows the account's name beside the key.
    if (!field || field->fieldName().compare(QLatin1String("ZHID"), Qt::CaseInsensitive) != 0 || !FDataSet)
        return;
    zq::dataset::Field *name = FDataSet->findField(QStringLiteral("aZHMC"));
    if (!name || !FDataSet->isEditing())
        return;
    QVariant text;
    if (!field->isNull()) {
        zq::dataset::ClientDataSet &accounts = zq::session::TData::instance()->ds(QStringLiteral("Zh"));
        if (!accounts.isActive())
            accounts.open();
        text = accounts.lookup(QStringLiteral("ID"), {field->value()}, QStringLiteral("MC"));
    }
    if (name->value() != text)
        name->setValue(text);
}

} // namespace zq::masterdata
