/*
 * Implements the shared base of the purchase document windows on the document framework. It adds
 * supplier and salesman header fields that accept a typed number or open a picker. It adds an
 * optional immediate payment block whose method and account boxes stay disabled unless a non-zero
 * amount is paid. It also takes lines over from source documents, looks up a line's item when its
 * number changes, and keeps the master total from taxed line amounts. Master values set by code go
 * through setMasterValue, whose flag keeps sZbDataChange from reacting to them.
 */
#include "client/documents/frmpurchasedj.h"

#include "client/data/datahelpers.h"
#include "client/data/gridhelpers.h"
#include "client/documents/documentrules.h"
#include "client/documents/referbasefrm.h"
#include "client/masterdata/comjbzlview.h"
#include "client/masterdata/editfields.h"
#include "client/masterdata/frmeemployee.h"
#include "client/masterdata/frmvendcust.h"
#include "client/masterdata/gridcolumns.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/field.h"
#include "platform/widgets/dbcontrol.h"
#include "platform/widgets/messageservice.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

using zq::dataset::ClientDataSet;
using zq::dataset::Field;
using zq::masterdata::EditorKind;
using zq::widgets::messages;

namespace zq::documents
{

namespace
{

// The numbering key must be registered; the assertion checks this in debug builds.
const zq::schema::DocumentKind &kindOf(const QString &numberingKey)
{
    const zq::schema::DocumentKind *kind = zq::schema::findDocumentKind(numberingKey);
    Q_ASSERT(kind);
    return *kind;
}

// Compares the field name without regard to case; a null field never matches.
bool isField(const Field *field, const char *name)
{
    return field && field->fieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// True only in Edit or Insert; a null dataset counts as not editing.
bool isEditing(const ClientDataSet *ds)
{
    return ds && (ds->state() == ClientDataSet::State::Edit || ds->state() == ClientDataSet::State::Insert);
}

// Keeps the keys "现付金额" accepts and opens or closes the payment boxes on every key release.
class PaymentKeyFilter : public QObject
{
public:
    PaymentKeyFilter(TfrmPurchaseDj *window, QObject *parent) : QObject(parent), m_window(window) {}

protected:
    // Swallowing a key press keeps it out of the edit. Navigation keys, Tab, Enter and Ctrl
    // combinations always pass, and so do keys with no text. Other characters pass only when
    // NumericKeyFilter accepts them.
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
            // On each key release the text decides the boxes, with commas removed: "1,200" parses
            // as 1200 and enables them, while "", "0" or unparsable text disables them.
            if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
                bool ok = false;
                const double paid = QString(edit->text()).remove(QLatin1Char(',')).toDouble(&ok);
                m_window->setPaymentControlsEnabled(ok && paid != 0);
            }
        }
        // The event is always passed on, so the edit still handles releases and the presses it
        // accepted.
        return QObject::eventFilter(watched, event);
    }

private:
    TfrmPurchaseDj *m_window;
};

// Keeps the payment method and account boxes closed while nothing is paid with the document:
// the window's state rules open every header control they unlock, this takes the two back.
class PaymentBoxGuard : public QObject
{
public:
    PaymentBoxGuard(TfrmPurchaseDj *window, QObject *parent) : QObject(parent), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // When either box becomes enabled while no payment applies, it is disabled again at once.
        // Changes to disabled pass unchanged.
        if (event->type() == QEvent::EnabledChange)
            if (auto *w = qobject_cast<QWidget *>(watched);
                w && w->isEnabled() && !m_window->paymentFieldsEnabled())
                w->setEnabled(false);
        return QObject::eventFilter(watched, event);
    }

private:
    TfrmPurchaseDj *m_window;
};

} // namespace

TfrmPurchaseDj::TfrmPurchaseDj(const QString &numberingKey, const char *formName, QWidget *parent)
    : TfrmComDj(kindOf(numberingKey), parent)
{
    FormName = QLatin1String(formName);
    setObjectName(FormName);
    // Each line needs ABH filled, and HH holds its line number.
    strMxRequiredFields = QStringLiteral("ABH");
    strLookupOnExitFields = QStringLiteral("AGYSBH");
    strLineNoField = QStringLiteral("HH");
    bAutoID = true;
    // The purchase windows offer every item in the picker, materials in the quick entry.
    ItemFilterScope = ItemScope::Material;
    PickMaterial = false;
    PickProduct = false;
    ReferVisible = true;
}

