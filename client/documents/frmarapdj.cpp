/*
 * Runs the receipt and payment windows: one class, configured by an ArapSide record that names
 * each side's tables, fields and messages. The four header figures (settled amount, paid amount,
 * discount rate, discount amount) are re-derived through SettlementFigures whenever one of them is
 * left. Allocation spreads the settled amount over the lines' open amounts in line order. Saving
 * checks the header, allocates again and then runs the common save, and SaveChecks adds guard
 * steps to the same batch that look for any referenced delivery or return settled beyond its open
 * amount.
 */
#include "client/documents/frmarapdj.h"

#include "client/data/datahelpers.h"
#include "client/data/gridhelpers.h"
#include "client/data/texthelpers.h"
#include "client/documents/documentrules.h"
#include "client/documents/drilldown.h"
#include "client/documents/referskfkfrm.h"
#include "client/masterdata/comjbzlview.h"
#include "client/masterdata/editfields.h"
#include "client/masterdata/frmcust.h"
#include "client/masterdata/frmvendcust.h"
#include "client/masterdata/gridcolumns.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/field.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/messageservice.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <cmath>

using zq::dataset::ClientDataSet;
using zq::dataset::Field;
using zq::masterdata::EditorKind;
using zq::widgets::messages;

namespace zq::documents
{

namespace
{

// The four header fields whose edits re-derive the others in DBEditExit, and which take only
// number keys.
const QStringList kFigureFields = {QStringLiteral("YFJE"), QStringLiteral("FKJE"), QStringLiteral("ZK"),
                                   QStringLiteral("ZKJE")};

// Differences of amounts without the binary noise of the subtraction.
double amount(double value)
{
    // Six places clear floating noise such as 0.30000000000000004 without touching cents.
    return zq::session::RoundTo(value, 6);
}

bool named(const QString &field, const QString &name)
{
    return field.compare(name, Qt::CaseInsensitive) == 0;
}

bool isEditing(const ClientDataSet *ds)
{
    return ds && (ds->state() == ClientDataSet::State::Edit || ds->state() == ClientDataSet::State::Insert);
}

const zq::schema::DocumentKind &kindOf(const QString &numberingKey)
{
    const zq::schema::DocumentKind *kind = zq::schema::findDocumentKind(numberingKey);
    Q_ASSERT(kind);
    return *kind;
}

// The four figures take only the keys of a number.
class NumberKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    // A key press is swallowed only when it carries text, is not navigation, Tab, Enter or a Ctrl
    // chord, and NumericKeyFilter rejects it; returning true keeps it from the edit.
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
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// ---- the figures and the allocation ----------------------------------------------------------

namespace
{

// The rate the paid amount makes of the settled one, kept to four places; none for nothing
// settled or nothing paid.
void rateFromPaid(SettlementFigures &f)
{
    // With nothing settled the rate stays as it was, avoiding a division by zero; a zero paid
    // amount also leaves the rate unchanged instead of setting it to 0.
    if (f.settled == 0)
        return;
    const double ratio = f.paid / f.settled * 100;
    if (ratio != 0)
        f.rate = zq::session::RoundTo(ratio, 4);
}

} // namespace

SettlementFigures SettlementFigures::afterSettledLeft() const
{
    SettlementFigures f = *this;
    // The rate is kept and paid is recomputed from it: settled 200 at 95% gives paid 190.00 and
    // discount 10.
    f.paid = zq::session::RoundTo(f.rate * f.settled / 100, 2);
    f.discount = amount(f.settled - f.paid);
    return f;
}

SettlementFigures SettlementFigures::afterPaidLeft() const
{
    SettlementFigures f = *this;
    // Paid stays as typed, the discount is what it leaves of the settled amount, and the rate
    // follows: settled 200, paid 150 gives discount 50 and rate 75.
    f.discount = amount(f.settled - f.paid);
    rateFromPaid(f);
    return f;
}

SettlementFigures SettlementFigures::afterRateLeft() const
{
    SettlementFigures f = *this;
    f.paid = zq::session::RoundTo(f.rate * f.settled / 100, 2);
    // Paid already has two places, so this turns paid*100 into a whole count of cents; the bias
    // just above one half keeps a value like 18999.9999999 from truncating to 18999.
    f.paid = std::trunc(f.paid * 100 + 0.5000001) / 100;
    f.discount = amount(f.settled - f.paid);
    return f;
}

SettlementFigures SettlementFigures::afterDiscountLeft() const
{
    SettlementFigures f = *this;
    // The discount stays as typed, paid is what it leaves, and the rate follows: settled 200,
    // discount 30 gives paid 170 and rate 85.
    f.paid = amount(f.settled - f.discount);
    rateFromPaid(f);
    return f;
}

// Fills the open amounts in order until the settled amount runs out. With open {100, 50, 80},
// settled 120 gives {100, 20, 0} and left 0, and settled 300 gives {100, 50, 80} and left 70. Once
// rest reaches 0, every later document gets 0.
SettlementAllocation allocateSettlement(const QList<double> &openAmounts, double settled)
{
    SettlementAllocation a;
    double rest = settled;
    for (double open : openAmounts) {
        if (open >= rest) {
            a.amounts << rest;
            rest = 0;
        } else {
            a.amounts << open;
            rest = amount(rest - open);
        }
    }
    a.left = rest;
    return a;
}

// ---- the two sides -------------------------------------------------------------------------

const ArapSide &ArapSide::receipt()
{
    // Each side is one static description built on first use. Receipt settles customer sales and
    // their returns into XSSK, and payment settles supplier purchases and their returns into CGFK.
    static const ArapSide side{
        .numberingKey = QStringLiteral("XSSK"),
        .formName = QStringLiteral("frmXssk"),
        .partnerId = QStringLiteral("KHID"),
        .partnerNumber = QStringLiteral("aKHBH"),
        .partnerName = QStringLiteral("aKHMC"),
        .partnerTable = QStringLiteral("KH"),
        .settledField = QStringLiteral("YSJE"),
        .referMode = TReferSkFkFrm::kSales,
        .outTable = QStringLiteral("XSKDZB"),
        .outKind = QStringLiteral("销售出库"),
        .backTable = QStringLiteral("XSTHZB"),
        .backKind = QStringLiteral("销售退货"),
        .cashField = QStringLiteral("XSJE"),
        .settleTable = QStringLiteral("XSSK"),
        .partnerMissing = QStringLiteral("请先录入客户资料。"),
        .accountMissing = QStringLiteral("收款款账户不能为空！"),
        .allocateText = QStringLiteral("收款"),
        .viewSourceText = QStringLiteral("查看销售单(&H)"),
        .overSettled = QStringLiteral("销售单据%1已由其他收款单收过款，本单的本次收款超过了它还未收的金额。"
                                      "请重新选择单据后再保存。"),
    };
    return side;
}

const ArapSide &ArapSide::payment()
{
    static const ArapSide side{
        .numberingKey = QStringLiteral("CGFK"),
        .formName = QStringLiteral("frmCgfk"),
        .partnerId = QStringLiteral("GYSID"),
        .partnerNumber = QStringLiteral("aGYSBH"),
        .partnerName = QStringLiteral("aGYSMC"),
        .partnerTable = QStringLiteral("GYS"),
        .settledField = QStringLiteral("YFJE"),
        .referMode = TReferSkFkFrm::kPurchase,
        .outTable = QStringLiteral("CGSHZB"),
        .outKind = QStringLiteral("采购收货"),
        .backTable = QStringLiteral("CGTHZB"),
        .backKind = QStringLiteral("采购退货"),
        .cashField = QStringLiteral("XFJE"),
        .settleTable = QStringLiteral("CGFK"),
        .partnerMissing = QStringLiteral("请先录入供应商资料。"),
        .accountMissing = QStringLiteral("付款账户不能为空！"),
        .allocateText = QStringLiteral("付款"),
        .viewSourceText = QStringLiteral("查看购进单(&H)"),
        .overSettled = QStringLiteral("采购单据%1已由其他付款单付过款，本单的本次付款超过了它还未付的金额。"
                                      "请重新选择单据后再保存。"),
    };
    return side;
}

// ---- the window ----------------------------------------------------------------------------

TfrmArapDj::TfrmArapDj(const ArapSide &side, QWidget *parent)
    : TfrmComDj(kindOf(side.numberingKey), parent), m_side(side)
{
    FormName = side.formName;
    setObjectName(FormName);
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ");
    strMxRequiredFields.clear();
    strLookupOnExitFields = side.partnerNumber.toUpper();
    strLineNoField = QStringLiteral("HH");
    bAutoID = true;
    // The lines name documents, not items.
    strLinesSelect = QStringLiteral("select D.* from %1 D").arg(side.settleTable);
    NewDocumentLine = false;
    ReferVisible = true;
    HeaderColumns = 4;

    // Both commands go through addCommand, so Ctrl+L and Ctrl+H work anywhere in the window and
    // also appear in the options menu when there is one.
    auto *allocate = addCommand("aAllocate", side.allocateText, QKeySequence(Qt::CTRL | Qt::Key_L),
                                [this] { aAllocateExecute(); });
    allocate->setIconText(side.allocateText);
    addCommand("aViewSource", side.viewSourceText, QKeySequence(Qt::CTRL | Qt::Key_H),
               [this] { aViewSourceExecute(); });
}

TfrmArapDj::~TfrmArapDj() = default;

QAction *TfrmArapDj::addCommand(const char *name, const QString &text, const QKeySequence &shortcut,
                                const std::function<void()> &run)
{
    auto *a = new QAction(text, this);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WindowShortcut);
    QWidget::addAction(a);
    // The body runs through runAction with the window title, after which syncState brings the
    // window's state up to date.
    connect(a, &QAction::triggered, this, [this, run] {
        zq::widgets::runAction(this, run, windowTitle());
        syncState();
    });
    if (QMenu *menu = optionsMenu())
        menu->addAction(a);
    return a;
}

QList<HeaderField> TfrmArapDj::headerFields(const ArapSide &side, const char *partnerLabel,
                                            const char *paidLabel)
{
    using zq::masterdata::editField;
    using zq::masterdata::lookupField;
    using zq::masterdata::wideField;
    // The partner number and name take the side's fields (aKHBH/aKHMC or aGYSBH/aGYSMC) instead of
    // a fixed name, and the name is display-only.
    HeaderField number = editField("", partnerLabel, EditorKind::Button);
    number.fieldName = side.partnerNumber;
    HeaderField name = editField("", "名    称");
    name.fieldName = side.partnerName;
    name.readOnly = true;
    return {number,
            name,
            lookupField("SFKFSID", "结算方式", "Sfkfs", "aSFKFSMC"),
            lookupField("ZHID", "付款账户", "Zh", "aZHMC"),
            editField("YFJE", "结算金额"),
            editField("FKJE", paidLabel),
            editField("ZK", "折扣率%"),
            editField("ZKJE", "折 扣 额"),
            wideField("PH", "摘    要")};
}

QList<zq::widgets::GridColumn> TfrmArapDj::lineColumns(const ArapSide &side, const char *numberTitle,
                                                       const char *settledTitle, const char *openTitle,
                                                       const char *nowTitle)
{
    using zq::masterdata::gridColumn;
    QList<zq::widgets::GridColumn> columns = {gridColumn("SRCBillNo", numberTitle, 130),
                                              gridColumn("SRCRQ", "发生日期", 90),
                                              gridColumn("JE", "总金额", 130),
                                              gridColumn("", settledTitle, 130),
                                              gridColumn("", openTitle, 130),
                                              gridColumn("FKJE", nowTitle, 130)};
    // Two columns are filled per side: the settled column is YSJE or YFJE, and the open column is
    // the kind's line amount field.
    columns[3].fieldName = side.settledField;
    columns[4].fieldName = lineAmountField(kindOf(side.numberingKey).lineAmount);
    // The lines are the chosen documents as they stood; only the allocation changes them.
    for (zq::widgets::GridColumn &c : columns)
        c.readOnly = true;
    return columns;
}

void TfrmArapDj::CreateHeaderControls(QWidget *, QGridLayout *)
{
    // Each filter is parented to its edit, so it is deleted with it; a figure without a line edit
    // gets no filter.
    for (const QString &name : kFigureFields)
        if (auto *edit = qobject_cast<QLineEdit *>(control(name)))
            edit->installEventFilter(new NumberKeys(edit));
}

void TfrmArapDj::FormShow()
{
    TfrmComDj::FormShow();
    // Allocation rewrites lines, so it is disabled when the window only views.
    if (QAction *allocate = findChild<QAction *>(QStringLiteral("aAllocate")))
        allocate->setEnabled(!isViewMode());
}

// ---- master --------------------------------------------------------------------------------

void TfrmArapDj::ZbOnNewRecord(ClientDataSet &ds)
{
    TfrmComDj::ZbOnNewRecord(ds);
    asMasterSetting([&ds] {
        // Settlement method and account start at 0, which aSaveExecute refuses, so both must be
        // chosen; the rate starts at 100%, meaning paid equals settled. SYJY is set only where the
        // field exists and can be modified.
        ds.fieldByName(QStringLiteral("SFKFSID")).setValue(0);
        ds.fieldByName(QStringLiteral("ZHID")).setValue(0);
        ds.fieldByName(QStringLiteral("ZK")).setValue(100);
        if (Field *useBalance = ds.findField(QStringLiteral("SYJY")); useBalance && useBalance->canModify())
            useBalance->setValue(false);
    });
}

bool TfrmArapDj::takePartnerByNumber(const QString &number)
{
    return ComDjPart::takePartnerByNumber(m_side.partnerTable, m_side.partnerId, m_side.partnerNumber,
                                          m_side.partnerName, number);
}

void TfrmArapDj::FieldPicker(const QString &fieldName)
{
    // Only the partner number or name opens a picker, and only outside view mode; the customer
    // list is used for KH and the supplier list otherwise.
    if (isViewMode() || !zb() ||
        (!named(fieldName, m_side.partnerNumber) && !named(fieldName, m_side.partnerName)))
        return;
    std::unique_ptr<zq::masterdata::TfrmComJbzl> part;
    if (m_side.partnerTable == QLatin1String("KH"))
        part = std::make_unique<zq::masterdata::TfrmCust>();
    else
        part = std::make_unique<zq::masterdata::TfrmVendCust>();
    part->SetSelectMode(true);
    zq::masterdata::TfrmComJbzl &list = *part;
    zq::masterdata::ComJbzlView picker(std::move(part), this);
    picker.exec();
    // Closing the picker without a choice leaves the master as it was.
    if (!list.FSelected)
        return;
    // The picker gives the ID and name; the number is read back from the partner table by that ID.
    const QString number =
        zq::session::QueryValue(QStringLiteral("select BH from %1 where ID = ?").arg(m_side.partnerTable),
                                {list.FSelectedId})
            .toString();
    setMasterValue(m_side.partnerId, list.FSelectedId.toLongLong());
    setMasterValue(m_side.partnerNumber, number);
    setMasterValue(m_side.partnerName, list.FSelectedName);
    syncState();
}

void TfrmArapDj::sZbDataChange(Field *field)
{
    TfrmComDj::sZbDataChange(field);
    // Reacts only to a change of the partner number while the master is being edited, and not
    // while settingMaster() holds.
    if (settingMaster() || !field || !isEditing(zb()) || !named(field->fieldName(), m_side.partnerNumber))
        return;
    const QString number = field->asString().trimmed();
    // A number matching no partner opens the picker; clearing the number does nothing.
    if (!number.isEmpty() && !takePartnerByNumber(number))
        FieldPicker(m_side.partnerNumber);
}

void TfrmArapDj::DBEditExit(const QString &fieldName)
{
    TfrmComDj::DBEditExit(fieldName);
    ClientDataSet *ds = zb();
    // The others are re-derived only when one of the four figures is left, on a non-empty master
    // outside view mode.
    if (isViewMode() || !ds || !ds->isActive() || ds->isEmpty() ||
        !kFigureFields.contains(fieldName, Qt::CaseInsensitive))
        return;
    auto value = [ds](const char *name) { return ds->fieldByName(QLatin1String(name)).asFloat(); };
    SettlementFigures now{value("YFJE"), value("FKJE"), value("ZK"), value("ZKJE")};
    SettlementFigures next;
    if (named(fieldName, QStringLiteral("YFJE")))
        next = now.afterSettledLeft();
    else if (named(fieldName, QStringLiteral("FKJE")))
        next = now.afterPaidLeft();
    else if (named(fieldName, QStringLiteral("ZK")))
        next = now.afterRateLeft();
    else
        next = now.afterDiscountLeft();
    // Each derived figure is written back only if it moved by more than 1e-9, so leaving a figure
    // whose results already match writes nothing.
    const std::pair<const char *, double> results[] = {
        {"FKJE", next.paid}, {"ZK", next.rate}, {"ZKJE", next.discount}};
    for (const auto &[name, result] : results)
        if (std::abs(value(name) - result) > 1e-9)
            setMasterValue(QLatin1String(name), result);
}

// ---- settlement ------------------------------------------------------------------------------

void TfrmArapDj::aReferExecute()
{
    if (!zb() || !mx())
        zq::dataset::abortSilently();
    const qint64 partner = zb()->fieldByName(m_side.partnerId).asInteger();
    if (partner == 0) {
        messages().warning(m_side.partnerMissing, QStringLiteral("提醒你"), this);
        ComDjPart::focusField(m_side.partnerNumber);
        zq::dataset::abortSilently();
    }
    TReferSkFkFrm::execute(m_side.referMode, *mx(), partner, zb()->fieldByName(m_side.partnerName).asString(),
                           this);
}

void TfrmArapDj::aAllocateExecute()
{
    ClientDataSet *lines = mx();
    // Nothing happens in view mode, on read-only lines or when there are no lines.
    if (!zb() || !lines || !lines->isActive() || isViewMode() || lines->isReadOnly())
        return;
    lines->checkBrowseMode();
    if (lines->isEmpty())
        return;
    const int total = lines->recordCount();
    const int je = lines->fieldByName(QStringLiteral("JE")).index();
    const int settled = lines->fieldByName(m_side.settledField).index();
    QList<double> open;
    // The open amount of a line is its total JE minus what is already settled, rounded to six
    // places: JE 500 with 320 settled leaves 180.
    for (int row = 0; row < total; ++row)
        open << amount(lines->valueAt(row, je).toDouble() - lines->valueAt(row, settled).toDouble());
    const SettlementAllocation allocation =
        allocateSettlement(open, zb()->fieldByName(QStringLiteral("YFJE")).asFloat());
    // Controls stay disabled during the rewrite, and the Enable guard turns them back on even if a
    // post throws.
    lines->disableControls();
    struct Enable {
        ClientDataSet *ds;
        ~Enable() { ds->enableControls(); }
    } enable{lines};
    for (int row = 0; row < total; ++row) {
        lines->setCurrentRow(row);
        Field &now = lines->fieldByName(QStringLiteral("FKJE"));
        // Lines that already hold their allocated amount are skipped, so allocating again leaves
        // them unedited.
        if (!now.isNull() && std::abs(now.asFloat() - allocation.amounts.at(row)) <= 1e-9)
            continue;
        lines->edit();
        now.setAsFloat(allocation.amounts.at(row));
        lines->post();
    }
    lines->first();
}

void TfrmArapDj::aViewSourceExecute()
{
    ClientDataSet *lines = mx();
    if (!lines || !lines->isActive() || lines->isEmpty())
        return;
    const qint64 id = lines->fieldByName(QStringLiteral("DDID")).asInteger();
    const QString number = lines->fieldByName(QStringLiteral("SRCNO")).asString().trimmed();
    // A return and a delivery (receipt) may share an ID: the number tells which it is.
    const bool isReturn =
        zq::session::QueryValue(
            QStringLiteral("select count(*) from %1 where ID = ? and DJBH = ?").arg(m_side.backTable),
            {id, number})
            .toInt() > 0;
    // The kind text chosen here is one drillDownTarget knows, so the source opens in its own
    // delivery or return window.
    OpenDocumentDrillDown(isReturn ? m_side.backKind : m_side.outKind, id, this);
}

void TfrmArapDj::aSaveExecute()
{
    ClientDataSet *ds = zb();
    if (ds && ds->isActive() && !ds->isEmpty()) {
        // The three checks run in order, and the first failure aborts the save with focus on its
        // field. A zero settled amount is refused because allocating it would put 0 on every line.
        if (ds->fieldByName(QStringLiteral("SFKFSID")).asInteger() == 0) {
            messages().warning(QStringLiteral("结算方式不能为空！"), {}, this);
            ComDjPart::focusField(QStringLiteral("SFKFSID"));
            zq::dataset::abortSilently();
        }
        if (ds->fieldByName(QStringLiteral("ZHID")).asInteger() == 0) {
            messages().warning(m_side.accountMissing, {}, this);
            ComDjPart::focusField(QStringLiteral("ZHID"));
            zq::dataset::abortSilently();
        }
        if (ds->fieldByName(QStringLiteral("YFJE")).asFloat() == 0) {
            messages().warning(QStringLiteral("结算金额不能为零!"), QStringLiteral("录入错误"), this);
            ComDjPart::focusField(QStringLiteral("YFJE"));
            zq::dataset::abortSilently();
        }
        // Focus leaves whatever editor holds it, then the lines are allocated again from the
        // settled amount, replacing any earlier allocation, and only then does the common save
        // run.
        ComDjPart::focusField(m_side.partnerNumber);
        aAllocateExecute();
    }
    TfrmComDj::aSaveExecute();
}

// Builds guards for each distinct source document (ID and number) that this save puts a non-zero
// amount on; lines at 0 need no check.
QList<zq::wire::BatchStep> TfrmArapDj::SaveChecks()
{
    QList<std::pair<qint64, QString>> documents;
    ClientDataSet *lines = mx();
    if (!lines || !lines->isActive())
        return {};
    const int ddid = lines->fieldByName(QStringLiteral("DDID")).index();
    const int srcno = lines->fieldByName(QStringLiteral("SRCNO")).index();
    const int now = lines->fieldByName(QStringLiteral("FKJE")).index();
    QSet<QString> seen;
    for (int row = 0; row < lines->recordCount(); ++row) {
        if (lines->valueAt(row, now).toDouble() == 0)
            continue;
        const qint64 id = lines->valueAt(row, ddid).toLongLong();
        const QString number = lines->valueAt(row, srcno).toString().trimmed();
        // The key joins ID and number because a return and a delivery may share an ID.
        const QString key = QString::number(id) + QLatin1Char('|') + number;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        documents << std::pair{id, number};
    }
    return settlementGuards(m_side, documents);
}

QList<zq::wire::BatchStep> TfrmArapDj::settlementGuards(const ArapSide &side,
                                                        const QList<std::pair<qint64, QString>> &documents)
{
    // What every settlement line naming the document puts on it (this document's lines as
    // they are being stored included), against what was open beside the cash taken with it.
    // A return's figures are negative on the lines: they compare by size.
    const QString allocated =
        QStringLiteral("(select iif(isnull(sum(L.FKJE)),0,sum(L.FKJE)) from %1 L inner join %1ZB M "
                       "on L.ZBID = M.ID where L.DDID = Z.ID and L.SRCNO = Z.DJBH)")
            .arg(side.settleTable);
    const QString total = QStringLiteral("iif(isnull(Z.JE),0,Z.JE)");
    const QString cash = QStringLiteral("iif(isnull(Z.%1),0,Z.%1)").arg(side.cashField);
    const QString out = QStringLiteral("select Z.ID from %1 Z where Z.ID = ? and Z.DJBH = ? "
                                       "and round(%2 - %3, 2) < round(%4, 2)")
                            .arg(side.outTable, total, cash, allocated);
    const QString back = QStringLiteral("select Z.ID from %1 Z where Z.ID = ? and Z.DJBH = ? "
                                        "and round(abs(%2) - abs(%3), 2) < round(abs(%4), 2)")
                             .arg(side.backTable, total, cash, allocated);
    QList<zq::wire::BatchStep> steps;
    for (const auto &[id, number] : documents) {
        // Both selects are added for every document, but only the table holding a row with that ID
        // and number can match, so the other returns nothing.
        for (const QString &text : {out, back}) {
            zq::wire::BatchStep guard;
            guard.guardText = text;
            guard.params = {id, number};
            guard.guardMessage = side.overSettled.arg(number);
            guard.guardCode = zq::wire::ErrorCode::GuardRefused;
            steps << guard;
        }
    }
    return steps;
}

} // namespace zq::documents
