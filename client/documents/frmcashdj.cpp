/*
 * Implements the window shared by the expense and other-income documents. The constructor binds
 * the kind found by numbering key, joins each line to its income/expense category in SRZCLB, and
 * lays out the header and grid. Master edits turn a typed employee number into the name and fill
 * the account from the chosen payment method. Line edits look a typed category number up and open
 * the picker when it is unknown; m_settingLine stops the picker's own write of aBH from starting
 * another lookup. Lookups use the session's temp data set, closed before and after each query.
 */
#include "client/documents/frmcashdj.h"

#include "client/data/datahelpers.h"
#include "client/masterdata/comjbzlview.h"
#include "client/masterdata/editfields.h"
#include "client/masterdata/frmeemployee.h"
#include "client/masterdata/frmsrzclbhelp.h"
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

// The key must be registered; the assertion checks this only in debug builds.
const zq::schema::DocumentKind &kindOf(const QString &numberingKey)
{
    const zq::schema::DocumentKind *kind = zq::schema::findDocumentKind(numberingKey);
    Q_ASSERT(kind);
    return *kind;
}

// Compares case-insensitively; a null field gives false.
bool isField(const Field *field, const char *name)
{
    return field && field->fieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// True only in Edit or Insert; a null data set counts as not editing.
bool isEditing(const ClientDataSet *ds)
{
    return ds && (ds->state() == ClientDataSet::State::Edit || ds->state() == ClientDataSet::State::Insert);
}

} // namespace

TfrmCashDj::TfrmCashDj(const QString &numberingKey, const char *formName, const QString &pickerCaption,
                       const char *methodLabel, const char *accountLabel, QWidget *parent)
    : TfrmComDj(kindOf(numberingKey), parent), PickerCaption(pickerCaption)
{
    using zq::masterdata::editField;
    using zq::masterdata::gridColumn;
    using zq::masterdata::lookupField;
    FormName = QLatin1String(formName);
    setObjectName(FormName);
    // Pairs of master and line fields separated by semicolons: ID with the line's ZBID, RQ with
    // RQ.
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ");
    // ABH names the lines' category; the master has no such field and the check passes it by.
    strZbRequiredFields = QStringLiteral("DJBH; RQ; ABH; SFKFSID; ZHID");
    strMxRequiredFields = QStringLiteral("ABH");
    strLineNoField = QStringLiteral("HH");
    bAutoID = true;
    // The left join keeps lines that have no category yet; their aBH and aMC come back null.
    strLinesSelect = QStringLiteral("select D.*, L.BH as aBH, L.MC as aMC from ") + kind().lineTable +
                     QStringLiteral(" D left join SRZCLB L on D.SRZCLBID=L.ID");
    HeaderColumns = 3;
    HeaderFields = {editField("JSR", "经 办 人", EditorKind::Button), editField("PH", "票    号"),
                    lookupField("SFKFSID", methodLabel, "Sfkfs", "aSFKFSMC"),
                    lookupField("ZHID", accountLabel, "Zh", "aZHMC")};
    Columns = {gridColumn("HH", "行号", 40), gridColumn("aBH", "类别编号", 90),
               gridColumn("aMC", "类别名称", 160), gridColumn("JE", "金额", 120),
               gridColumn("ZY", "摘要", 260)};
    // The category name only ever comes from the lookup or the picker, so of the two category
    // cells only the number is typed into.
    for (zq::widgets::GridColumn &c : Columns)
        if (c.fieldName == QLatin1String("aMC"))
            c.readOnly = true;
}

void TfrmCashDj::FieldPicker(const QString &fieldName)
{
    // Nothing opens in view mode or when there is no master data set.
    if (isViewMode() || !zb())
        return;
    // JSR is the only field with a picker here; syncState still runs for any other name and after
    // a cancelled pick.
    if (fieldName.compare(QLatin1String("JSR"), Qt::CaseInsensitive) == 0)
        if (const auto chosen = zq::masterdata::PickEmployee(this))
            setMasterValue(QStringLiteral("JSR"), chosen->name);
    syncState();
}

