#include "client/documents/frmstockdj.h"

#include "client/data/datahelpers.h"
#include "client/data/sessioninfo.h"
#include "client/data/texthelpers.h"
#include "client/documents/referbasefrm.h"
#include "client/masterdata/editfields.h"
#include "client/masterdata/frmeemployee.h"
#include "client/masterdata/gridcolumns.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/field.h"

using zq::dataset::ClientDataSet;
using zq::dataset::Field;
using zq::masterdata::EditorKind;

namespace zq::documents
{

namespace
{

bool isField(const Field *field, const char *name)
{
    return field && field->fieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool isEditing(const ClientDataSet *ds)
{
    return ds && (ds->state() == ClientDataSet::State::Edit || ds->state() == ClientDataSet::State::Insert);
}

} // namespace

const zq::schema::DocumentKind &TfrmStockDj::kindOf(const QString &numberingKey, const QString &kind)
{
    const zq::schema::DocumentKind *found = zq::schema::findDocumentKind(numberingKey, kind.trimmed());
    if (!found)
        found = zq::schema::findDocumentKind(numberingKey);
    Q_ASSERT(found);
    return *found;
}

TfrmStockDj::TfrmStockDj(const QString &numberingKey, const QString &kind, const char *formName,
                         QWidget *parent)
    : TfrmComDj(kindOf(numberingKey, kind), parent)
{
    FormName = QLatin1String(formName);
    setObjectName(FormName);
    KindValue = this->kind().kind;
    strMxRequiredFields = QStringLiteral("ABH");
    strLineNoField = QStringLiteral("HH");
    bAutoID = true;
}

TfrmStockDj::~TfrmStockDj() = default;

// ---- header and columns -------------------------------------------------------------------

HeaderField TfrmStockDj::handlerField(const char *label)
{
    return zq::masterdata::editField("JSR", label, EditorKind::Button);
}

HeaderField TfrmStockDj::warehouseField(const char *field, const char *label)
{
    return zq::masterdata::lookupField(field, label, "Ck");
}

QList<zq::widgets::GridColumn> TfrmStockDj::itemColumns(bool unit)
{
    using zq::masterdata::gridColumn;
    QList<zq::widgets::GridColumn> columns = {gridColumn("HH", "行号", 36), gridColumn("aBH", "货品编号", 90),
                                              gridColumn("aPM", "货品名称", 110),
                                              gridColumn("aGG", "规格", 130)};
    if (unit)
        columns << gridColumn("aDW", "单位", 40);
    columns << gridColumn("SL", "数量", 70) << gridColumn("DJ", "价格", 70) << gridColumn("cJE", "金额", 120);
    return columns;
}

void TfrmStockDj::referSourceLines(const QString &sourceMaster, const QString &sourceLines)
{
    if (!mx())
        zq::dataset::abortSilently();
    TReferBaseFrm part;
    part.FSourceMasterTable = sourceMaster;
    part.FSourceLineTable = sourceLines;
    part.FTargetLineTable = kind().lineTable;
    part.FTargetDataSet = mx();
    ReferBaseView view(part, this);
    view.exec();
}

// ---- master ---------------------------------------------------------------------------------

void TfrmStockDj::ZbOnNewRecord(ClientDataSet &ds)
{
    TfrmComDj::ZbOnNewRecord(ds);
    // The lines of the document shown before are still loaded: nothing here may touch them.
    if (DefaultWarehouse)
        setMasterValue(QStringLiteral("CKID"), zq::session::sessionInfo().defaultWarehouseId);
    if (!KindField.isEmpty())
        setMasterValue(KindField, KindValue);
}

bool TfrmStockDj::takeHandlerByNumber(const QString &number)
{
    const QString name =
        zq::session::QueryValue(QStringLiteral("select XM from YG where BH = ?"), {number.trimmed()})
            .toString();
    if (name.isEmpty())
        return false;
    setMasterValue(QStringLiteral("JSR"), name);
    return true;
}

void TfrmStockDj::sZbDataChange(Field *field)
{
    TfrmComDj::sZbDataChange(field);
    if (!EmployeeByNumber || settingMaster() || !isEditing(zb()) || !isField(field, "JSR"))
        return;
    const QString text = field->asString().trimmed();
    if (!text.isEmpty())
        takeHandlerByNumber(text);
}

void TfrmStockDj::FieldPicker(const QString &fieldName)
{
    if (isViewMode() || !zb() || fieldName.compare(QLatin1String("JSR"), Qt::CaseInsensitive) != 0)
        return;
    if (const auto chosen = zq::masterdata::PickEmployee(this))
        setMasterValue(QStringLiteral("JSR"), chosen->name);
    syncState();
}

// ---- lines ----------------------------------------------------------------------------------

void TfrmStockDj::sMxDataChange(Field *field)
{
    TfrmComDj::sMxDataChange(field);
    ClientDataSet *ds = mx();
    if (!isField(field, "aBH") || !isEditing(ds) || field->asString().trimmed().isEmpty())
        return;
    // A line that already holds this item (copied, taken over from a source document) keeps its
    // values; a new or changed item number is looked up.
    const qint64 held = ds->fieldByName(QStringLiteral("HPID")).asInteger();
    if (held != 0 && zq::session::QueryValue(QStringLiteral("select ID from HP where BH = ?"),
                                             {field->asString().trimmed()})
                             .toLongLong() == held)
        return;
    if (LookupLineItem(PriceField))
        ItemTaken(*ds);
}

void TfrmStockDj::TotalField(const QString &kind, const QString &field)
{
    if (!RunningTotal)
        return;
    AdjustMasterTotal(kind, field, QStringLiteral("JE"), {QStringLiteral("SL"), QStringLiteral("DJ")},
                      [](const LineValue &value) {
                          return zq::session::RoundTo(
                              value(QStringLiteral("SL")) * value(QStringLiteral("DJ")), 2);
                      });
}

} // namespace zq::documents
