#include "client/documents/frmtradedj.h"

#include "client/data/datahelpers.h"
#include "client/data/gridhelpers.h"
#include "client/data/sessioninfo.h"
#include "client/documents/documentrules.h"
#include "client/documents/ref_ddfrm.h"
#include "client/documents/referbasefrm.h"
#include "client/masterdata/comjbzlview.h"
#include "client/masterdata/editfields.h"
#include "client/masterdata/frmcust.h"
#include "client/masterdata/frmeemployee.h"
#include "client/masterdata/frmvendcust.h"
#include "client/masterdata/gridcolumns.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/field.h"
#include "platform/widgets/dbcontrol.h"
#include "platform/widgets/messageservice.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

using zq::dataset::ClientDataSet;
using zq::dataset::Field;
using zq::masterdata::EditorKind;
using zq::widgets::messages;

namespace zq::documents
{

namespace
{

const zq::schema::DocumentKind &kindOf(const QString &numberingKey)
{
    const zq::schema::DocumentKind *kind = zq::schema::findDocumentKind(numberingKey);
    Q_ASSERT(kind);
    return *kind;
}

bool isField(const Field *field, const QString &name)
{
    return field && field->fieldName().compare(name, Qt::CaseInsensitive) == 0;
}

bool isEditing(const ClientDataSet *ds)
{
    return ds && (ds->state() == ClientDataSet::State::Edit || ds->state() == ClientDataSet::State::Insert);
}

// Keeps the keys the amount paid accepts and opens or closes the payment boxes on every key
// release.
class PaymentKeyFilter : public QObject
{
public:
    PaymentKeyFilter(TfrmTradeDj *window, QObject *parent) : QObject(parent), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const bool editingKey = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                                    key->key() == Qt::Key_Home || key->key() == Qt::Key_End ||
                                    key->key() == Qt::Key_Delete || key->key() == Qt::Key_Tab ||
                                    key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Return ||
                                    key->key() == Qt::Key_Enter || key->modifiers() & Qt::ControlModifier;
            if (!editingKey && !key->text().isEmpty() &&
                !zq::session::NumericKeyFilter(key->key(), key->text()))
                return true;
        } else if (event->type() == QEvent::KeyRelease) {
            if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
                bool ok = false;
                const double paid = QString(edit->text()).remove(QLatin1Char(',')).toDouble(&ok);
                m_window->setPaymentControlsEnabled(ok && paid != 0);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TfrmTradeDj *m_window;
};

// Keeps the payment method and account boxes closed while nothing is paid with the document:
// the window's state rules open every header control they unlock, this takes the two back.
class PaymentBoxGuard : public QObject
{
public:
    PaymentBoxGuard(TfrmTradeDj *window, QObject *parent) : QObject(parent), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange)
            if (auto *w = qobject_cast<QWidget *>(watched);
                w && w->isEnabled() && !m_window->paymentFieldsEnabled())
                w->setEnabled(false);
        return QObject::eventFilter(watched, event);
    }

private:
    TfrmTradeDj *m_window;
};

} // namespace

const TradeSide &TradeSide::purchase()
{
    static const TradeSide side = {
        QStringLiteral("GYS"),
        QStringLiteral("GYSID"),
        QStringLiteral("aGYSBH"),
        QStringLiteral("aGYSMC"),
        QStringLiteral("供 应 商"),
        QStringLiteral("请先录入供应商资料。"),
        QStringLiteral("XFJE"),
        QStringLiteral("现付金额"),
        QStringLiteral("付款账户"),
        QStringLiteral("付款账户不能为空！"),
        QStringLiteral("JJ"),
        QString(),
        TRef_DdFrm::kPurchaseOrders,
        [] { return std::unique_ptr<zq::masterdata::TfrmComJbzl>(new zq::masterdata::TfrmVendCust); }};
    return side;
}

const TradeSide &TradeSide::sales()
{
    static const TradeSide side = {
        QStringLiteral("KH"),
        QStringLiteral("KHID"),
        QStringLiteral("aKHBH"),
        QStringLiteral("aKHMC"),
        QStringLiteral("客    户"),
        QStringLiteral("请先录入客户资料。"),
        QStringLiteral("XSJE"),
        QStringLiteral("现收金额"),
        QStringLiteral("收款账户"),
        QStringLiteral("收款账户不能为空！"),
        QStringLiteral("JJJ"),
        QStringLiteral("CBDJ"),
        TRef_DdFrm::kSalesOrders,
        [] { return std::unique_ptr<zq::masterdata::TfrmComJbzl>(new zq::masterdata::TfrmCust); }};
    return side;
}

