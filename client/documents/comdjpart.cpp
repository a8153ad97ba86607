/*
 * Implements the logic behind a document window with a master dataset (zb) and a lines dataset
 * (mx). It binds to shared datasets named by the document kind, hooks their events, and keeps the
 * enabled state of its named Actions in step with rights, audit level and unsaved changes
 * (FCanSave). FormShow must run first: it loads rights, binds and hooks the datasets, opens the
 * master and loads its lines. FormClose removes the connections and restores each dataset's
 * command, parameters and read-only flag. Saving, deleting and audit changes go to the server,
 * after which the local change log is merged. The view is reached only through the ViewHooks
 * callbacks, with process-wide picker fallbacks.
 */
#include "client/documents/comdjpart.h"

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/global.h"
#include "client/data/sessioninfo.h"
#include "client/data/systemfunctionright.h"
#include "client/data/texthelpers.h"
#include "client/documents/documentstore.h"
#include "platform/dataset/field.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/cursorguard.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/reconciledialog.h"
#include "wire/remoteerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>
#include <cmath>

using zq::dataset::ClientDataSet;
using zq::dataset::Field;
using zq::dataset::FieldKind;
using zq::widgets::messages;

namespace zq::documents
{

namespace
{

// One item picker per process, shared by every part; a function-local static so it exists before
// the first SetItemPicker call.
ComDjPart::ItemPicker &itemPickerSlot()
{
    static ComDjPart::ItemPicker picker;
    return picker;
}

// The same for prices, used by DBGrid1EditButtonClick only when the view has no openPricePicker
// hook.
ComDjPart::PricePicker &pricePickerSlot()
{
    static ComDjPart::PricePicker picker;
    return picker;
}

// "DJBH; RQ;aGYSMC" -> "DJBH;RQ;AGYSMC;" (the form every check compares against).
QString normalisedList(const QString &list)
{
    // Pieces that are only blanks are dropped and the rest upper-cased, so "a;;b " gives "A;B;". A
    // list with no names gives an empty string, not ";".
    QStringList parts;
    for (const QString &p : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            parts << p.trimmed().toUpper();
    return parts.isEmpty() ? QString() : parts.join(QLatin1Char(';')) + QLatin1Char(';');
}

// Matches whole names in a normalised list, ignoring case. With "ADJBH;RQ;", "DJBH" is not listed
// because it neither starts the list nor follows a semicolon; "RQ" is listed.
bool listed(const QString &normalised, const QString &fieldName)
{
    return normalised.contains(fieldName.toUpper() + QLatin1Char(';')) &&
           (normalised.startsWith(fieldName.toUpper() + QLatin1Char(';')) ||
            normalised.contains(QLatin1Char(';') + fieldName.toUpper() + QLatin1Char(';')));
}

// Data fields of a numeric type, other than auto-increment, whose update role is not Display. Only
// these are zeroed on new records and rounded before posting.
bool isStoredNumber(const Field &f)
{
    return f.kind() == FieldKind::Data && f.isNumeric() && f.dataType() != zq::FieldType::AutoInc &&
           f.updateRole() != zq::UpdateRole::Display;
}

// In view mode these get tag 1, which actionEnabled and setActionEnabled treat as locked off.
const QStringList kLockedInViewMode = {QStringLiteral("aSave"),   QStringLiteral("aCancel"),
                                       QStringLiteral("aNew"),    QStringLiteral("aDel"),
                                       QStringLiteral("aInsert"), QStringLiteral("aDelete")};

} // namespace

ComDjPart::ComDjPart(const zq::schema::DocumentKind &kind) : m_kind(kind)
{
    Caption = kind.caption;
    strMxDetailTables = kind.lineTable;
    FObjectName = kind.permissionObject;
    BillPrefix = kind.prefix;
    NumberingKey = kind.numberingKey;
    MasterDataSetName = zq::schema::masterDataSet(kind);
    LineDataSetName = zq::schema::lineDataSet(kind);
    // The join shows the item's BH, PM, DW and GG as aBH, aPM, aDW and aGG. IniRecord appends the
    // ZBID filter and the line order to this text.
    strLinesSelect = QStringLiteral("select D.*, H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG from ") +
                     kind.lineTable + QStringLiteral(" D left join HP H on D.HPID=H.ID");
    // Each name the part uses is inserted with default DjAction values, so actionEnabled and
    // actionVisible find it.
    for (const char *name : {"aPrior",
                             "aNext",
                             "aSave",
                             "aCancel",
                             "aPreview",
                             "aPrint",
                             "aExit",
                             "aNew",
                             "aDel",
                             "aAudit",
                             "aUnAudit",
                             "aModify",
                             "aInsert",
                             "aDelete",
                             "aRefer",
                             "aFirst",
                             "aLast",
                             "aCalendar",
                             "aCalculator",
                             "aHelp",
                             "aFormat",
                             "Menu_CopyBill",
                             "Menu_ExportExcel",
                             "Menu_Ref",
                             "btnRefer"})
        Actions.insert(QLatin1String(name), DjAction{});
    Actions[QStringLiteral("aAudit")].caption = QStringLiteral("审核");
}

ComDjPart::~ComDjPart()
{
    // A part destroyed while still shown runs FormClose, so the shared datasets get their
    // connections removed and their settings restored.
    if (m_shown && !m_closed)
        FormClose();
}

// ---- settings and rights --------------------------------------------------------------------

int ComDjPart::AuditLevels() const
{
    // Without a TGlobal instance there is one level. Otherwise fAuditNum is used, with 0 or a
    // negative value counting as 1.
    return TGlobalRights() ? std::max(1, TGlobalRights()->fAuditNum) : 1;
}

zq::session::TSystemFunctionRight *ComDjPart::TGlobalRights()
{
    return zq::session::TGlobal::instance() ? &zq::session::SystemRights() : nullptr;
}

bool ComDjPart::Right(const QString &name) const
{
    // An administrator has every named right, whatever was loaded.
    if (zq::session::sessionInfo().isAdministrator())
        return true;
    return m_rights.contains(name);
}

bool ComDjPart::levelRight(int level) const
{
    if (zq::session::sessionInfo().isAdministrator())
        return true;
    // Levels are stored as decimal strings, so level 2 matches "2".
    return m_auditLevels.contains(QString::number(level));
}

void ComDjPart::loadRights()
{
    m_rights.clear();
    m_auditLevels.clear();
    zq::session::TSystemFunctionRight *rights = TGlobalRights();
    // With no rights object or an empty object name both lists stay empty, and only an
    // administrator passes Right and levelRight.
    if (!rights || FObjectName.isEmpty())
        return;
    const zq::session::SessionInfo &s = zq::session::sessionInfo();
    ClientDataSet &tmp = zq::session::AcquireTempDataSet();
    // The Can* flags and AuditLevels are read from the shared rights object after this load for
    // the user's group, code and object, and are copied into the part's own lists.
    rights->LoadObjectRights(s.userGroup, s.userCode, tmp, FObjectName);
    tmp.close();
    if (rights->CanInsert)
        m_rights << QStringLiteral("Insert");
    if (rights->CanDelete)
        m_rights << QStringLiteral("Delete");
    if (rights->CanAudit)
        m_rights << QStringLiteral("Auditing");
    if (rights->CanUnAudit)
        m_rights << QStringLiteral("UnAudit");
    if (rights->CanPrint)
        m_rights << QStringLiteral("Print");
    m_auditLevels = rights->AuditLevels;
    // Level 1 is the Auditing right itself; higher levels are their own items.
    if (rights->CanAudit && !m_auditLevels.contains(QStringLiteral("1")))
        m_auditLevels << QStringLiteral("1");
}

bool ComDjPart::actionEnabled(const QString &action) const
{
    const auto it = Actions.constFind(action);
    // Tag 1 locks an action off whatever its enabled flag says. An unknown name counts as
    // disabled.
    return it != Actions.constEnd() && it->enabled && it->tag != 1;
}

bool ComDjPart::actionVisible(const QString &action) const
{
    const auto it = Actions.constFind(action);
    return it != Actions.constEnd() && it->visible;
}

void ComDjPart::setActionEnabled(const QString &action, bool enabled)
{
    DjAction &a = Actions[action];
    // Enabling a tag-1 action leaves it off. Actions[action] creates an entry for a name not yet
    // present.
    a.enabled = a.tag != 1 && enabled;
}

QString ComDjPart::ItemFilter() const
{
    // "1=1" lets each scope append its own clauses with " and ".
    QString filter = QStringLiteral(" where 1=1 ");
    switch (ItemFilterScope) {
    case ItemScope::Product:
        filter += QStringLiteral(" and ZT = True and IsProduct=True ");
        break;
    case ItemScope::All:
        filter += QStringLiteral(" and ZT = True  ");
        break;
    case ItemScope::Material:
        filter += QStringLiteral(" and ZT = True and IsMaterial=True ");
        break;
    }
    return filter;
}

void ComDjPart::attachView(QWidget *view, ViewHooks hooks)
{
    // The view is the parent for messages and reconcile dialogs. Hooks may be empty; each caller
    // checks before calling.
    m_view = view;
    m_hooks = std::move(hooks);
}

void ComDjPart::SetItemPicker(ItemPicker picker)
{
    itemPickerSlot() = std::move(picker);
}

void ComDjPart::SetPricePicker(PricePicker picker)
{
    pricePickerSlot() = std::move(picker);
}

void ComDjPart::stateChanged()
{
    if (m_hooks.stateChanged)
        m_hooks.stateChanged();
}

void ComDjPart::focusField(const QString &fieldName)
{
    if (m_hooks.focusField)
        m_hooks.focusField(fieldName);
}

// ---- creating, showing, closing -------------------------------------------------------------

void ComDjPart::FormCreate()
{
    using zq::widgets::EditButtonStyle;
    using zq::widgets::FooterKind;
    static const QStringList readOnlyColumns = {QStringLiteral("HH"), QStringLiteral("aPM"),
                                                QStringLiteral("aGG"), QStringLiteral("aDW")};
    // Columns must already be filled. HH and the looked-up item columns become read-only, aBH gets
    // a button, DJ an ellipsis, and any field whose name contains JE gets a summed footer.
    for (zq::widgets::GridColumn &c : Columns) {
        if (readOnlyColumns.contains(c.fieldName, Qt::CaseInsensitive))
            c.readOnly = true;
        if (c.fieldName.compare(QLatin1String("aBH"), Qt::CaseInsensitive) == 0)
            c.editButton = EditButtonStyle::Button;
        if (c.fieldName.compare(QLatin1String("DJ"), Qt::CaseInsensitive) == 0)
            c.editButton = EditButtonStyle::Ellipsis;
        if (c.fieldName.contains(QLatin1String("JE"), Qt::CaseInsensitive))
            c.footer = FooterKind::Sum;
    }
    // The first column carries the 合计 caption unless it is a summed column itself.
    if (!Columns.isEmpty() && Columns.first().footer != FooterKind::Sum) {
        Columns.first().footer = FooterKind::Text;
        Columns.first().footerText = QStringLiteral("合计");
    }
}

void ComDjPart::bindDataSets()
{
    zq::session::TData *data = zq::session::TData::instance();
    // Datasets already set are kept, and the rest are fetched by name from TData. If either is
    // still missing, DataSetError is thrown.
    if (!m_zb && data && !MasterDataSetName.isEmpty())
        m_zb = data->dataSet(MasterDataSetName);
    if (!m_mx && data && !LineDataSetName.isEmpty())
        m_mx = data->dataSet(LineDataSetName);
    if (!m_zb || !m_mx)
        throw zq::dataset::DataSetError(QStringLiteral("单据的数据集没有设置！"));
}

void ComDjPart::installHandlers()
{
    ClientDataSet &zb = *m_zb;
    ClientDataSet &mx = *m_mx;
    // The scopes live until uninstallHandlers. Command text, params and read-only flags are saved
    // here so FormClose can put them back on the shared datasets.
    m_zbScope = std::make_unique<zq::dataset::DataSetScope>(zb);
    m_mxScope = std::make_unique<zq::dataset::DataSetScope>(mx);
    m_zbCommandText = zb.commandText();
    m_zbParams = zb.params();
    m_mxCommandText = mx.commandText();
    m_mxParams = mx.params();
    m_zbReadOnly = zb.isReadOnly();
    m_mxReadOnly = mx.isReadOnly();

    // These assignments replace any handlers the datasets held. Reconcile handlers are added only
    // where none is set and a view is attached.
    zq::dataset::DataSetEvents &ze = zb.events();
    ze.onNewRecord = [this](ClientDataSet &d) { ZbOnNewRecord(d); };
    ze.beforeEdit = [this](ClientDataSet &d) { ZbBeforeEdit(d); };
    ze.beforePost = [this](ClientDataSet &d) { ZbBeforePost(d); };
    ze.afterPost = [this](ClientDataSet &d) { ZbAfterPost(d); };
    ze.beforeScroll = [this](ClientDataSet &d) { ZbBeforeScroll(d); };
    ze.afterScroll = [this](ClientDataSet &d) { ZbAfterScroll(d); };
    zq::dataset::DataSetEvents &me = mx.events();
    me.beforeInsert = [this](ClientDataSet &d) { MxBeforeInsert(d); };
    me.onNewRecord = [this](ClientDataSet &d) { MxOnNewRecord(d); };
    me.afterInsert = [this](ClientDataSet &d) { MxAfterInsert(d); };
    me.beforeEdit = [this](ClientDataSet &d) { MxBeforeEdit(d); };
    me.beforePost = [this](ClientDataSet &d) { MxBeforePost(d); };
    me.afterPost = [this](ClientDataSet &d) { MxAfterPost(d); };
    me.afterEdit = [this](ClientDataSet &d) { MxAfterEdit(d); };
    me.beforeDelete = [this](ClientDataSet &d) { MxBeforeDelete(d); };
    me.afterDelete = [this](ClientDataSet &d) { MxAfterDelete(d); };
    me.beforeCancel = [this](ClientDataSet &d) { MxBeforeCancel(d); };
    me.afterCancel = [this](ClientDataSet &d) { MxAfterCancel(d); };
    if (m_view) {
        if (!ze.onReconcileError)
            ze.onReconcileError = zq::widgets::reconcileDialogHandler(m_view);
        if (!me.onReconcileError)
            me.onReconcileError = zq::widgets::reconcileDialogHandler(m_view);
    }

    // Entering Edit or Insert on either dataset enables saving. Leaving those states does not
    // disable it; only save, cancel and reloads do.
    auto editing = [](ClientDataSet::State s) {
        return s == ClientDataSet::State::Edit || s == ClientDataSet::State::Insert;
    };
    m_connections << QObject::connect(&zb, &ClientDataSet::stateChanged, &zb, [this, editing](auto s) {
        if (editing(s))
            sZbStateChange();
    });
    m_connections << QObject::connect(&mx, &ClientDataSet::stateChanged, &mx, [this, editing](auto s) {
        if (editing(s))
            sZbStateChange();
    });
    // Field changes on the master go to sZbDataChange; those on the lines go to sMxDataChange for
    // running totals.
    m_connections << QObject::connect(&zb, &ClientDataSet::dataChanged, &zb,
                                      [this](Field *f) { sZbDataChange(f); });
    m_connections << QObject::connect(&mx, &ClientDataSet::dataChanged, &mx,
                                      [this](Field *f) { sMxDataChange(f); });
}

void ComDjPart::uninstallHandlers()
{
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        QObject::disconnect(c);
    m_connections.clear();
    m_zbScope.reset();
    m_mxScope.reset();
}

void ComDjPart::FormShow()
{
    zq::widgets::CursorGuard hourglass;
    // A missing line table or object name is reported but does not stop the window from showing.
    if (strMxDetailTables.isEmpty())
        messages().error(QStringLiteral("请设置明细表(strMxDetailTables)的表名称！"), {}, m_view);
    if (FObjectName.isEmpty())
        messages().error(QStringLiteral("请设置FObjectName的名称！"), {}, m_view);
    loadRights();
    // bindDataSets throws before m_shown is set, so a failed show leaves FormClose and the
    // destructor with nothing to undo.
    bindDataSets();
    installHandlers();
    m_shown = true;
    ClientDataSet &zb = *m_zb;
    ClientDataSet &mx = *m_mx;
    if (!zb.isActive())
        zb.open();

    // One entry per line field (0 for numeric, null otherwise), so MxOldValue can index by field
    // before any line is edited.
    FMxOldValues = QVariantList();
    for (int i = 0; i < mx.fieldCount(); ++i)
        FMxOldValues << (mx.field(i)->isNumeric() ? QVariant(0) : QVariant());

    strZbRequiredFields = normalisedList(strZbRequiredFields);
    strMxRequiredFields = normalisedList(strMxRequiredFields);
    // Without configured required line fields, the first grid column is the only one: a first
    // column aBH gives "ABH;".
    if (strMxRequiredFields.isEmpty() && !Columns.isEmpty())
        strMxRequiredFields = Columns.first().fieldName.toUpper() + QLatin1Char(';');
    strLookupOnExitFields = normalisedList(strLookupOnExitFields);

    SetCanSave(false);
    zb.setReadOnly(isViewMode());
    mx.setReadOnly(isViewMode());
    // Open mode "A" or "I" starts a new document as soon as the window shows.
    if (FOpenMode == QLatin1String("A") || FOpenMode == QLatin1String("I"))
        aNewExecute();
    if (isViewMode()) {
        for (const QString &name : kLockedInViewMode)
            Actions[name].tag = 1;
        FGridReadOnly = true;
    } else {
        FGridReadOnly = false;
    }
    IniRecord();
    // A master in Insert gets its first empty line when NewDocumentLine is set, and the window
    // goes into draft.
    if (zb.state() == ClientDataSet::State::Insert && !mx.isReadOnly()) {
        if (NewDocumentLine && !mx.isEditing())
            mx.append();
        enterDraft();
    }
    // The header panel is editable when a new document may be created or when there are unsaved
    // changes.
    SetModify(QStringLiteral("Panel1"), actionEnabled(QStringLiteral("aNew")) || FCanSave);
    SetButton();
    SetAuditButton();
    Actions[QStringLiteral("Menu_Ref")].visible = ReferVisible;
    if (isViewMode()) {
        setActionEnabled(QStringLiteral("aNew"), false);
        setActionEnabled(QStringLiteral("aUnAudit"), false);
        Actions[QStringLiteral("btnRefer")].tag = 1;
        setActionEnabled(QStringLiteral("btnRefer"), false);
        // aExit is set directly, bypassing setActionEnabled, so it ends up enabled in view mode
        // whatever the rules above set.
        Actions[QStringLiteral("aExit")].enabled = true;
    }
    stateChanged();
}

bool ComDjPart::FormCloseQuery()
{
    // Without unsaved changes the window closes at once. Otherwise SaveQuery asks, and the close
    // goes on only if it completes without aborting.
    if (!FCanSave)
        return true;
    return zq::dataset::runAbortable([this] { SaveQuery(); });
}

void ComDjPart::FormClose()
{
    // Runs at most once, and only after FormShow.
    if (m_closed || !m_shown)
        return;
    m_closed = true;
    // The lines are discarded and closed. The master is only discarded and stays open in the
    // shared dataset.
    if (m_mx && m_mx->isActive()) {
        if (m_mx->isEditing())
            m_mx->cancel();
        m_mx->cancelUpdates();
        m_mx->close();
    }
    if (m_zb && m_zb->isActive()) {
        if (m_zb->isEditing())
            m_zb->cancel();
        // What the user chose not to save does not stay behind in the shared dataset.
        m_zb->cancelUpdates();
    }
    uninstallHandlers();
    if (m_zb) {
        m_zb->setReadOnly(m_zbReadOnly);
        m_zb->setCommandText(m_zbCommandText);
        m_zb->setParams(m_zbParams);
    }
    if (m_mx) {
        m_mx->setReadOnly(m_mxReadOnly);
        m_mx->setCommandText(m_mxCommandText);
        m_mx->setParams(m_mxParams);
    }
}

// ---- state hooks ----------------------------------------------------------------------------

void ComDjPart::sZbStateChange()
{
    SetCanSave(true);
}

void ComDjPart::sMxDataChange(Field *field)
{
    // Only changes to a line in edit while totals are active reach TotalField. FTotalsActive is
    // false while lines load and while master values are copied into them.
    if (FTotalsActive && field && m_mx && m_mx->isEditing())
        TotalField(QStringLiteral("E"), field->fieldName());
}

// aSave is set first and read back, because a tag-1 lock can keep it off. The rules below use that
// effective value: with unsaved changes, new, delete, modify and audit are off.
void ComDjPart::SetCanSave(bool value)
{
    FCanSave = value;
    setActionEnabled(QStringLiteral("aSave"), value);
    const bool save = actionEnabled(QStringLiteral("aSave"));
    setActionEnabled(QStringLiteral("aCancel"), save);
    // Menu_Ref reads aAudit as it stood before this call changes it two lines further down.
    setActionEnabled(QStringLiteral("Menu_Ref"), save || actionEnabled(QStringLiteral("aAudit")));
    setActionEnabled(QStringLiteral("aNew"), !save && Right(QStringLiteral("Insert")));
    setActionEnabled(QStringLiteral("aDel"), !save && Right(QStringLiteral("Delete")));
    setActionEnabled(QStringLiteral("aModify"), !save);
    setActionEnabled(QStringLiteral("aAudit"), !save && Right(QStringLiteral("Auditing")));
    setActionEnabled(QStringLiteral("aUnAudit"), !save && Right(QStringLiteral("UnAudit")));
    // Preview uses the requested value, not the effective aSave, and also needs a non-empty open
    // master.
    setActionEnabled(QStringLiteral("aPreview"), !value && m_zb && m_zb->isActive() && !m_zb->isEmpty());
    setActionEnabled(QStringLiteral("aPrint"), Right(QStringLiteral("Print")));
    lineRule();
    stateChanged();
}

void ComDjPart::lineRule()
{
    // Line insert and delete follow aSave when it is on. Otherwise, while aNew is enabled, they
    // follow aAudit; in every other case both are off.
    bool lines = false;
    if (actionEnabled(QStringLiteral("aSave")))
        lines = true;
    else if (actionEnabled(QStringLiteral("aNew")))
        lines = actionEnabled(QStringLiteral("aAudit"));
    setActionEnabled(QStringLiteral("aInsert"), lines);
    setActionEnabled(QStringLiteral("aDelete"), lines);
}

void ComDjPart::SetButton()
{
    const bool save = actionEnabled(QStringLiteral("aSave"));
    const bool hasMaster = m_zb && m_zb->isActive() && !m_zb->isEmpty();
    setActionEnabled(QStringLiteral("aPrint"), !save && Right(QStringLiteral("Print")));
    setActionEnabled(QStringLiteral("aPreview"), !save);
    setActionEnabled(QStringLiteral("aNew"), !save && Right(QStringLiteral("Insert")));
    setActionEnabled(QStringLiteral("aDel"), !save && Right(QStringLiteral("Delete")));
    setActionEnabled(QStringLiteral("aModify"), !save);
    setActionEnabled(QStringLiteral("aAudit"), !save && Right(QStringLiteral("Auditing")));
    setActionEnabled(QStringLiteral("aUnAudit"), !save && Right(QStringLiteral("UnAudit")));
    const bool hasLines = m_mx && m_mx->isActive() && !m_mx->isEmpty();
    // Line delete also needs existing lines, an editable grid and the Delete right.
    setActionEnabled(QStringLiteral("aDelete"), Actions.value(QStringLiteral("aDelete")).tag != 1 &&
                                                    hasLines && !FGridReadOnly &&
                                                    Right(QStringLiteral("Delete")));
    // Without a master, row and last are -1, so first and prior stay off.
    const int row = hasMaster ? m_zb->currentRow() : -1;
    const int last = hasMaster ? m_zb->recordCount() - 1 : -1;
    const bool nav = !bSingleBill && hasMaster;
    setActionEnabled(QStringLiteral("aFirst"), nav && row > 0);
    setActionEnabled(QStringLiteral("aPrior"), nav && row > 0);
    // Rows not fetched yet lie beyond the last one loaded.
    setActionEnabled(QStringLiteral("aNext"), nav && (!m_zb->allFetched() || row < last));
    setActionEnabled(QStringLiteral("aLast"), actionEnabled(QStringLiteral("aNext")));
    lineRule();
    stateChanged();
}

int ComDjPart::currentFlag() const
{
    // An absent, closed or empty master, or a missing uFlag field, counts as level 0, a draft.
    if (!m_zb || !m_zb->isActive() || m_zb->isEmpty())
        return 0;
    const Field *f = m_zb->findField(QStringLiteral("uFlag"));
    return f ? int(f->asInteger()) : 0;
}

QString ComDjPart::auditCaption(int level) const
{
    // With one level the caption is 审核. With more, the level number is turned into Chinese digits
    // by DigitToChinese and 审 is appended.
    if (AuditLevels() <= 1)
        return QStringLiteral("审核");
    return zq::session::DigitToChinese(QString::number(level)) + QStringLiteral("审");
}

void ComDjPart::SetAuditButton()
{
    const int n = currentFlag();
    const int N = AuditLevels();
    const bool masterEditing = m_zb && m_zb->isEditing();
    // At n == N the document is fully audited: the header is locked and only new and unaudit
    // remain. Otherwise the audit action offers level n+1 and needs the right for it; for example
    // N=3, n=1 needs levelRight(2). The header stays editable only at level 0.
    if (n == N) {
        StatusText = QStringLiteral("已审核");
        Actions[QStringLiteral("aAudit")].caption = auditCaption(n);
        setActionEnabled(QStringLiteral("aNew"), Right(QStringLiteral("Insert")));
        setActionEnabled(QStringLiteral("aDel"), false);
        setActionEnabled(QStringLiteral("aModify"), false);
        setActionEnabled(QStringLiteral("aAudit"), false);
        setActionEnabled(QStringLiteral("aUnAudit"), Right(QStringLiteral("UnAudit")));
        SetModify(QStringLiteral("Panel1"), false);
    } else {
        StatusText = QStringLiteral("草稿");
        Actions[QStringLiteral("aAudit")].caption = auditCaption(n + 1);
        setActionEnabled(QStringLiteral("aNew"), Right(QStringLiteral("Insert")));
        setActionEnabled(QStringLiteral("aDel"), Right(QStringLiteral("Delete")));
        setActionEnabled(QStringLiteral("aModify"), true);
        setActionEnabled(QStringLiteral("aAudit"), Right(QStringLiteral("Auditing")) && levelRight(n + 1));
        setActionEnabled(QStringLiteral("aUnAudit"), Right(QStringLiteral("UnAudit")));
        SetModify(QStringLiteral("Panel1"), n == 0);
    }
    // With neither a master edit nor unsaved changes, there is nothing to save or cancel.
    if (!masterEditing && !FCanSave) {
        setActionEnabled(QStringLiteral("aSave"), false);
        setActionEnabled(QStringLiteral("aCancel"), false);
    }
    if (FCanSave) {
        // Unsaved changes: the document is being edited, whatever its stored level says.
        setActionEnabled(QStringLiteral("aNew"), false);
        setActionEnabled(QStringLiteral("aDel"), false);
        setActionEnabled(QStringLiteral("aAudit"), false);
        setActionEnabled(QStringLiteral("aUnAudit"), false);
    }
    lineRule();
    // Level 0 cannot be unaudited. Any audited level blocks deleting the document, and also blocks
    // line insert and delete unless changes are pending.
    if (n <= 0)
        setActionEnabled(QStringLiteral("aUnAudit"), false);
    else {
        setActionEnabled(QStringLiteral("aDel"), false);
        if (!FCanSave) {
            setActionEnabled(QStringLiteral("aInsert"), false);
            setActionEnabled(QStringLiteral("aDelete"), false);
        }
    }
    // View mode overrides the rules above for new and unaudit.
    if (isViewMode()) {
        setActionEnabled(QStringLiteral("aNew"), false);
        setActionEnabled(QStringLiteral("aUnAudit"), false);
    }
    stateChanged();
}

void ComDjPart::SetModify(const QString &container, bool editable)
{
    // View mode makes every container read-only, whatever was asked.
    if (isViewMode())
        editable = false;
    // Panel3 changes only the header. Any other name sets the panel, the header and the grid
    // together.
    if (container.compare(QLatin1String("Panel3"), Qt::CaseInsensitive) == 0) {
        FHeaderEditable = editable;
    } else {
        FPanelEditable = editable;
        FHeaderEditable = editable;
        FGridReadOnly = !editable;
    }
    stateChanged();
}

void ComDjPart::enterDraft()
{
    StatusText = QStringLiteral("草稿");
    SetCanSave(true);
    SetModify(QStringLiteral("Panel1"), true);
}

// ---- master hooks ---------------------------------------------------------------------------

void ComDjPart::ZbOnNewRecord(ClientDataSet &ds)
{
    // Stored numbers start at 0 rather than null. RQ gets the server's date, CZY the user name
    // when empty, and DJBH the next number for the prefix, date and numbering key.
    for (Field *f : ds.fields())
        if (isStoredNumber(*f) && f->canModify())
            f->setValue(0);
    const QString today = zq::session::ServerDate();
    if (Field *rq = ds.findField(QStringLiteral("RQ")))
        rq->setAsString(today);
    if (Field *czy = ds.findField(QStringLiteral("CZY")); czy && czy->asString().isEmpty())
        czy->setAsString(zq::session::sessionInfo().userName);
    if (!BillPrefix.isEmpty() && ds.findField(QStringLiteral("DJBH")))
        ds.fieldByName(QStringLiteral("DJBH"))
            .setAsString(zq::session::NextBillNo(BillPrefix, today, NumberingKey));
}

void ComDjPart::roundNumbers(ClientDataSet &ds)
{
    for (Field *f : ds.fields()) {
        if (!isStoredNumber(*f) || !f->canModify())
            continue;
        // A null stored number becomes 0. A floating one is rounded to the decimals of its display
        // format, with thousands separators removed first. For example, a format with 2 decimals
        // rounds 3.456 to 3.46. A negative decimal count leaves the value alone.
        if (f->isNull()) {
            f->setValue(0);
            continue;
        }
        if (!f->isFloating())
            continue;
        QString format = f->displayFormat();
        format.remove(QLatin1Char(','));
        const int decimals = zq::dataset::formatDecimals(format);
        if (decimals < 0)
            continue;
        const double rounded = zq::session::RoundTo(f->asFloat(), decimals);
        if (rounded != f->asFloat())
            f->setAsFloat(rounded);
    }
}

bool ComDjPart::isFilled(const Field &f)
{
    // A numeric field counts as filled only when non-zero, so 0 is missing. A date field counts
    // when it is not null; any other field when its trimmed text is not empty.
    if (f.isNumeric())
        return f.asFloat() != 0;
    if (f.isDateLike())
        return !f.isNull();
    return !f.asString().trimmed().isEmpty();
}

QString ComDjPart::labelOf(const Field &f) const
{
    // A header field's own label comes first, then the fixed names for RQ and DJBH, then the
    // field's display label.
    for (const HeaderField &h : HeaderFields)
        if (h.fieldName.compare(f.fieldName(), Qt::CaseInsensitive) == 0 && !h.label.isEmpty())
            return h.label;
    if (f.fieldName().compare(QLatin1String("RQ"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("日期");
    if (f.fieldName().compare(QLatin1String("DJBH"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("单号");
    return f.displayLabel();
}

void ComDjPart::ZbBeforePost(ClientDataSet &ds)
{
    roundNumbers(ds);
    // The controls of the window in their order: the title's date and number, then the header.
    QStringList controls = {QStringLiteral("RQ"), QStringLiteral("DJBH")};
    for (const HeaderField &h : HeaderFields)
        controls << h.fieldName;
    static const QStringList warehouseFields = {QStringLiteral("CKID"), QStringLiteral("DCCID"),
                                                QStringLiteral("DRCID")};
    // Fields are checked in the window's control order, so the first missing one in that order is
    // reported and focused before abortSilently stops the post.
    for (const QString &name : std::as_const(controls)) {
        const Field *f = ds.findField(name);
        if (!f || !listed(strZbRequiredFields, name) || isFilled(*f))
            continue;
        // The warehouse message replaces the label only for numeric CKID, DCCID or DRCID fields.
        const bool warehouse = warehouseFields.contains(name, Qt::CaseInsensitive) && f->isNumeric();
        messages().warning(warehouse
                               ? QStringLiteral("仓库未录入, 请继续录入!")
                               : QStringLiteral("'") + labelOf(*f) + QStringLiteral("'未录入, 请继续录入!"),
                           QStringLiteral("录入错误"), m_view);
        focusField(f->fieldName());
        zq::dataset::abortSilently();
    }
    // Required fields without a control of their own (a display column filled by a lookup).
    for (const QString &name : strZbRequiredFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Names already checked in the first pass are skipped.
        if (controls.contains(name, Qt::CaseInsensitive))
            continue;
        const Field *f = ds.findField(name);
        if (!f || isFilled(*f))
            continue;
        messages().warning(QStringLiteral("'") + labelOf(*f) + QStringLiteral("'未录入, 请继续录入!"),
                           QStringLiteral("录入错误"), m_view);
        focusField(f->fieldName());
        zq::dataset::abortSilently();
    }
    // An ID is assigned only in Insert, so an edited document keeps the ID it has.
    if (bAutoID && ds.state() == ClientDataSet::State::Insert && ds.findField(QStringLiteral("ID")) &&
        !m_kind.masterTable.isEmpty()) {
        // The server's atomic counter: two sessions never get the same ID.
        ds.fieldByName(QStringLiteral("ID")).setAsInteger(zq::session::AllocateId(m_kind.masterTable));
    }
}

void ComDjPart::ZbBeforeScroll(ClientDataSet &)
{
    // Leaving a document with unsaved changes asks first. Scrolls made by the part itself set
    // m_noScrollCheck or m_saving, which skips the question.
    if (FCanSave && !m_noScrollCheck && !m_saving)
        SaveQuery();
}

void ComDjPart::ZbAfterScroll(ClientDataSet &)
{
    // For the part's own scrolls the caller reloads the lines itself. Otherwise the new current
    // master's lines load and the buttons are recomputed.
    if (m_noScrollCheck || m_saving)
        return;
    IniRecord();
    SetButton();
    SetAuditButton();
}

// ---- line hooks -----------------------------------------------------------------------------

void ComDjPart::snapshotLine(ClientDataSet &ds)
{
    FMxOldValues = QVariantList();
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const Field *f = ds.field(i);
        // Null numbers are kept as 0 so that the differences in AdjustMasterTotal can be computed.
        FMxOldValues << ((f->isNumeric() && f->isNull()) ? QVariant(0) : f->value());
    }
}

QVariant ComDjPart::MxOldValue(const QString &fieldName) const
{
    if (!m_mx)
        return {};
    const Field *f = m_mx->findField(fieldName);
    if (!f || f->index() >= FMxOldValues.size())
        return {};
    return FMxOldValues.at(f->index());
}

void ComDjPart::SetMxOldValue(const QString &fieldName, const QVariant &value)
{
    if (!m_mx)
        return;
    const Field *f = m_mx->findField(fieldName);
    if (f && f->index() < FMxOldValues.size())
        FMxOldValues[f->index()] = value;
}

void ComDjPart::MxBeforeInsert(ClientDataSet &)
{
    // Totals pause from BeforeInsert to AfterInsert, so the zeroing in MxOnNewRecord does not
    // change the master total.
    FTotalsActive = false;
}

void ComDjPart::MxOnNewRecord(ClientDataSet &ds)
{
    for (Field *f : ds.fields())
        if (isStoredNumber(*f) && f->canModify())
            f->setValue(0);
    // A new line defaults to a quantity of 1.
    if (Field *sl = ds.findField(QStringLiteral("SL")))
        sl->setValue(1);
    // Example: with 3 stored lines, recordCount is 4 in Insert, so 4 - 1 + 1 = 4. In another state
    // a count of 3 gives 3 + 1 = 4.
    if (!strLineNoField.isEmpty())
        if (Field *hh = ds.findField(strLineNoField)) // the count already holds the new line
            hh->setAsInteger(ds.recordCount() - (ds.state() == ClientDataSet::State::Insert ? 1 : 0) + 1);
}

void ComDjPart::MxAfterInsert(ClientDataSet &ds)
{
    // The new line's zeros become the baseline for its running totals.
    snapshotLine(ds);
    FTotalsActive = true;
}

void ComDjPart::MxBeforeEdit(ClientDataSet &ds)
{
    // The snapshot is taken before editing, so each change is measured against the line as it was.
    snapshotLine(ds);
    FTotalsActive = true;
}

void ComDjPart::MxBeforePost(ClientDataSet &ds)
{
    roundNumbers(ds);
    // For a missing field the message uses its grid title with '|' removed, so "A|B" shows as
    // "AB"; otherwise its display label. The first missing field aborts the post.
    for (const QString &name : strMxRequiredFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const Field *f = ds.findField(name);
        if (!f || isFilled(*f))
            continue;
        QString label = f->displayLabel();
        for (const zq::widgets::GridColumn &c : std::as_const(Columns))
            if (c.fieldName.compare(f->fieldName(), Qt::CaseInsensitive) == 0 && !c.title.isEmpty())
                label = QString(c.title).replace(QLatin1Char('|'), QString());
        messages().warning(QStringLiteral("'") + label + QStringLiteral("'未录入, 请继续录入!"),
                           QStringLiteral("录入错误"), m_view);
        focusField(f->fieldName());
        zq::dataset::abortSilently();
    }
}

void ComDjPart::MxAfterPost(ClientDataSet &)
{
    // A posted line marks the document as unsaved.
    SetCanSave(true);
    SetButton();
}

void ComDjPart::MxBeforeDelete(ClientDataSet &ds)
{
    // The deleted line's values are kept so that the "D" total can subtract them.
    snapshotLine(ds);
}

void ComDjPart::MxAfterDelete(ClientDataSet &)
{
    SetCanSave(true);
    SetButton();
    TotalField(QStringLiteral("D"), {});
}

void ComDjPart::MxBeforeCancel(ClientDataSet &ds)
{
    // Cancelling an inserted line settles its "D" total at once. Cancelling an edit defers "C"
    // until after the cancel, when the restored values can be compared with the snapshot.
    if (ds.state() == ClientDataSet::State::Insert) {
        TotalField(QStringLiteral("D"), {});
        m_cancelDue = false;
    } else {
        m_cancelDue = true;
    }
}

void ComDjPart::MxAfterCancel(ClientDataSet &)
{
    if (m_cancelDue)
        TotalField(QStringLiteral("C"), {});
    m_cancelDue = false;
    // During FormClose the cancel only settles totals and leaves the actions as they are.
    if (m_closed)
        return;
    SetCanSave(true);
    SetButton();
}

void ComDjPart::TotalField(const QString &, const QString &) {}

// "D" subtracts the snapshot's amount. "C" adds the new amount minus the old. "E" does the same
// only for fields in amountFields, then moves that field's snapshot on, so the next edit is
// measured from there. Example: snapshot SL=2, DJ=5 with amountOf SL*DJ gives 10; SL becomes 3,
// giving 15, so 5 is added to masterField, rounded to 4 decimals.
void ComDjPart::AdjustMasterTotal(const QString &kind, const QString &field, const QString &masterField,
                                  const QStringList &amountFields, const LineAmountFn &amountOf)
{
    if (!m_zb || !m_mx || !m_zb->findField(masterField))
        return;
    auto oldValue = [this](const QString &name) { return MxOldValue(name).toDouble(); };
    auto newValue = [this](const QString &name) {
        const Field *f = m_mx->findField(name);
        return f ? f->asFloat() : 0.0;
    };
    double delta = 0;
    if (kind == QLatin1String("D")) {
        delta = -amountOf(oldValue);
    } else if (kind == QLatin1String("C")) {
        delta = amountOf(newValue) - amountOf(oldValue);
    } else if (kind == QLatin1String("E")) {
        if (!amountFields.contains(field, Qt::CaseInsensitive))
            return;
        delta = amountOf(newValue) - amountOf(oldValue);
        SetMxOldValue(field, m_mx->fieldByName(field).value());
    } else {
        return;
    }
    // A zero delta leaves the master untouched. Otherwise the master is put into Edit when it is
    // not already.
    if (delta == 0)
        return;
    Field &total = m_zb->fieldByName(masterField);
    if (!m_zb->isEditing())
        m_zb->edit();
    total.setAsFloat(zq::session::RoundTo(total.asFloat() + delta, 4));
}

// ---- lines query ----------------------------------------------------------------------------

QString ComDjPart::LinesSelect() const
{
    return strLinesSelect;
}

void ComDjPart::IniRecord()
{
    // Pending line changes are discarded, then the lines query reruns for the master's ID, or 0
    // without a master. Example: ID 12 and line-number field HH give "… where D.ZBID = ? order by
    // D.HH" with parameter 12.
    if (!m_mx || !m_zb)
        return;
    ClientDataSet &mx = *m_mx;
    if (mx.isEditing())
        mx.cancel();
    mx.cancelUpdates();
    const bool wasTotals = FTotalsActive;
    // Totals are off while rows load, so loading does not change the master total.
    FTotalsActive = false;
    qint64 id = 0;
    if (m_zb->isActive() && !m_zb->isEmpty())
        id = m_zb->fieldByName(QStringLiteral("ID")).asInteger();
    try {
        mx.close();
        // With an empty strLinesSelect the dataset reopens with its current command text.
        if (!strLinesSelect.isEmpty()) {
            const QString order =
                strLineNoField.isEmpty() ? QString() : QStringLiteral(" order by D.") + strLineNoField;
            mx.setCommandText(strLinesSelect + QStringLiteral(" where D.ZBID = ?") + order);
            mx.setParams({id});
        }
        mx.open();
    } catch (const std::exception &e) {
        FTotalsActive = wasTotals;
        messages().error(QStringLiteral("打开明细表错误：") + zq::widgets::errorText(e), {}, m_view);
        zq::dataset::abortSilently();
    }
    // After a reload totals stay off until MxAfterInsert or MxBeforeEdit turns them on.
    FTotalsActive = false;
    if (FGridReadOnly && m_hooks.stateChanged)
        m_hooks.stateChanged();
}

// ---- save -----------------------------------------------------------------------------------

void ComDjPart::aSaveExecute()
{
    if (!m_zb || !m_mx)
        zq::dataset::abortSilently();
    m_saving = true;
    // SavingMark clears m_saving on every exit, including aborts, so the scroll hooks work again
    // afterwards.
    struct SavingMark {
        bool &flag;
        ~SavingMark() { flag = false; }
    } mark{m_saving};
    zq::widgets::CursorGuard hourglass;
    ClientDataSet &zb = *m_zb;
    ClientDataSet &mx = *m_mx;

    // A pending new line is posted when all its required fields are filled, and dropped otherwise.
    // A pending edit is posted, which runs the MxBeforePost checks.
    if (mx.state() == ClientDataSet::State::Insert) {
        bool complete = true;
        for (const QString &name : strMxRequiredFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const Field *f = mx.findField(name);
            if (f && !isFilled(*f))
                complete = false;
        }
        if (complete)
            mx.post();
        else
            mx.cancel();
    } else if (mx.state() == ClientDataSet::State::Edit) {
        mx.post();
    }
    // A document without lines is not saved.
    if (mx.isEmpty()) {
        messages().warning(QStringLiteral("单据明细为空，不能保存！"), {}, m_view);
        zq::dataset::abortSilently();
    }
    if (zb.isEditing())
        zb.post();
    // A new document's ID is formed from its number. A stored document keeps the key it has:
    // lines, orders and settlements refer to it.
    const bool isNew = zb.updateStatus() == ClientDataSet::UpdateStatus::Inserted;
    const qint64 id = isNew ? zq::session::BillNoToId(zb.fieldByName(QStringLiteral("DJBH")).asString())
                            : zb.fieldByName(QStringLiteral("ID")).asInteger();
    // A zero ID from either route stops the save. A new master whose ID differs is rewritten
    // before the lines are prepared.
    if (id == 0)
        zq::dataset::abortSilently();
    if (isNew && zb.fieldByName(QStringLiteral("ID")).asInteger() != id) {
        zb.edit();
        zb.fieldByName(QStringLiteral("ID")).setAsInteger(id);
        zb.post();
    }
    // Lines are renumbered and checked first, then master values are copied into them, and one
    // saveDocument call sends both with SaveChecks. A RemoteError shows its message and aborts,
    // leaving the changes unsaved.
    if (bRefeSequence)
        MxBeforeApplyUpdates_RefeSequence();
    MxBeforeApplyUpdates();

    try {
        saveDocument(zb, mx, SaveChecks());
    } catch (const zq::wire::RemoteError &e) {
        messages().error(QStringLiteral("单据保存失败：") + e.message(), {}, m_view);
        zq::dataset::abortSilently();
    }
    SetCanSave(false);
    // After its first save a new document continues in mode "M".
    if (FOpenMode == QLatin1String("A") || FOpenMode == QLatin1String("I"))
        FOpenMode = QStringLiteral("M");
    SetButton();
    SetAuditButton();
    // Unaudit stays off right after a save, even though SetAuditButton may have enabled it.
    setActionEnabled(QStringLiteral("aUnAudit"), false);
    setActionEnabled(QStringLiteral("Menu_Ref"), true);
    stateChanged();
}

// Walks every line. An empty aBH aborts with the 1-based row number, line numbers are rewritten to
// 1..n in row order, and cJE and JE are summed over all lines. Restore puts back the current row
// and re-enables controls even on abort.
void ComDjPart::MxBeforeApplyUpdates_RefeSequence()
{
    ClientDataSet &mx = *m_mx;
    const bool hasBH = mx.findField(QStringLiteral("aBH")) != nullptr;
    Field *lineNo = strLineNoField.isEmpty() ? nullptr : mx.findField(strLineNoField);
    Field *cje = mx.findField(QStringLiteral("cJE"));
    Field *je = mx.findField(QStringLiteral("JE"));
    const int current = mx.currentRow();
    double sum = 0;
    mx.disableControls();
    struct Restore {
        ClientDataSet &ds;
        int row;
        ~Restore()
        {
            if (row >= 0 && row < ds.recordCount())
                ds.setCurrentRow(row);
            ds.enableControls();
        }
    } restore{mx, current};
    for (int row = 0; row < mx.recordCount(); ++row) {
        mx.setCurrentRow(row);
        if (hasBH && mx.fieldByName(QStringLiteral("aBH")).asString().trimmed().isEmpty()) {
            messages().warning(QStringLiteral("明细的第") + QString::number(row + 1) +
                                   QStringLiteral("行货品编号为空，不能保存！"),
                               {}, m_view);
            zq::dataset::abortSilently();
        }
        if (lineNo && lineNo->asInteger() != row + 1) {
            mx.edit();
            lineNo->setAsInteger(row + 1);
            mx.post();
        }
        if (cje)
            sum += cje->asFloat();
        if (je)
            sum += je->asFloat();
    }
    // A zero sum leaves the master alone. Master JE and cJE data fields that differ from the sum,
    // compared at 6 decimals, are set to it; lines with JE 10 and 2.5 make 12.5.
    if (sum != 0) {
        ClientDataSet &zb = *m_zb;
        bool edited = false;
        for (const char *name : {"JE", "cJE"}) {
            Field *f = zb.findField(QLatin1String(name));
            if (!f || f->kind() != FieldKind::Data || !f->canModify() ||
                zq::session::RoundTo(f->asFloat() - sum, 6) == 0)
                continue;
            if (!zb.isEditing()) {
                zb.edit();
                edited = true;
            }
            f->setAsFloat(sum);
        }
        // Posting here sends the master's new totals along with the save that follows.
        if (edited || zb.isEditing())
            zb.post();
    }
}

void ComDjPart::MxBeforeApplyUpdates()
{
    applyZbToMx();
}

// strZbToMxFields holds "master,line" pairs separated by ';'. Entries that are not two names, or
// name a missing field, are skipped. Each line takes the master value where it differs, and only
// changed lines are posted; totals pause meanwhile.
void ComDjPart::applyZbToMx()
{
    if (strZbToMxFields.trimmed().isEmpty())
        return;
    QList<std::pair<Field *, Field *>> pairs;
    for (const QString &pair : strZbToMxFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList names = pair.split(QLatin1Char(','));
        if (names.size() != 2)
            continue;
        Field *from = m_zb->findField(names[0].trimmed());
        Field *to = m_mx->findField(names[1].trimmed());
        if (from && to)
            pairs << std::pair{from, to};
    }
    ClientDataSet &mx = *m_mx;
    const int current = mx.currentRow();
    mx.disableControls();
    const bool wasTotals = FTotalsActive;
    FTotalsActive = false;
    for (int row = 0; row < mx.recordCount(); ++row) {
        mx.setCurrentRow(row);
        for (const auto &[from, to] : pairs) {
            if (to->value() == from->value())
                continue;
            if (!mx.isEditing())
                mx.edit();
            to->setValue(from->value());
        }
        if (mx.isEditing())
            mx.post();
    }
    if (current >= 0 && current < mx.recordCount())
        mx.setCurrentRow(current);
    mx.enableControls();
    FTotalsActive = wasTotals;
}

// ---- cancel, modify, delete ------------------------------------------------------------------

void ComDjPart::aCancelExecute()
{
    if (!m_zb || !m_mx)
        return;
    // Focus goes to the first grid column before the data is discarded.
    if (!Columns.isEmpty())
        focusField(Columns.first().fieldName);
    // The flag stops scrolls caused by the cancel from asking to save or reloading lines. Reset
    // clears it if the cancel throws.
    m_noScrollCheck = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_noScrollCheck};
    if (m_mx->isEditing())
        m_mx->cancel();
    m_mx->cancelUpdates();
    if (m_zb->isEditing())
        m_zb->cancel();
    m_zb->cancelUpdates();
    m_noScrollCheck = false;
    // The lines of whichever master is now current are loaded before the buttons are recomputed.
    IniRecord();
    SetCanSave(false);
    setActionEnabled(QStringLiteral("aAudit"), Right(QStringLiteral("Auditing")));
    setActionEnabled(QStringLiteral("aUnAudit"), Right(QStringLiteral("UnAudit")));
    setActionEnabled(QStringLiteral("aDel"), Right(QStringLiteral("Delete")));
    setActionEnabled(QStringLiteral("aModify"), true);
    SetModify(QStringLiteral("Panel1"), false);
    SetButton();
    SetAuditButton();
}

void ComDjPart::aModifyExecute()
{
    // Modifying needs a stored document outside view mode and below the final audit level; with 2
    // levels, a flag of 2 refuses.
    if (!m_zb || !m_zb->isActive() || m_zb->isEmpty() || isViewMode())
        zq::dataset::abortSilently();
    if (currentFlag() >= AuditLevels())
        zq::dataset::abortSilently();
    SetModify(QStringLiteral("Panel1"), true);
    setActionEnabled(QStringLiteral("aSave"), true);
    setActionEnabled(QStringLiteral("aCancel"), true);
    // While modifying, actions that leave the document or change its state are off, including
    // exit.
    for (const char *name : {"aNew", "aPrint", "aPreview", "aExit", "aDel", "aAudit", "aUnAudit"})
        setActionEnabled(QLatin1String(name), false);
    setActionEnabled(QStringLiteral("Menu_Ref"),
                     actionEnabled(QStringLiteral("aSave")) || actionEnabled(QStringLiteral("aAudit")));
    setActionEnabled(QStringLiteral("aInsert"), true);
    setActionEnabled(QStringLiteral("aDelete"), m_mx && m_mx->isActive() && !m_mx->isEmpty());
    stateChanged();
}

void ComDjPart::aDelExecute()
{
    if (!m_zb || !m_zb->isActive() || m_zb->isEmpty())
        zq::dataset::abortSilently();
    ClientDataSet &zb = *m_zb;
    // An audited document, at any level, cannot be deleted.
    if (currentFlag() > 0) {
        messages().warning(QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据"), {}, m_view);
        zq::dataset::abortSilently();
    }
    const bool yes =
        messages().question(QStringLiteral("确定要删除此张单吗?"), QStringLiteral("资料删除"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No, m_view) == QMessageBox::Yes;
    // An unsaved new document is only cancelled on yes, with no server call; on no, nothing
    // happens.
    if (zb.state() == ClientDataSet::State::Insert) {
        if (yes)
            aCancelExecute();
        return;
    }
    if (!yes)
        zq::dataset::abortSilently();
    // Unsaved edits to a stored document are discarded before it is deleted.
    if (FCanSave)
        aCancelExecute();
    SetCanSave(false);
    const qint64 id = zb.fieldByName(QStringLiteral("ID")).asInteger();
    // On a server refusal the message is shown and the document is read again as stored.
    try {
        deleteDraftDocument(m_kind, id);
    } catch (const zq::wire::RemoteError &e) {
        messages().warning(e.message(), {}, m_view);
        reloadCurrent();
        zq::dataset::abortSilently();
    }
    // The batch removed both on the server; the rows leave the datasets without a change to send.
    m_noScrollCheck = true;
    // The flag keeps the scroll caused by remove from asking or reloading. IniRecord then loads
    // the lines of the master now current.
    m_mx->close();
    zb.remove();
    zb.mergeChangeLog();
    m_noScrollCheck = false;
    IniRecord();
    SetButton();
    SetAuditButton();
}

void ComDjPart::reloadCurrent()
{
    if (!m_zb)
        return;
    // The flag covers the discard and the refresh. If refresh throws, the flag is cleared before
    // rethrowing.
    m_noScrollCheck = true;
    if (m_zb->isEditing())
        m_zb->cancel();
    m_zb->cancelUpdates();
    if (m_mx && m_mx->isActive()) {
        if (m_mx->isEditing())
            m_mx->cancel();
        m_mx->cancelUpdates();
    }
    try {
        m_zb->refresh();
    } catch (...) {
        m_noScrollCheck = false;
        throw;
    }
    m_noScrollCheck = false;
    IniRecord();
    SetCanSave(false);
    SetButton();
    SetAuditButton();
}

// ---- audit ----------------------------------------------------------------------------------

void ComDjPart::aAuditExecute()
{
    // loadedLevel aborts for new or unsaved documents. Audit raises one level at a time: with N=2
    // and n=1 it sends level 2 together with AuditChecks(2).
    const int n = loadedLevel();
    const int N = AuditLevels();
    if (n >= N) {
        messages().information(QStringLiteral("本单据已经审核"), {}, m_view);
        zq::dataset::abortSilently();
    }
    if (messages().question(QStringLiteral("确定要审核此单据吗?"), QStringLiteral("审核单据"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No, m_view) != QMessageBox::Yes)
        zq::dataset::abortSilently();
    changeLevel(n + 1, [this, n, N](qint64 id, const QString &billNo) {
        auditDocument(m_kind, id, billNo, n, N, AuditChecks(n + 1));
    });
}

void ComDjPart::aUnAuditExecute()
{
    const int n = loadedLevel();
    if (n <= 0) {
        messages().information(QStringLiteral("本单据已经反审！"), {}, m_view);
        zq::dataset::abortSilently();
    }
    if (messages().question(QStringLiteral("确定要反审此单据吗?"), QStringLiteral("反审单据"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No, m_view) != QMessageBox::Yes)
        zq::dataset::abortSilently();
    // Unaudit goes straight back to 0 from any level.
    changeLevel(0, [this, n](qint64 id, const QString &billNo) { unauditDocument(m_kind, id, billNo, n); });
}

int ComDjPart::loadedLevel() const
{
    // Only a stored document without unsaved changes has a level to raise or clear.
    // A document shown read-only (a drill-down) may still be audited: the level is not an edit.
    if (!m_zb || !m_zb->isActive() || m_zb->isEmpty() || m_zb->state() == ClientDataSet::State::Insert ||
        FCanSave)
        zq::dataset::abortSilently();
    return currentFlag();
}

// uFlag is set and posted locally, so master beforePost runs before sending. A failed post
// discards the change and resets the buttons. ReadOnlyAgain restores the read-only flag on every
// exit.
void ComDjPart::changeLevel(int level, const std::function<void(qint64, const QString &)> &send)
{
    ClientDataSet &zb = *m_zb;
    // A view-mode window keeps its master read-only for edits; the level change alone passes.
    struct ReadOnlyAgain {
        ClientDataSet &ds;
        bool was;
        ~ReadOnlyAgain() { ds.setReadOnly(was); }
    } readOnly{zb, zb.isReadOnly()};
    zb.setReadOnly(false);
    // The master's own checks run before anything is sent.
    zb.edit();
    zb.fieldByName(QStringLiteral("uFlag")).setAsInteger(level);
    try {
        zb.post();
    } catch (...) {
        zb.cancelUpdates();
        SetCanSave(false);
        SetAuditButton();
        throw;
    }
    try {
        send(zb.fieldByName(QStringLiteral("ID")).asInteger(),
             zb.fieldByName(QStringLiteral("DJBH")).asString());
    } catch (const zq::wire::RemoteError &e) {
        // auditRefused ends with abortSilently in every branch, so mergeChangeLog runs only after
        // a successful send.
        auditRefused(e);
    }
    // The batch stored the level: the row counts as read again.
    zb.mergeChangeLog();
    SetButton();
    SetCanSave(false);
    SetAuditButton();
}

void ComDjPart::auditRefused(const zq::wire::RemoteError &e)
{
    // The local level change is dropped first. Guard and conflict errors reread the document;
    // other errors only reset the buttons.
    m_zb->cancelUpdates();
    if (e.code() == zq::wire::ErrorCode::GuardRefused) {
        // A check of the window (AuditChecks) found the stored document unfit: its own words,
        // and the document as it is stored now.
        messages().warning(e.message(), QStringLiteral("审核单据"), m_view);
        reloadCurrent();
    } else if (e.code() == zq::wire::ErrorCode::Conflict) {
        messages().warning(QStringLiteral("本单据已被其他用户审核或修改，已重新读取，请查看后再操作！"), {},
                           m_view);
        reloadCurrent();
    } else {
        messages().error(QStringLiteral("主表保存出错！") + QStringLiteral("\n") + e.message(), {}, m_view);
        SetCanSave(false);
        SetAuditButton();
    }
    zq::dataset::abortSilently();
}

// ---- new document, lines, navigation --------------------------------------------------------

void ComDjPart::aNewExecute()
{
    if (!m_zb || !m_mx)
        zq::dataset::abortSilently();
    // An unsaved new document is offered for saving before another one is inserted.
    if (FCanSave && m_zb->state() == ClientDataSet::State::Insert)
        SaveQuery();
    m_zb->insert();
    // The new master has no lines yet: the ones on show belong to the previous document.
    IniRecord();
    if (NewDocumentLine && !m_mx->isReadOnly())
        m_mx->append();
    FOpenMode = QStringLiteral("A");
    enterDraft();
}

void ComDjPart::aInsertExecute()
{
    if (!m_mx || m_mx->isReadOnly() || FGridReadOnly)
        zq::dataset::abortSilently();
    m_mx->append();
    // Appending a line makes line insert and delete available at once.
    setActionEnabled(QStringLiteral("aInsert"), true);
    setActionEnabled(QStringLiteral("aDelete"), true);
    stateChanged();
}

void ComDjPart::aDeleteExecute()
{
    if (!m_mx || !m_mx->isActive() || m_mx->isEmpty() || m_mx->isReadOnly() || FGridReadOnly)
        zq::dataset::abortSilently();
    if (messages().question(QStringLiteral("确定要删除此项资料吗?"), QStringLiteral("资料删除"),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No, m_view) != QMessageBox::Yes)
        zq::dataset::abortSilently();
    m_mx->remove();
}

void ComDjPart::moveMaster(const std::function<void(ClientDataSet &)> &move)
{
    // Single-bill windows refuse navigation. The scroll hooks handle the save question and reload
    // the lines.
    if (!m_zb || !m_zb->isActive() || bSingleBill)
        zq::dataset::abortSilently();
    move(*m_zb);
    SetButton();
}

void ComDjPart::aFirstExecute()
{
    moveMaster([](ClientDataSet &ds) { ds.first(); });
}

void ComDjPart::aPriorExecute()
{
    moveMaster([](ClientDataSet &ds) { ds.prior(); });
}

void ComDjPart::aNextExecute()
{
    moveMaster([](ClientDataSet &ds) { ds.next(); });
}

void ComDjPart::aLastExecute()
{
    moveMaster([](ClientDataSet &ds) { ds.last(); });
}

void ComDjPart::SaveQuery()
{
    const auto answer = messages().question(
        QStringLiteral("是否保存对当前资料的修改?"), QStringLiteral("资料保存"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, m_view);
    // Yes saves, No discards, and Cancel aborts whatever action asked, such as a scroll or a
    // close.
    if (answer == QMessageBox::Yes)
        aSaveExecute();
    else if (answer == QMessageBox::No)
        aCancelExecute();
    else
        zq::dataset::abortSilently();
}

// ---- exit, print, export, tools -------------------------------------------------------------

void ComDjPart::aExitExecute()
{
    // The part closes only through the view's hook; without it, exit does nothing.
    if (m_hooks.acceptClose)
        m_hooks.acceptClose();
}

void ComDjPart::aPreviewExecute()
{
    aExitExecute();
}

void ComDjPart::aPrintExecute()
{
    if (!m_mx || !m_mx->isActive() || m_mx->isEmpty())
        zq::dataset::abortSilently();
    // Print parameters are set before the view's print hook lays out the document.
    SetPrintParam();
    // The writer lays the document out (in the company's template when there is one) and the
    // preview shows it with the company's margins; the preview prints or saves a PDF.
    if (m_hooks.printDocument)
        m_hooks.printDocument();
}

void ComDjPart::Menu_ExportExcelClick()
{
    if (!m_mx || !m_mx->isActive() || m_mx->isEmpty())
        zq::dataset::abortSilently();
    if (m_hooks.exportExcel)
        m_hooks.exportExcel();
}

QString ComDjPart::PrintTemplateFile() const
{
    zq::session::TSystemFunctionRight *rights = TGlobalRights();
    // An empty or missing template gives an empty string. A relative name is resolved against the
    // application directory. A missing file clears the setting, so later calls return at once.
    if (!rights || rights->fExportModalFile.trimmed().isEmpty())
        return {};
    const QString name = rights->fExportModalFile.trimmed();
    const QString file =
        QFileInfo(name).isAbsolute() ? name : QDir(QCoreApplication::applicationDirPath()).filePath(name);
    if (!QFileInfo::exists(file)) {
        rights->fExportModalFile.clear();
        return {};
    }
    return file;
}

int ComDjPart::PrintTemplateRow() const
{
    zq::session::TSystemFunctionRight *rights = TGlobalRights();
    // A negative row counts as 0.
    return rights ? std::max(0, rights->fExportModalRow) : 0;
}

QString ComDjPart::PrintPageSetup() const
{
    zq::session::TSystemFunctionRight *rights = TGlobalRights();
    return rights ? rights->fExcelPageSetup : QString();
}

void ComDjPart::aFormatExecute()
{
    if (m_hooks.openFormat)
        m_hooks.openFormat();
}

void ComDjPart::aCalendarExecute()
{
    if (m_hooks.showCalendar)
        m_hooks.showCalendar();
}

// Tries the programs in order and stops at the first that starts. If none starts, a message is
// shown.
void ComDjPart::aCalculatorExecute()
{
    // The desktop's calculator, where one is installed.
    for (const char *program : {"gnome-calculator", "kcalc", "galculator", "xcalc"})
        if (QProcess::startDetached(QLatin1String(program), {}))
            return;
    messages().information(QStringLiteral("没有找到计算器程序"), {}, m_view);
}

bool ComDjPart::FormKeyDown(int, Qt::KeyboardModifiers)
{
    // No key is taken here; the result is false for every key.
    return false;
}

void ComDjPart::DBEditExit(const QString &fieldName)
{
    // Leaving a header field listed in strLookupOnExitFields with empty text opens its picker.
    // View mode and unlisted fields do nothing.
    if (isViewMode() || !m_zb || !listed(strLookupOnExitFields, fieldName))
        return;
    const Field *f = m_zb->findField(fieldName);
    if (f && f->asString().trimmed().isEmpty())
        FieldPicker(fieldName);
}

void ComDjPart::DBGrid1EditButtonClick(const QString &fieldName)
{
    if (isViewMode() || !m_mx)
        return;
    // A read-only grid aborts; a read-only column simply does nothing.
    if (FGridReadOnly || m_mx->isReadOnly())
        zq::dataset::abortSilently();
    for (const zq::widgets::GridColumn &c : std::as_const(Columns))
        if (c.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0 && c.readOnly)
            return;
    if (fieldName.compare(QLatin1String("aBH"), Qt::CaseInsensitive) == 0) {
        const Field *f = m_mx->findField(QStringLiteral("aBH"));
        // aBH opens the item picker seeded with its current text. DJ tries the view's price hook,
        // then the process-wide picker, then a message.
        OpenItemPicker(f ? f->asString() : QString());
    } else if (fieldName.compare(QLatin1String("DJ"), Qt::CaseInsensitive) == 0) {
        if (m_hooks.openPricePicker)
            m_hooks.openPricePicker();
        else if (pricePickerSlot())
            pricePickerSlot()(*this);
        else
            messages().information(QStringLiteral("价格录入功能尚未提供"), {}, m_view);
    }
}

void ComDjPart::OpenItemPicker(const QString &text)
{
    // The same order applies to items: the view's hook, then the process-wide picker, then a
    // message.
    if (m_hooks.openItemPicker)
        m_hooks.openItemPicker(QStringLiteral("aBH"), text);
    else if (itemPickerSlot())
        itemPickerSlot()(*this, QStringLiteral("aBH"), text);
    else
        messages().information(QStringLiteral("选择货品功能尚未提供"), {}, m_view);
}

// Looks up the line's aBH in HP. If found, HPID, aPM, aGG, aDW and, with a priceField, DJ are
// written (a null price becomes 0), putting the line into Edit. If not found, the picker opens
// with the typed number and false is returned. An empty number returns false without a lookup.
bool ComDjPart::LookupLineItem(const QString &priceField)
{
    if (!m_mx)
        return false;
    ClientDataSet &mx = *m_mx;
    const QString number = mx.fieldByName(QStringLiteral("aBH")).asString().trimmed();
    if (number.isEmpty())
        return false;
    ClientDataSet &tmp = zq::session::AcquireTempDataSet();
    tmp.close();
    tmp.setCommandText(QStringLiteral("select ID, BH, PM, GG, DW") +
                       (priceField.isEmpty() ? QString() : QStringLiteral(", ") + priceField) +
                       QStringLiteral(" from HP where BH = ?"));
    tmp.setParams({number});
    tmp.open();
    const bool found = !tmp.isEmpty();
    QVariantMap item;
    if (found)
        for (const Field *f : tmp.fields())
            item.insert(f->fieldName().toUpper(), f->value());
    tmp.close();
    if (!found) {
        OpenItemPicker(number);
        return false;
    }
    if (!mx.isEditing())
        mx.edit();
    mx.fieldByName(QStringLiteral("HPID")).setValue(item.value(QStringLiteral("ID")));
    for (const auto &[to, from] : {std::pair{"aPM", "PM"}, std::pair{"aGG", "GG"}, std::pair{"aDW", "DW"}})
        if (Field *f = mx.findField(QLatin1String(to)))
            f->setValue(item.value(QLatin1String(from)));
    if (!priceField.isEmpty())
        if (Field *dj = mx.findField(QStringLiteral("DJ")))
            dj->setValue(item.value(priceField.toUpper()).isNull() ? QVariant(0)
                                                                   : item.value(priceField.toUpper()));
    return true;
}

// ---- copy -----------------------------------------------------------------------------------

void ComDjPart::Menu_CopyBillClick()
{
    // The current document and every line are captured before aNewExecute replaces the lines on
    // show. The copy keeps its own RQ, DJBH, uFlag and ID. Lines drop SRCNO, SRCSEQ and ZBID and
    // take the new DJBH.
    if (!m_zb || !m_mx || !m_zb->isActive() || m_zb->isEmpty())
        zq::dataset::abortSilently();
    if (m_zb->state() == ClientDataSet::State::Insert) {
        messages().warning(QStringLiteral("单据处于插入状态，不能复制！"), {}, m_view);
        zq::dataset::abortSilently();
    }
    zq::widgets::CursorGuard hourglass;
    auto valuesOf = [](const ClientDataSet &ds) {
        QVariantMap values;
        for (const Field *f : ds.fields())
            if (f->kind() == FieldKind::Data)
                values.insert(f->fieldName(), f->value());
        return values;
    };
    const QVariantMap master = valuesOf(*m_zb);
    QList<QVariantMap> lines;
    for (int row = 0; row < m_mx->recordCount(); ++row) {
        QVariantMap values;
        for (const Field *f : m_mx->fields())
            if (f->kind() == FieldKind::Data)
                values.insert(f->fieldName(), m_mx->valueAt(row, f->index()));
        lines << values;
    }
    aNewExecute();
    ClientDataSet &zb = *m_zb;
    ClientDataSet &mx = *m_mx;
    FCopyBillNo = zb.fieldByName(QStringLiteral("DJBH")).asString();
    static const QStringList kMasterKept = {QStringLiteral("RQ"), QStringLiteral("DJBH"),
                                            QStringLiteral("uFlag"), QStringLiteral("ID")};
    for (auto it = master.constBegin(); it != master.constEnd(); ++it) {
        if (kMasterKept.contains(it.key(), Qt::CaseInsensitive))
            continue;
        Field *f = zb.findField(it.key());
        if (f && f->canModify())
            f->setValue(it.value());
    }
    // The empty line appended by aNewExecute is dropped, so only the copied lines remain.
    if (mx.state() == ClientDataSet::State::Insert)
        mx.cancel();
    static const QStringList kLineSkipped = {QStringLiteral("SRCNO"), QStringLiteral("SRCSEQ"),
                                             QStringLiteral("ZBID")};
    for (const QVariantMap &line : std::as_const(lines)) {
        mx.append();
        for (auto it = line.constBegin(); it != line.constEnd(); ++it) {
            if (kLineSkipped.contains(it.key(), Qt::CaseInsensitive))
                continue;
            Field *f = mx.findField(it.key());
            if (f && f->canModify())
                f->setValue(it.value());
        }
        if (Field *djbh = mx.findField(QStringLiteral("DJBH")))
            djbh->setAsString(FCopyBillNo);
        mx.post();
    }
    if (!mx.isEmpty())
        mx.first();
    enterDraft();
}

// ---- helpers for concrete windows ----------------------------------------------------------

void ComDjPart::setMasterValue(const QString &fieldName, const QVariant &value)
{
    ClientDataSet *ds = zb();
    zq::dataset::Field *f = ds ? ds->findField(fieldName) : nullptr;
    if (!f)
        return;
    if (!ds->isEditing())
        ds->edit();
    // The write runs with m_settingMaster set. Restore puts back the earlier value, so nested
    // calls keep it set until the outermost one ends.
    asMasterSetting([&] { f->setValue(value); });
}

void ComDjPart::asMasterSetting(const std::function<void()> &f)
{
    const bool was = std::exchange(m_settingMaster, true);
    struct Restore {
        bool &flag;
        bool was;
        ~Restore() { flag = was; }
    } restore{m_settingMaster, was};
    f();
}

// Looks up the trimmed number in BH of the given table. If found, ID, BH and MC go to the master's
// idField, numberField and nameField. If not, false is returned and nothing is written.
bool ComDjPart::takePartnerByNumber(const QString &table, const QString &idField, const QString &numberField,
                                    const QString &nameField, const QString &number)
{
    ClientDataSet &tmp = zq::session::AcquireTempDataSet();
    tmp.close();
    tmp.setCommandText(QStringLiteral("select ID, BH, MC from %1 where BH = ?").arg(table));
    tmp.setParams({number.trimmed()});
    tmp.open();
    const bool found = !tmp.isEmpty();
    const QVariant id = found ? tmp.fieldByName(QStringLiteral("ID")).value() : QVariant();
    const QString bh = found ? tmp.fieldByName(QStringLiteral("BH")).asString() : QString();
    const QString mc = found ? tmp.fieldByName(QStringLiteral("MC")).asString() : QString();
    tmp.close();
    if (!found)
        return false;
    setMasterValue(idField, id);
    setMasterValue(numberField, bh);
    setMasterValue(nameField, mc);
    return true;
}

} // namespace zq::documents
