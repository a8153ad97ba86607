/*
 * Configures the item dialog on top of TfrmComEdit and reacts to its events. The constructor lays
 * out the fields: page 0 for the main data and page 1 for the other information, with required
 * fields and an ID assigned on post. While a row is edited, sDataChange fills dependent fields:
 * the attribute from the accounting method, the category name from its code, the mnemonic code
 * from the name, and the sale prices from the purchase price. CheckBeforeSave rejects bad stock
 * limits and duplicate codes on new rows. After a save, MyAfterApplyUpdates re-reads the stock
 * totals and, when needed, writes a derived cost price and saves again. m_openingChanged carries
 * state from sDataChange to that step.
 */
#include "client/masterdata/frmitemedit.h"

#include "client/data/datahelpers.h"
#include "client/data/texthelpers.h"
#include "client/data/windowregistry.h"
#include "client/masterdata/comeditview.h"
#include "client/masterdata/searchitemtypefrm.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasetevents.h"
#include "platform/widgets/messageservice.h"

#include <QComboBox>
#include <cmath>

namespace zq::masterdata
{

using zq::dataset::ClientDataSet;
using zq::dataset::Field;
using zq::widgets::messages;

namespace
{

// A plain text editor; page 0 is the main page and 1 the "其他信息" page.
EditField line(const char *field, const char *label, int page = 0)
{
    return EditField{.fieldName = QLatin1String(field), .label = QString::fromUtf8(label), .page = page};
}

// A check box whose text sits beside it; it has no label and lives on page 0.
EditField check(const char *field, const char *text)
{
    return EditField{
        .fieldName = QLatin1String(field), .kind = EditorKind::Check, .checkText = QString::fromUtf8(text)};
}

} // namespace

// FRequiredFields lists field names separated by ";". The category name is a read-only button
// field, so it changes only through FieldPicker and SetCategory.
TfrmItemEdit::TfrmItemEdit()
{
    DesignCaption = QStringLiteral("货品");
    Fields = {line("BH", "货品编号"),
              line("PM", "货品名称"),
              line("GG", "货品规格"),
              EditField{.fieldName = QStringLiteral("aHPLBMC"),
                        .label = QStringLiteral("货品类别"),
                        .kind = EditorKind::Button,
                        .readOnly = true},
              EditField{.fieldName = QStringLiteral("DW"),
                        .label = QStringLiteral("计量单位"),
                        .kind = EditorKind::Combo},
              line("BARCODE", "条行码"),
              line("S1", "助记码"),
              line("JJ", "采购价格"),
              line("JJJ", "销售价格"),
              line("JQJ", "零售价格"),
              check("ZT", "正在使用"),
              check("IsMaterial", "物料"),
              check("IsProduct", "成品"),
              line("SX", "最低库存", 1),
              line("XX", "最高库存", 1),
              line("F1", "预售价格一", 1),
              line("F2", "预售价格二", 1),
              line("F3", "预售价格三", 1),
              line("QCJE", "期初金额", 1)};
    Pages = {QStringLiteral("其他信息")};
    FAssignIdOnPost = true;
    FRequiredFields = QStringLiteral("BH;PM;aHPLBMC;DW");
    // Items may share a name: the code is checked instead (CheckBeforeSave).
}

// Clearing the flag keeps an opening-amount edit from an earlier showing from forcing a
// recalculation. The label of BH is changed before the base FormShow runs.
void TfrmItemEdit::FormShow()
{
    m_openingChanged = false;
    if (FDataSet)
        if (Field *f = FDataSet->findField(QStringLiteral("BH")))
            f->setDisplayLabel(QStringLiteral("编号"));
    TfrmComEdit::FormShow();
}

void TfrmItemEdit::CreateControls(ComEditView &view)
{
    // Only when the view has the unit combo: units from the project options are appended, skipping
    // those already listed so none appear twice.
    if (auto *units = view.findChild<QComboBox *>(QStringLiteral("RzDBEdit_DW"))) {
        QStringList options;
        zq::session::FillProjectOptions(options, QStringLiteral("计量单位"));
        for (const QString &u : options)
            if (units->findText(u) < 0)
                units->addItem(u);
        units->setEditable(true); // a unit not in the list may be typed
    }
    view.addSideButton(QStringLiteral("btnNewItemType"), QStringLiteral("新增货品类别"),
                       [this] { NewCategory(); });
}

// The base defaults are applied first, then the item values; keys without a matching field in the
// dataset are skipped.
void TfrmItemEdit::dsOnNewRecord(ClientDataSet &ds)
{
    TfrmComEdit::dsOnNewRecord(ds);
    m_openingChanged = false;
    const QVariantMap values = NewItemValues();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (Field *f = ds.findField(it.key()))
            f->setValue(it.value());
}

QVariantMap TfrmItemEdit::NewItemValues()
{
    return {{QStringLiteral("HPHSFFID"), qint64(1)},
            {QStringLiteral("ZT"), true},
            {QStringLiteral("IsMaterial"), true},
            {QStringLiteral("IsProduct"), true}};
}

// Changes outside editing are ignored. Field names are compared upper-cased, so their case in the
// dataset does not matter.
void TfrmItemEdit::sDataChange(Field *field)
{
    if (!field || !FDataSet || !FDataSet->isEditing())
        return;
    ClientDataSet &ds = *FDataSet;
    const QString name = field->fieldName().toUpper();
    if (name == u"HPHSFFID") {
        // The attribute of the accounting method shown follows it.
        const QVariant kind =
            zq::session::QueryValue(QStringLiteral("select LB from HPHSFF where ID = ?"), {field->value()});
        // No matching method, or a null attribute, leaves HPSXID as it was.
        if (kind.isValid() && !kind.isNull())
            ds.fieldByName(QStringLiteral("HPSXID")).setValue(kind);
    } else if (name == u"HPLBID") {
        // Clearing the category code leaves the shown name as it was.
        if (field->isNull())
            return;
        const QVariant type = zq::session::QueryValue(
            QStringLiteral("select TypeName from Pub_ItemType where ItemType = ?"), {field->value()});
        if (type.isValid() && !type.isNull())
            ds.fieldByName(QStringLiteral("aHPLBMC")).setValue(type);
    } else if (name == u"QCJE") {
        // Editing the opening amount forces the after-save step to recalculate the cost even when
        // the stock total is unchanged.
        m_openingChanged = true;
    } else if (name == u"PM") {
        // The mnemonic code is made once from the name; a name changed later leaves it.
        Field &code = ds.fieldByName(QStringLiteral("S1"));
        // S1 is filled only while it is empty, so a mnemonic code typed by hand is kept.
        if (!field->asString().isEmpty() && code.asString().isEmpty())
            code.setAsString(zq::session::PinyinInitials(field->asString()));
    } else if (name == u"JJ") {
        if (field->isNull())
            return;
        // Each sale price takes the purchase price only where it reads 0. Example: JJ 12.5, JJJ 0
        // and JQJ 15 give JJJ 12.5 and leave JQJ at 15.
        for (const char *price : {"JJJ", "JQJ"}) {
            Field &f = ds.fieldByName(QLatin1String(price));
            if (f.asFloat() == 0)
                f.setAsFloat(field->asFloat());
        }
    }
}

// Needs an open FDataSet, which is dereferenced without a check. The row is put into edit first so
// both fields can be set.
void TfrmItemEdit::SetCategory(int code, const QString &name)
{
    ClientDataSet &ds = *FDataSet;
    if (!ds.isEditing())
        ds.edit();
    ds.fieldByName(QStringLiteral("HPLBID")).setAsInteger(code);
    ds.fieldByName(QStringLiteral("aHPLBMC")).setAsString(name);
}

// Only the category field opens a picker. A cancelled pick or an empty key leaves the row; a
// non-numeric key converts to 0.
void TfrmItemEdit::FieldPicker(const QString &fieldName)
{
    if (fieldName.compare(QStringLiteral("aHPLBMC"), Qt::CaseInsensitive) != 0 || !FDataSet)
        return;
    TSearchItemTypeFrm picker(view());
    SearchModalSettings settings = TSearchItemTypeFrm::settingsOfKind({});
    settings.caption = QStringLiteral("选择货品类别");
    picker.setSettings(settings);
    if (picker.exec() != QDialog::Accepted || picker.FChosenKey.isEmpty())
        return;
    SetCategory(picker.FChosenKey.toInt(), picker.FChosenText);
}

void TfrmItemEdit::NewCategory()
{
    zq::session::ShowModalByClass(QStringLiteral("TItemTypeFrm"), {}, {}, view());
}

// A minimum above the maximum is rejected, equal limits pass; for example, SX 10 with XX 5 fails.
// The duplicate-code check runs only for new rows with a non-empty code, so edits of existing rows
// are not checked.
bool TfrmItemEdit::CheckBeforeSave()
{
    ClientDataSet &ds = *FDataSet;
    const double minimum = ds.fieldByName(QStringLiteral("SX")).asFloat();
    const double maximum = ds.fieldByName(QStringLiteral("XX")).asFloat();
    if (minimum > maximum) {
        messages().warning(QStringLiteral("最低库存应该小于最高库存，请重新输入！"), {}, view());
        return false;
    }
    if (isNewRow()) {
        const QString code = ds.fieldByName(QStringLiteral("BH")).asString();
        if (!code.isEmpty() &&
            zq::session::HasRows(QStringLiteral("select ID from HP where BH = ?"), {code})) {
            messages().warning(QStringLiteral("货品编号不能重复，请重新输入货品编号！"), {}, view());
            if (QWidget *w = control(QStringLiteral("BH")))
                w->setFocus();
            return false;
        }
    }
    return true;
}

// Both sums read HPKC for the saved item; a null sum converts to 0. The method returns early when
// the opening amount was not edited and the shown total matches the stock within 1e-9, or when the
// dataset has no aZKCL field.
void TfrmItemEdit::MyAfterApplyUpdates()
{
    ClientDataSet &ds = *FDataSet;
    const QVariant id = ds.fieldByName(QStringLiteral("ID")).value();
    const double opening =
        zq::session::QueryValue(QStringLiteral("select sum(QCS) from HPKC where HPID = ?"), {id}).toDouble();
    const double stock =
        zq::session::QueryValue(QStringLiteral("select sum(JCS) from HPKC where HPID = ?"), {id}).toDouble();
    Field *shown = ds.findField(QStringLiteral("aZKCL"));
    const bool sameStock = !shown || std::abs(shown->asFloat() - stock) < 1e-9;
    if (sameStock && !m_openingChanged)
        return;
    m_openingChanged = false;
    ds.edit();
    Field &counter = ds.fieldByName(QStringLiteral("ITMP"));
    counter.setAsInteger(counter.asInteger() + 1);
    // The cost is the opening amount divided by the opening quantity, rounded to 2 places: QCJE
    // 1000 over 3 units gives 333.33 for both JQJ and QCJQJ. A zero quantity skips the division.
    if (opening != 0) {
        const double cost =
            zq::session::RoundTo(ds.fieldByName(QStringLiteral("QCJE")).asFloat() / opening, 2);
        ds.fieldByName(QStringLiteral("JQJ")).setAsFloat(cost);
        ds.fieldByName(QStringLiteral("QCJQJ")).setAsFloat(cost);
    }
    if (shown)
        shown->setAsFloat(stock);
    ds.post();
    // A positive result from applyUpdates ends the operation through abortSilently.
    if (ds.applyUpdates(0) > 0)
        zq::dataset::abortSilently();
}

} // namespace zq::masterdata