TfrmTradeDj::TfrmTradeDj(const QString &numberingKey, const TradeSide &side, const char *formName,
                         QWidget *parent)
    : TfrmComDj(kindOf(numberingKey), parent), m_side(side)
{
    FormName = QLatin1String(formName);
    setObjectName(FormName);
    strMxRequiredFields = QStringLiteral("ABH");
    strLookupOnExitFields = side.partnerNumberField.toUpper();
    strLineNoField = QStringLiteral("HH");
    bAutoID = true;
    // Every item in the picker; the quick entry offers materials.
    ItemFilterScope = ItemScope::Material;
    PickMaterial = false;
    PickProduct = false;
    ReferVisible = true;
}

TfrmTradeDj::~TfrmTradeDj() = default;

// ---- header and columns -------------------------------------------------------------------

QList<HeaderField> TfrmTradeDj::partnerFields() const
{
    HeaderField number;
    number.fieldName = m_side.partnerNumberField;
    number.label = m_side.partnerLabel;
    number.kind = EditorKind::Button;
    HeaderField name = zq::masterdata::editField("", "名    称");
    name.fieldName = m_side.partnerNameField;
    name.readOnly = true;
    return {number, name};
}

HeaderField TfrmTradeDj::salesmanField()
{
    return zq::masterdata::editField("YWY", "业 务 员", EditorKind::Button);
}

QList<HeaderField> TfrmTradeDj::paymentFields() const
{
    using zq::masterdata::lookupField;
    HeaderField paid = zq::masterdata::editField("", "");
    paid.fieldName = m_side.paidField;
    paid.label = m_side.paidLabel;
    HeaderField account = lookupField("ZHID", "", "Zh", "aZHMC");
    account.label = m_side.accountLabel;
    return {paid, lookupField("SFKFSID", "结算方式", "Sfkfs", "aSFKFSMC"), account};
}

QList<zq::widgets::GridColumn> TfrmTradeDj::itemColumns()
{
    const auto column = [](const char *field, const char *title, int width) {
        return zq::masterdata::gridColumn(field, title, width);
    };
    return {column("HH", "行号", 36),  column("aBH", "货品编号", 80), column("aPM", "货品名称", 110),
            column("aGG", "规格", 96), column("aDW", "单位", 40),     column("SL", "数量", 64),
            column("DJ", "单价", 64),  column("NSL", "税率", 46),     column("cJE", "价税合计", 130)};
}

QString TfrmTradeDj::orderLinesSelect(const char *orderLines, const char *takenLines, const char *takenField,
                                      const char *openField, bool neverBelowZero)
{
    const QString taken =
        QStringLiteral("Nz((select sum(S.SL) from %1 S where S.SRCNO = D.DJBH and S.SRCSEQ = D.HH), 0)")
            .arg(QLatin1String(takenLines));
    const QString open = neverBelowZero ? QStringLiteral("iif(D.SL > %1, D.SL - %1, 0)").arg(taken)
                                        : QStringLiteral("D.SL - %1").arg(taken);
    return QStringLiteral("select D.*, H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG, %1 as %2, %3 as %4"
                          " from %5 D left join HP H on D.HPID=H.ID")
        .arg(taken, QLatin1String(takenField), open, QLatin1String(openField), QLatin1String(orderLines));
}

zq::widgets::GridColumn TfrmTradeDj::readOnlyColumn(const char *field, const char *title, int width,
                                                    bool visible)
{
    zq::widgets::GridColumn c = zq::masterdata::gridColumn(field, title, width, visible);
    c.readOnly = true;
    return c;
}

void TfrmTradeDj::CreateHeaderControls(QWidget *panel3, QGridLayout *layout)
{
    if (HasImmediatePayment) {
        if (auto *edit = qobject_cast<QLineEdit *>(control(m_side.paidField)))
            edit->installEventFilter(new PaymentKeyFilter(this, edit));
        for (const char *name : {"SFKFSID", "ZHID"})
            if (QWidget *box = control(QLatin1String(name)))
                box->installEventFilter(new PaymentBoxGuard(this, box));
    }
    if (!ProgressField.isEmpty()) {
        m_progressLabel = new QLabel(panel3);
        m_progressLabel->setObjectName(QStringLiteral("lblProgress"));
        m_progressLabel->setAlignment(Qt::AlignCenter);
        m_progressLabel->hide();
        layout->addWidget(m_progressLabel, layout->rowCount(), 0, 1, 2);
    }
}

