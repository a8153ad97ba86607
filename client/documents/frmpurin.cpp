#include "client/documents/frmpurin.h"

#include "client/data/datahelpers.h"
#include "client/data/sessioninfo.h"
#include "client/documents/frmpaymenthistory.h"
#include "client/documents/ref_ddfrm.h"
#include "client/masterdata/editfields.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/field.h"
#include "platform/widgets/messageservice.h"

#include <QAction>
#include <QMenu>

using zq::dataset::ClientDataSet;
using zq::dataset::Field;
using zq::widgets::messages;

namespace zq::documents
{

TfrmPurIn::TfrmPurIn(QWidget *parent) : TfrmPurchaseDj(QStringLiteral("CGSH"), "frmPurIn", parent)
{
    using zq::masterdata::comboField;
    using zq::masterdata::editField;
    using zq::masterdata::lookupField;
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
    strZbRequiredFields = QStringLiteral("DJBH;RQ;AGYSMC;CKID;ACGLX;AFPLX;YWY");
    AlwaysTakePrice = true;
    HasImmediatePayment = true;
    HeaderColumns = 4;
    HeaderFields = supplierFields();
    HeaderFields << lookupField("CKID", "进 货 仓", "Ck", "aCKMC") << salesmanField()
                 << comboField("aFPLX", "发票类型", invoiceTypes()) << editField("PH", "发票号码")
                 << editField("FKQX", "付款期限") << editField("BZ", "摘    要");
    HeaderFields << paymentFields("付款账户");
    Columns = itemColumns();
    zq::widgets::GridColumn order;
    order.fieldName = QStringLiteral("cDDBH");
    order.title = QStringLiteral("订单号");
    order.width = 110;
    order.visible = false;
    order.readOnly = true;
    Columns << order;

    // "选择订单" has no function and is not offered; the payment history is.
    auto *history = new QAction(QStringLiteral("付款过程(&H)"), this);
    history->setObjectName(QStringLiteral("aPayHistory"));
    history->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    history->setShortcutContext(Qt::WindowShortcut);
    QWidget::addAction(history);
    connect(history, &QAction::triggered, this, [this] { aPayHistoryExecute(); });
    if (QMenu *menu = optionsMenu())
        menu->addAction(history);
}

const QStringList &TfrmPurIn::invoiceTypes()
{
    static const QStringList types = {QStringLiteral("收据"), QStringLiteral("普通发票"),
                                      QStringLiteral("增值税发票")};
    return types;
}

double TfrmPurIn::taxRateOf(int invoiceType)
{
    switch (invoiceType) {
    case 2:
        return 3;
    case 3:
        return 17;
    default:
        return 0;
    }
}

void TfrmPurIn::ZbOnNewRecord(ClientDataSet &ds)
{
    TfrmPurchaseDj::ZbOnNewRecord(ds);
    const auto &info = zq::session::sessionInfo();
    // The lines of the document shown before are still loaded: nothing here may touch them.
    setMasterValue(QStringLiteral("CKID"), info.defaultWarehouseId);
    setMasterValue(QStringLiteral("SFKFSID"), 0);
    setMasterValue(QStringLiteral("ZHID"), 0);
    setMasterValue(QStringLiteral("FPLX"), 1);
    setMasterValue(QStringLiteral("aFPLX"), invoiceTypes().first());
    setMasterValue(QStringLiteral("YWY"), QString());
}

void TfrmPurIn::MxOnNewRecord(ClientDataSet &ds)
{
    TfrmPurchaseDj::MxOnNewRecord(ds);
    if (Field *nsl = ds.findField(QStringLiteral("NSL")); nsl && zb())
        nsl->setAsFloat(taxRateOf(int(zb()->fieldByName(QStringLiteral("FPLX")).asInteger())));
}

void TfrmPurIn::sZbDataChange(Field *field)
{
    TfrmPurchaseDj::sZbDataChange(field);
    if (settingMaster() || !field ||
        field->fieldName().compare(QLatin1String("aFPLX"), Qt::CaseInsensitive) != 0 || !zb() ||
        !(zb()->state() == ClientDataSet::State::Edit || zb()->state() == ClientDataSet::State::Insert))
        return;
    const int type = int(invoiceTypes().indexOf(field->asString())) + 1;
    if (type <= 0)
        return;
    if (zb()->fieldByName(QStringLiteral("FPLX")).asInteger() != type)
        setMasterValue(QStringLiteral("FPLX"), type);
    // Every line takes the invoice's tax rate; the total follows the new amounts.
    ClientDataSet *lines = mx();
    if (!lines || !lines->isActive() || lines->isReadOnly())
        return;
    const double rate = taxRateOf(type);
    const bool totals = FTotalsActive;
    FTotalsActive = false;
    // A new line without an item yet is dropped and started again afterwards (with the new
    // rate); a line being edited is kept.
    const bool restartLine = lines->state() == ClientDataSet::State::Insert &&
                             lines->fieldByName(QStringLiteral("aBH")).asString().trimmed().isEmpty();
    if (restartLine)
        lines->cancel();
    else if (lines->state() == ClientDataSet::State::Edit || lines->state() == ClientDataSet::State::Insert)
        lines->post();
    const int current = lines->currentRow();
    double total = 0;
    for (int row = 0; row < lines->recordCount(); ++row) {
        lines->setCurrentRow(row);
        Field &nsl = lines->fieldByName(QStringLiteral("NSL"));
        if (nsl.isNull() || nsl.asFloat() != rate) {
            lines->edit();
            nsl.setAsFloat(rate);
            lines->post();
        }
        total += lines->fieldByName(QStringLiteral("cJE")).asFloat();
    }
    if (current >= 0 && current < lines->recordCount())
        lines->setCurrentRow(current);
    FTotalsActive = totals;
    setMasterValue(QStringLiteral("JE"), total);
    if (restartLine)
        lines->append();
}

void TfrmPurIn::aReferExecute()
{
    if (!zb() || !mx())
        zq::dataset::abortSilently();
    const qint64 supplier = zb()->fieldByName(QStringLiteral("GYSID")).asInteger();
    if (supplier == 0) {
        messages().warning(QStringLiteral("请先录入供应商资料。"), QStringLiteral("提醒你"), this);
        ComDjPart::focusField(QStringLiteral("aGYSBH"));
        zq::dataset::abortSilently();
    }
    TRef_DdFrm::execute(TRef_DdFrm::kPurchaseOrders, *mx(), supplier,
                        zb()->fieldByName(QStringLiteral("aGYSMC")).asString(), this);
}

void TfrmPurIn::MxBeforeApplyUpdates()
{
    TfrmPurchaseDj::MxBeforeApplyUpdates();
    ClientDataSet *lines = mx();
    if (!lines)
        return;
    const int current = lines->currentRow();
    for (int row = 0; row < lines->recordCount(); ++row) {
        lines->setCurrentRow(row);
        const QString order = lines->fieldByName(QStringLiteral("SRCNO")).asString().trimmed();
        if (order.isEmpty() || lines->fieldByName(QStringLiteral("DDID")).asInteger() != 0)
            continue;
        const QVariant id =
            zq::session::QueryValue(QStringLiteral("select ID from CGDDZB where DJBH = ?"), {order});
        if (id.toLongLong() == 0)
            continue;
        lines->edit();
        lines->fieldByName(QStringLiteral("DDID")).setValue(id.toLongLong());
        lines->post();
    }
    if (current >= 0 && current < lines->recordCount())
        lines->setCurrentRow(current);
}

void TfrmPurIn::aPayHistoryExecute()
{
    if (!zb() || !zb()->isActive() || zb()->isEmpty())
        return;
    TfrmPaymentHistory history(zb()->fieldByName(QStringLiteral("ID")).asInteger(),
                               zb()->fieldByName(QStringLiteral("DJBH")).asString(), this);
    history.exec();
}

} // namespace zq::documents