TfrmPurchaseDj::~TfrmPurchaseDj()
{
    // The dialog hides itself while it is destroyed; a header edit losing the focus then must
    // not call back into the half-destroyed window.
    for (QObject *child : findChildren<QObject *>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

// ---- header and columns -------------------------------------------------------------------

QList<HeaderField> TfrmPurchaseDj::supplierFields()
{
    using zq::masterdata::editField;
    // The supplier number gets a button editor, and the name beside it is read-only and filled by
    // the lookup.
    HeaderField number = editField("aGYSBH", "供 应 商", EditorKind::Button);
    HeaderField name = editField("aGYSMC", "名    称");
    name.readOnly = true;
    return {number, name};
}

HeaderField TfrmPurchaseDj::salesmanField()
{
    return zq::masterdata::editField("YWY", "业 务 员", EditorKind::Button);
}

QList<HeaderField> TfrmPurchaseDj::paymentFields(const char *accountLabel)
{
    using zq::masterdata::editField;
    using zq::masterdata::lookupField;
    // These three names are the ones CreateHeaderControls and the payment methods look up as
    // controls and master fields.
    return {editField("XFJE", "现付金额"), lookupField("SFKFSID", "结算方式", "Sfkfs", "aSFKFSMC"),
            lookupField("ZHID", accountLabel, "Zh", "aZHMC")};
}

QList<zq::widgets::GridColumn> TfrmPurchaseDj::itemColumns()
{
    const auto column = [](const char *field, const char *title, int width) {
        return zq::masterdata::gridColumn(field, title, width);
    };
    return {column("HH", "行号", 36),  column("aBH", "货品编号", 80), column("aPM", "货品名称", 110),
            column("aGG", "规格", 96), column("aDW", "单位", 40),     column("SL", "数量", 64),
            column("DJ", "单价", 64),  column("NSL", "税率", 46),     column("cJE", "价税合计", 130)};
}

void TfrmPurchaseDj::CreateHeaderControls(QWidget *, QGridLayout *)
{
    // Only windows with HasImmediatePayment get the filters. Each filter is parented to its
    // control, so it is deleted with it.
    if (!HasImmediatePayment)
        return;
    if (auto *edit = qobject_cast<QLineEdit *>(control(QStringLiteral("XFJE"))))
        edit->installEventFilter(new PaymentKeyFilter(this, edit));
    for (const char *name : {"SFKFSID", "ZHID"})
        if (QWidget *box = control(QLatin1String(name)))
            box->installEventFilter(new PaymentBoxGuard(this, box));
}

void TfrmPurchaseDj::referSourceLines(const QString &sourceMaster, const QString &sourceLines,
                                      const QString &targetLines)
{
    // Without a line dataset there is nothing to fill, so it aborts silently.
    if (!mx())
        zq::dataset::abortSilently();
    // The part lives on the stack and gets the source and target tables with mx() as its target
    // dataset; the modal view works on it until exec returns.
    TReferBaseFrm part;
    part.FSourceMasterTable = sourceMaster;
    part.FSourceLineTable = sourceLines;
    part.FTargetLineTable = targetLines;
    part.FTargetDataSet = mx();
    ReferBaseView view(part, this);
    view.exec();
}

// ---- master ---------------------------------------------------------------------------------

void TfrmPurchaseDj::setMasterValue(const QString &fieldName, const QVariant &value)
{
    ClientDataSet *ds = zb();
    // An unknown field, or a missing master, is ignored.
    Field *f = ds ? ds->findField(fieldName) : nullptr;
    if (!f)
        return;
    if (!isEditing(ds))
        ds->edit();
    // m_settingMaster is raised only around the assignment, so sZbDataChange skips its lookups for
    // values set here. The old value is restored so a nested call keeps the outer flag.
    const bool was = m_settingMaster;
    m_settingMaster = true;
    f->setValue(value);
    m_settingMaster = was;
}

bool TfrmPurchaseDj::takeSupplierByNumber(const QString &number)
{
    // The values are read before the shared temporary dataset is closed. The number is trimmed, so
    // " G01 " finds BH G01. GYSID, aGYSBH and aGYSMC are written only on a match.
    ClientDataSet &tmp = zq::session::AcquireTempDataSet();
    tmp.close();
    tmp.setCommandText(QStringLiteral("select ID, BH, MC from GYS where BH = ?"));
    tmp.setParams({number.trimmed()});
    tmp.open();
    const bool found = !tmp.isEmpty();
    const QVariant id = found ? tmp.fieldByName(QStringLiteral("ID")).value() : QVariant();
    const QString bh = found ? tmp.fieldByName(QStringLiteral("BH")).asString() : QString();
    const QString mc = found ? tmp.fieldByName(QStringLiteral("MC")).asString() : QString();
    tmp.close();
    if (!found)
        return false;
    setMasterValue(QStringLiteral("GYSID"), id);
    setMasterValue(QStringLiteral("aGYSBH"), bh);
    setMasterValue(QStringLiteral("aGYSMC"), mc);
    return true;
}

bool TfrmPurchaseDj::takeSalesmanByNumber(const QString &number)
{
    const QVariant name =
        zq::session::QueryValue(QStringLiteral("select XM from YG where BH = ?"), {number.trimmed()});
    // No employee with that number, or an empty name, returns false and leaves YWY as typed.
    if (name.toString().isEmpty())
        return false;
    setMasterValue(QStringLiteral("YWY"), name.toString());
    return true;
}

void TfrmPurchaseDj::FieldPicker(const QString &fieldName)
{
    // Nothing is picked in view mode or without a master.
    if (isViewMode() || !zb())
        return;
    if (fieldName.compare(QLatin1String("aGYSBH"), Qt::CaseInsensitive) == 0 ||
        fieldName.compare(QLatin1String("aGYSMC"), Qt::CaseInsensitive) == 0) {
        auto part = std::make_unique<zq::masterdata::TfrmVendCust>();
        part->SetSelectMode(true);
        // list refers to the part the picker now owns; it stays valid while picker lives in this
        // scope.
        zq::masterdata::TfrmVendCust &list = *part;
        zq::masterdata::ComJbzlView picker(std::move(part), this);
        picker.exec();
        // A cancelled pick changes nothing. The picker gives an ID and a name, and the number is
        // read from GYS by that ID.
        if (!list.FSelected)
            return;
        const QString number =
            zq::session::QueryValue(QStringLiteral("select BH from GYS where ID = ?"), {list.FSelectedId})
                .toString();
        setMasterValue(QStringLiteral("GYSID"), list.FSelectedId.toLongLong());
        setMasterValue(QStringLiteral("aGYSBH"), number);
        setMasterValue(QStringLiteral("aGYSMC"), list.FSelectedName);
    } else if (fieldName.compare(QLatin1String("YWY"), Qt::CaseInsensitive) == 0) {
        if (const auto chosen = zq::masterdata::PickEmployee(this))
            setMasterValue(QStringLiteral("YWY"), chosen->name);
    }
    // Runs after either branch, and also for field names that match neither.
    syncState();
}

void TfrmPurchaseDj::sZbDataChange(Field *field)
{
    TfrmComDj::sZbDataChange(field);
    // Values set by code and changes made outside editing are ignored.
    if (m_settingMaster || !isEditing(zb()))
        return;
    if (isField(field, "aGYSBH")) {
        const QString number = field->asString().trimmed();
        // A number that matches no supplier opens the picker; an empty one is left alone. The
        // writes inside takeSupplierByNumber do not come back here, because setMasterValue raises
        // m_settingMaster.
        if (!number.isEmpty() && !takeSupplierByNumber(number))
            FieldPicker(QStringLiteral("aGYSBH"));
    } else if (isField(field, "YWY")) {
        // A typed employee number becomes the employee's name.
        const QString text = field->asString().trimmed();
        // If no employee has that number the text stays, so a name typed directly is kept.
        if (!text.isEmpty())
            takeSalesmanByNumber(text);
    } else if (isField(field, "XFJE")) {
        updatePaymentControls();
    }
}

bool TfrmPurchaseDj::paymentFieldsEnabled() const
{
    // With no active master, or an empty one, f stays null.
    const Field *f =
        zb() && zb()->isActive() && !zb()->isEmpty() ? zb()->findField(QStringLiteral("XFJE")) : nullptr;
    // A state held in m_paymentTyped wins over the stored value. Otherwise XFJE must be non-null
    // and non-zero, and a missing or inactive master gives false.
    if (m_paymentTyped)
        return *m_paymentTyped;
    return f && !f->isNull() && f->asFloat() != 0;
}

void TfrmPurchaseDj::updatePaymentControls()
{
    if (!HasImmediatePayment)
        return;
    // The held state is cleared so the stored XFJE decides, applied, then cleared again so later
    // checks read the field. While the boxes change, m_paymentTyped holds the new state, so
    // PaymentBoxGuard agrees with it.
    m_paymentTyped.reset();
    setPaymentControlsEnabled(paymentFieldsEnabled());
    m_paymentTyped.reset();
}

void TfrmPurchaseDj::setPaymentControlsEnabled(bool enabled)
{
    // This is set before enabling, so the guard's check, called from the EnabledChange event, sees
    // the new state. After a key release the state stays held until the next update, so the guard
    // follows the typed text. A locked control stays disabled whatever is paid.
    m_paymentTyped = enabled;
    for (const char *name : {"SFKFSID", "ZHID"})
        if (QWidget *w = control(QLatin1String(name)))
            if (auto *c = dynamic_cast<zq::widgets::DbControl *>(w))
                w->setEnabled(enabled && !c->isLocked());
}

void TfrmPurchaseDj::ZbAfterScroll(ClientDataSet &ds)
{
    TfrmComDj::ZbAfterScroll(ds);
    // Each newly current record takes its payment state from its own XFJE.
    updatePaymentControls();
}

void TfrmPurchaseDj::IniRecord()
{
    TfrmComDj::IniRecord();
    // A freshly initialized record gets its payment state the same way.
    updatePaymentControls();
}

void TfrmPurchaseDj::aSaveExecute()
{
    if (HasImmediatePayment && zb() && zb()->isActive() && !zb()->isEmpty()) {
        // When nothing is paid, a method or account that is null or non-zero is written as 0
        // before saving. When something is paid, both must be non-zero. Otherwise a warning shows,
        // the focus moves to the field, and the save is aborted silently before the base save
        // runs.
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
            messages().warning(QStringLiteral("付款账户不能为空！"), {}, this);
            ComDjPart::focusField(QStringLiteral("ZHID"));
            zq::dataset::abortSilently();
        }
    }
    TfrmComDj::aSaveExecute();
}

// ---- lines ----------------------------------------------------------------------------------

void TfrmPurchaseDj::sMxDataChange(Field *field)
{
    TfrmComDj::sMxDataChange(field);
    ClientDataSet *ds = mx();
    // Only a non-empty item number changed during editing is handled.
    if (!isField(field, "aBH") || !isEditing(ds) || field->asString().trimmed().isEmpty())
        return;
    // A line that already holds this item (copied, taken over from a source document) keeps its
    // values; a new or changed item number is looked up.
    const qint64 held = ds->fieldByName(QStringLiteral("HPID")).asInteger();
    // The typed number's item ID is compared with HPID. If it is the same item the line keeps its
    // values; otherwise the item is looked up.
    if (held != 0 && zq::session::QueryValue(QStringLiteral("select ID from HP where BH = ?"),
                                             {field->asString().trimmed()})
                             .toLongLong() == held)
        return;
    // The purchase price JJ is taken when AlwaysTakePrice is set or the line's price is 0. An
    // empty argument keeps the entered price, so a DJ of 12.5 stays.
    const bool takePrice = AlwaysTakePrice || ds->fieldByName(QStringLiteral("DJ")).asFloat() == 0;
    LookupLineItem(takePrice ? QStringLiteral("JJ") : QString());
}

void TfrmPurchaseDj::TotalField(const QString &kind, const QString &field)
{
    // The master's JE is adjusted by each line's taxed amount, computed from SL, DJ and NSL. The
    // kind and the field are passed through from the caller.
    AdjustMasterTotal(kind, field, QStringLiteral("JE"),
                      {QStringLiteral("SL"), QStringLiteral("DJ"), QStringLiteral("NSL")},
                      [](const LineValue &value) {
                          return taxedLineAmount(value(QStringLiteral("SL")), value(QStringLiteral("DJ")),
                                                 value(QStringLiteral("NSL")));
                      });
}

} // namespace zq::documents