QAction *TfrmTradeDj::addOptionAction(const char *name, const QString &text, const QKeySequence &shortcut,
                                      const std::function<void()> &run)
{
    auto *action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    QWidget::addAction(action);
    connect(action, &QAction::triggered, this, run);
    if (QMenu *menu = optionsMenu())
        menu->addAction(action);
    return action;
}

void TfrmTradeDj::addHistoryAction(DocumentHistory history, const QString &text)
{
    m_history = history;
    addOptionAction(history == DocumentHistory::Payments ? "aPayHistory" : "aHistory", text,
                    QKeySequence(Qt::CTRL | Qt::Key_H), [this] { aHistoryExecute(); });
}

void TfrmTradeDj::aHistoryExecute()
{
    if (!m_history || !zb() || !zb()->isActive() || zb()->isEmpty())
        return;
    TfrmPaymentHistory history(*m_history, zb()->fieldByName(QStringLiteral("ID")).asInteger(),
                               zb()->fieldByName(QStringLiteral("DJBH")).asString(), this);
    history.exec();
}

void TfrmTradeDj::referSourceLines(const QString &sourceMaster, const QString &sourceLines,
                                   const QString &targetLines)
{
    if (!mx())
        zq::dataset::abortSilently();
    TReferBaseFrm part;
    part.FSourceMasterTable = sourceMaster;
    part.FSourceLineTable = sourceLines;
    part.FTargetLineTable = targetLines;
    part.FTargetDataSet = mx();
    ReferBaseView view(part, this);
    view.exec();
}

void TfrmTradeDj::aReferExecute()
{
    if (!zb() || !mx() || kind().orderTable.isEmpty())
        zq::dataset::abortSilently();
    const qint64 partner = zb()->fieldByName(m_side.partnerIdField).asInteger();
    if (partner == 0) {
        messages().warning(m_side.partnerMissing, QStringLiteral("提醒你"), this);
        ComDjPart::focusField(m_side.partnerNumberField);
        zq::dataset::abortSilently();
    }
    TRef_DdFrm::execute(m_side.orderReference, *mx(), partner,
                        zb()->fieldByName(m_side.partnerNameField).asString(), this);
}

void TfrmTradeDj::MxBeforeApplyUpdates()
{
    TfrmComDj::MxBeforeApplyUpdates();
    ClientDataSet *lines = mx();
    if (!lines || kind().orderTable.isEmpty() || !lines->findField(QStringLiteral("DDID")))
        return;
    const int current = lines->currentRow();
    for (int row = 0; row < lines->recordCount(); ++row) {
        lines->setCurrentRow(row);
        const QString order = lines->fieldByName(QStringLiteral("SRCNO")).asString().trimmed();
        if (order.isEmpty() || lines->fieldByName(QStringLiteral("DDID")).asInteger() != 0)
            continue;
        const QVariant id = zq::session::QueryValue(
            QStringLiteral("select ID from %1 where DJBH = ?").arg(kind().orderTable), {order});
        if (id.toLongLong() == 0)
            continue;
        lines->edit();
        lines->fieldByName(QStringLiteral("DDID")).setValue(id.toLongLong());
        lines->post();
    }
    if (current >= 0 && current < lines->recordCount())
        lines->setCurrentRow(current);
}

// ---- master ---------------------------------------------------------------------------------

bool TfrmTradeDj::takePartnerByNumber(const QString &number)
{
    return ComDjPart::takePartnerByNumber(m_side.partnerTable, m_side.partnerIdField,
                                          m_side.partnerNumberField, m_side.partnerNameField, number);
}

bool TfrmTradeDj::takeSalesmanByNumber(const QString &number)
{
    const QVariant name =
        zq::session::QueryValue(QStringLiteral("select XM from YG where BH = ?"), {number.trimmed()});
    if (name.toString().isEmpty())
        return false;
    setMasterValue(QStringLiteral("YWY"), name.toString());
    return true;
}

void TfrmTradeDj::FieldPicker(const QString &fieldName)
{
    if (isViewMode() || !zb())
        return;
    if (fieldName.compare(m_side.partnerNumberField, Qt::CaseInsensitive) == 0 ||
        fieldName.compare(m_side.partnerNameField, Qt::CaseInsensitive) == 0) {
        std::unique_ptr<zq::masterdata::TfrmComJbzl> part = m_side.partnerList();
        part->SetSelectMode(true);
        zq::masterdata::TfrmComJbzl &list = *part;
        zq::masterdata::ComJbzlView picker(std::move(part), this);
        picker.exec();
        if (!list.FSelected)
            return;
        const QString number =
            zq::session::QueryValue(QStringLiteral("select BH from %1 where ID = ?").arg(m_side.partnerTable),
                                    {list.FSelectedId})
                .toString();
        setMasterValue(m_side.partnerIdField, list.FSelectedId.toLongLong());
        setMasterValue(m_side.partnerNumberField, number);
        setMasterValue(m_side.partnerNameField, list.FSelectedName);
    } else if (fieldName.compare(QLatin1String("YWY"), Qt::CaseInsensitive) == 0) {
        if (const auto chosen = zq::masterdata::PickEmployee(this))
            setMasterValue(QStringLiteral("YWY"), chosen->name);
    }
    syncState();
}