void TfrmCashDj::sZbDataChange(Field *field)
{
    TfrmComDj::sZbDataChange(field);
    // Ignores changes made while settingMaster() is true and any made outside Edit or Insert.
    if (settingMaster() || !isEditing(zb()))
        return;
    if (isField(field, "JSR")) {
        // A typed employee number becomes the employee's name.
        const QString text = field->asString().trimmed();
        // An emptied field is left empty.
        if (text.isEmpty())
            return;
        const QString name =
            zq::session::QueryValue(QStringLiteral("select XM from YG where BH = ?"), {text}).toString();
        // An unknown number leaves the typed text in place, so a name typed directly is kept.
        if (!name.isEmpty())
            setMasterValue(QStringLiteral("JSR"), name);
    } else if (isField(field, "SFKFSID")) {
        // The method's default account; the user may still choose another.
        if (field->isNull() || field->asInteger() == 0)
            return;
        // Closed first in case it was left open, and closed again once the values are copied out.
        ClientDataSet &tmp = zq::session::AcquireTempDataSet();
        tmp.close();
        tmp.setCommandText(QStringLiteral("select S.ZHID, A.MC from SFKFS S left join ZH A on S.ZHID = A.ID "
                                          "where S.ID = ?"));
        tmp.setParams({field->asInteger()});
        tmp.open();
        // A method whose ZHID is 0 counts as having no default account, so the account already
        // chosen is kept.
        const bool found = !tmp.isEmpty() && tmp.fieldByName(QStringLiteral("ZHID")).asInteger() != 0;
        const qint64 account = found ? tmp.fieldByName(QStringLiteral("ZHID")).asInteger() : 0;
        const QString name = found ? tmp.fieldByName(QStringLiteral("MC")).asString() : QString();
        tmp.close();
        if (!found)
            return;
        // Both the ID and the shown name are written so the account lookup displays the name at
        // once.
        setMasterValue(QStringLiteral("ZHID"), account);
        setMasterValue(QStringLiteral("aZHMC"), name);
    }
}

bool TfrmCashDj::takeCategoryByNumber(const QString &number)
{
    ClientDataSet *lines = mx();
    // Without a lines data set there is nothing to fill.
    if (!lines)
        return false;
    ClientDataSet &tmp = zq::session::AcquireTempDataSet();
    tmp.close();
    tmp.setCommandText(QStringLiteral("select ID, MC from SRZCLB where BH = ?"));
    // The number is trimmed and bound as a parameter, so " 0101 " matches BH "0101".
    tmp.setParams({number.trimmed()});
    tmp.open();
    const bool found = !tmp.isEmpty();
    const QVariant id = found ? tmp.fieldByName(QStringLiteral("ID")).value() : QVariant();
    const QString name = found ? tmp.fieldByName(QStringLiteral("MC")).asString() : QString();
    tmp.close();
    // An unknown number leaves the line unchanged, letting sMxDataChange open the picker.
    if (!found)
        return false;
    // Editing starts only when needed, so a line being inserted stays in Insert.
    if (!isEditing(lines))
        lines->edit();
    // aBH is not rewritten here: it already holds the typed number.
    lines->fieldByName(QStringLiteral("SRZCLBID")).setValue(id);
    lines->fieldByName(QStringLiteral("aMC")).setAsString(name);
    return true;
}

bool TfrmCashDj::pickCategory()
{
    ClientDataSet *lines = mx();
    if (!lines)
        return false;
    // The reference is taken before the move into the view, since part is empty afterwards; it is
    // used to read the selection after exec.
    auto part = std::make_unique<zq::masterdata::TfrmSrzclbHelp>(PickerCaption);
    zq::masterdata::TfrmSrzclbHelp &list = *part;
    zq::masterdata::ComJbzlView picker(std::move(part), this);
    picker.exec();
    // Closing the picker without a choice leaves the line as it was.
    if (!list.FSelected)
        return false;
    if (!isEditing(lines))
        lines->edit();
    // The flag makes sMxDataChange skip this write of aBH, which would otherwise look the code up
    // again or reopen the picker.
    m_settingLine = true;
    lines->fieldByName(QStringLiteral("aBH")).setAsString(list.FSelectedCode);
    m_settingLine = false;
    lines->fieldByName(QStringLiteral("SRZCLBID")).setValue(list.FSelectedId.toLongLong());
    lines->fieldByName(QStringLiteral("aMC")).setAsString(list.FSelectedName);
    return true;
}

void TfrmCashDj::sMxDataChange(Field *field)
{
    TfrmComDj::sMxDataChange(field);
    ClientDataSet *lines = mx();
    // Reacts only to aBH changing on a line in Edit or Insert, and not during pickCategory's own
    // write.
    if (m_settingLine || !isField(field, "aBH") || !isEditing(lines))
        return;
    const QString number = field->asString().trimmed();
    // Empty text does nothing and a known number is taken; only an unknown one, say "9999" with no
    // such BH, opens the picker.
    if (number.isEmpty() || takeCategoryByNumber(number))
        return;
    pickCategory();
}

void TfrmCashDj::DBGrid1EditButtonClick(const QString &fieldName)
{
    // Buttons of other columns keep the base behaviour.
    if (fieldName.compare(QLatin1String("aBH"), Qt::CaseInsensitive) != 0) {
        TfrmComDj::DBGrid1EditButtonClick(fieldName);
        return;
    }
    if (isViewMode() || !mx())
        return;
    if (FGridReadOnly || mx()->isReadOnly())
        zq::dataset::abortSilently();
    pickCategory();
}

} // namespace zq::documents