void TfrmTradeDj::sZbDataChange(Field *field)
{
    TfrmComDj::sZbDataChange(field);
    if (settingMaster() || !isEditing(zb()))
        return;
    if (isField(field, m_side.partnerNumberField)) {
        const QString number = field->asString().trimmed();
        if (!number.isEmpty() && !takePartnerByNumber(number))
            FieldPicker(m_side.partnerNumberField);
    } else if (isField(field, QStringLiteral("YWY"))) {
        // A typed employee number becomes the employee's name.
        const QString text = field->asString().trimmed();
        if (!text.isEmpty())
            takeSalesmanByNumber(text);
    } else if (HasImmediatePayment && isField(field, m_side.paidField)) {
        updatePaymentControls();
    } else if (HasInvoiceType && isField(field, QStringLiteral("aFPLX"))) {
        invoiceTypeChanged(field->asString());
    }
}

// ---- invoice type -----------------------------------------------------------------------------

const QStringList &TfrmTradeDj::invoiceTypes()
{
    static const QStringList types = {QStringLiteral("收据"), QStringLiteral("普通发票"),
                                      QStringLiteral("增值税发票")};
    return types;
}

double TfrmTradeDj::taxRateOf(int invoiceType)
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

void TfrmTradeDj::invoiceTypeChanged(const QString &text)
{
    const int type = int(invoiceTypes().indexOf(text)) + 1;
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
    else if (isEditing(lines))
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

// ---- payment with the document -----------------------------------------------------------------

bool TfrmTradeDj::paymentFieldsEnabled() const
{
    const Field *f =
        zb() && zb()->isActive() && !zb()->isEmpty() ? zb()->findField(m_side.paidField) : nullptr;
    if (m_paymentTyped)
        return *m_paymentTyped;
    return f && !f->isNull() && f->asFloat() != 0;
}

void TfrmTradeDj::updatePaymentControls()
{
    if (!HasImmediatePayment)
        return;
    m_paymentTyped.reset();
    setPaymentControlsEnabled(paymentFieldsEnabled());
    m_paymentTyped.reset();
}

void TfrmTradeDj::setPaymentControlsEnabled(bool enabled)
{
    m_paymentTyped = enabled;
    for (const char *name : {"SFKFSID", "ZHID"})
        if (QWidget *w = control(QLatin1String(name)))
            if (auto *c = dynamic_cast<zq::widgets::DbControl *>(w))
                w->setEnabled(enabled && !c->isLocked());
}

void TfrmTradeDj::ZbAfterScroll(ClientDataSet &ds)
{
    TfrmComDj::ZbAfterScroll(ds);
    updatePaymentControls();
}

void TfrmTradeDj::IniRecord()
{
    TfrmComDj::IniRecord();
    updatePaymentControls();
    if (ProgressField.isEmpty())
        return;
    m_progress = Progress::None;
    ClientDataSet *master = zb();
    ClientDataSet *lines = mx();
    if (master && master->isActive() && !master->isEmpty() &&
        master->state() != ClientDataSet::State::Insert) {
        if (master->fieldByName(QStringLiteral("ZT")).asBoolean()) {
            m_progress = Progress::Stopped;
        } else if (lines && lines->isActive() && !lines->isEmpty()) {
            const int ordered = lines->fieldByName(QStringLiteral("SL")).index();
            const int taken = lines->fieldByName(ProgressField).index();
            bool complete = true;
            for (int row = 0; row < lines->recordCount() && complete; ++row)
                complete = lines->valueAt(row, ordered).toDouble() <= lines->valueAt(row, taken).toDouble();
            if (complete)
                m_progress = Progress::Completed;
        }
    }
    showProgress();
}

void TfrmTradeDj::showProgress()
{
    if (!m_progressLabel)
        return;
    const bool stopped = m_progress == Progress::Stopped;
    const QString colour = stopped ? QStringLiteral("#d00000") : QStringLiteral("#008000");
    m_progressLabel->setText(stopped ? QStringLiteral("中止执行") : QStringLiteral("执行完毕"));
    m_progressLabel->setStyleSheet(
        QStringLiteral("QLabel { color: %1; border: 2px solid %1; font-weight: bold; padding: 2px 8px; }")
            .arg(colour));
    m_progressLabel->setVisible(m_progress != Progress::None);
}

void TfrmTradeDj::aSaveExecute()
{
    if (HasImmediatePayment && zb() && zb()->isActive() && !zb()->isEmpty()) {
        if (!paymentFieldsEnabled()) {
            // Nothing paid with the document: no method and no account either.
            for (const char *name : {"SFKFSID", "ZHID"}) {
                const Field *f = zb()->findField(QLatin1String(name));
                if (f && (f->isNull() || f->asInteger() != 0))
                    setMasterValue(QLatin1String(name), 0);
            }
        } else if (zb()->fieldByName(QStringLiteral("SFKFSID")).asInteger() == 0) {
            messages().warning(QStringLiteral("结算方式不能为空！"), {}, this);
            ComDjPart::focusField(QStringLiteral("SFKFSID"));
            zq::dataset::abortSilently();
        } else if (zb()->fieldByName(QStringLiteral("ZHID")).asInteger() == 0) {
            messages().warning(m_side.accountMissing, {}, this);
            ComDjPart::focusField(QStringLiteral("ZHID"));
            zq::dataset::abortSilently();
        }
    }
    TfrmComDj::aSaveExecute();
}

// ---- new documents and lines -------------------------------------------------------------------

void TfrmTradeDj::ZbOnNewRecord(ClientDataSet &ds)
{
    TfrmComDj::ZbOnNewRecord(ds);
    // The lines of the document shown before are still loaded: nothing here may touch them.
    if (ds.findField(QStringLiteral("CKID")))
        setMasterValue(QStringLiteral("CKID"), zq::session::sessionInfo().defaultWarehouseId);
    if (HasImmediatePayment) {
        setMasterValue(QStringLiteral("SFKFSID"), 0);
        setMasterValue(QStringLiteral("ZHID"), 0);
    }
    if (ds.findField(QStringLiteral("JHRQ")))
        setMasterValue(QStringLiteral("JHRQ"), ds.fieldByName(QStringLiteral("RQ")).value());
    setMasterValue(QStringLiteral("YWY"), QString());
}

void TfrmTradeDj::MxOnNewRecord(ClientDataSet &ds)
{
    TfrmComDj::MxOnNewRecord(ds);
    if (!HasInvoiceType)
        return;
    if (Field *nsl = ds.findField(QStringLiteral("NSL")); nsl && zb())
        nsl->setAsFloat(taxRateOf(int(zb()->fieldByName(QStringLiteral("FPLX")).asInteger())));
}

void TfrmTradeDj::sMxDataChange(Field *field)
{
    TfrmComDj::sMxDataChange(field);
    ClientDataSet *ds = mx();
    if (!isField(field, QStringLiteral("aBH")) || !isEditing(ds) || field->asString().trimmed().isEmpty())
        return;
    // A line that already holds this item (copied, taken over from a source document) keeps its
    // values; a new or changed item number is looked up.
    const qint64 held = ds->fieldByName(QStringLiteral("HPID")).asInteger();
    if (held != 0 && zq::session::QueryValue(QStringLiteral("select ID from HP where BH = ?"),
                                             {field->asString().trimmed()})
                             .toLongLong() == held)
        return;
    const bool takePrice = AlwaysTakePrice || ds->fieldByName(QStringLiteral("DJ")).asFloat() == 0;
    if (!LookupLineItem(takePrice ? m_side.priceField : QString()) || m_side.costField.isEmpty())
        return;
    if (Field *cost = ds->findField(m_side.costField)) {
        const QVariant value = zq::session::QueryValue(QStringLiteral("select JQJ from HP where ID = ?"),
                                                       {ds->fieldByName(QStringLiteral("HPID")).value()});
        if (!isEditing(ds))
            ds->edit();
        cost->setAsFloat(value.toDouble());
    }
}

void TfrmTradeDj::TotalField(const QString &kind, const QString &field)
{
    AdjustMasterTotal(kind, field, QStringLiteral("JE"),
                      {QStringLiteral("SL"), QStringLiteral("DJ"), QStringLiteral("NSL")},
                      [](const LineValue &value) {
                          return taxedLineAmount(value(QStringLiteral("SL")), value(QStringLiteral("DJ")),
                                                 value(QStringLiteral("NSL")));
                      });
}

} // namespace zq::documents
