#pragma once

#include "client/masterdata/frmcomedit.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasetscope.h"
#include "platform/widgets/datagridmodel.h"
#include "schema/documentkinds.h"
#include "wire/types.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

class QWidget;

namespace zq::dataset
{
class Field;
}
namespace zq::session
{
class TSystemFunctionRight;
}
namespace zq::wire
{
class RemoteError;
}

namespace zq::documents
{

// A command of the document window: its enabled state as the button rules leave it, whether it
// is shown, its caption where the rules change it (the audit button), and tag 1 for a command
// locked for good (view mode).
struct DjAction {
    bool enabled = true;
    bool visible = true;
    int tag = 0;
    QString caption;
};

// Which items the item picker and the quick-entry list offer.
enum class ItemScope { Material, Product, All };

// A header control of Panel3 (the document's own header fields): the master-data edit field
// description (field, label, kind, lookup dataset ...), laid out in rows of `HeaderColumns`.
using HeaderField = zq::masterdata::EditField;

// The document window, the part without display: the settings of a document kind, the two
// shared datasets it borrows (master and lines), the run-time state and the operations in
// their order (virtual; a concrete window sets its settings in its constructor or FormShow and
// overrides the few hooks it needs). TfrmComDj is its view. Without a view attached the part
// runs whole (tests, tools): nothing in it needs a widget.
class ComDjPart
{
public:
    // The defaults come from the kind: datasets (the kind's master and line providers),
    // strMxDetailTables, FObjectName, the number prefix and numbering key. Settings assigned
    // afterwards override them.
    explicit ComDjPart(const zq::schema::DocumentKind &kind);
    virtual ~ComDjPart();
    ComDjPart(const ComDjPart &) = delete;
    ComDjPart &operator=(const ComDjPart &) = delete;

    // ---- settings of the concrete window ----
    QString Caption;           // the window caption (default: the kind's caption)
    QString FormName;          // component name of the concrete window ("frmPurIn")
    QString strMxDetailTables; // the line table ("CGSH")
    QString FObjectName;       // permission object and key of the saved column layout ("mnuCgsh")
    QString strZbRequiredFields;
    QString strMxRequiredFields;
    QString strLookupOnExitFields;
    QString strZbToMxFields = QStringLiteral("ID,ZBID;RQ,RQ;DJBH,DJBH");
    QString strLineNoField = QStringLiteral("HH");
    bool bAutoID = true;
    QString BillPrefix;                     // number prefix ("CS")
    QString NumberingKey;                   // counter of the numbers ("CGSH")
    QString MasterDataSetName;              // shared dataset of the master rows ("Cgshzb")
    QString LineDataSetName;                // shared dataset of the lines ("Cgsh")
    QList<zq::widgets::GridColumn> Columns; // the line grid
    QList<HeaderField> HeaderFields;        // Panel3's controls
    int HeaderColumns = 3;                  // header controls per row
    // Items the quick entry and the item picker offer.
    ItemScope ItemFilterScope = ItemScope::Material;
    // The item picker's presets: "物料" / "成品" checked (both off: every item).
    bool PickMaterial = true;
    bool PickProduct = false;
    // "选择单据" and the separator above it (only windows that take over source documents).
    bool ReferVisible = false;
    // A new document starts with one empty line (payment and receipt documents do not).
    bool NewDocumentLine = true;
    // The lines query without its condition; IniRecord adds " where D.ZBID = ? order by D.HH".
    // Default: every line column with the item's number, name, unit and specification.
    QString strLinesSelect;
    // Save renumbers the lines and totals the amounts (the monthly payroll table does not).
    bool bRefeSequence = true;

    // ---- settings of the caller ----
    QString FOpenMode = QStringLiteral("M"); // "A", "I", "M" or "V"
    bool bSingleBill = false;

    // ---- run-time state ----
    bool FCanSave = false;
    bool FTotalsActive = false;
    QVariantList FMxOldValues; // one slot per line field (numbers 0 instead of null)
    QString FCopyBillNo;
    QString StatusText = QStringLiteral("未审核");
    bool FPanelEditable = true;  // Panel1 (title, header, grid) open for editing
    bool FHeaderEditable = true; // Panel3 (the header fields)
    bool FGridReadOnly = false;
    QHash<QString, DjAction> Actions; // by action name: aSave, aNew, aAudit, ...

    // ---- the operations, in order ----
    virtual void FormCreate();
    virtual void FormShow();
    // True when the window may close (SaveQuery decides while there are unsaved changes).
    virtual bool FormCloseQuery();
    virtual void FormClose();
    virtual void sZbStateChange();
    virtual void SetCanSave(bool value);
    virtual void sZbDataChange(zq::dataset::Field *) {}
    virtual void sMxDataChange(zq::dataset::Field *field);
    virtual void ZbOnNewRecord(zq::dataset::ClientDataSet &ds);
    virtual void ZbBeforeEdit(zq::dataset::ClientDataSet &) {}
    virtual void ZbBeforePost(zq::dataset::ClientDataSet &ds);
    virtual void ZbAfterPost(zq::dataset::ClientDataSet &) {}
    virtual void ZbBeforeScroll(zq::dataset::ClientDataSet &ds);
    virtual void ZbAfterScroll(zq::dataset::ClientDataSet &ds);
    virtual void MxBeforeApplyUpdates();
    virtual void MxBeforeInsert(zq::dataset::ClientDataSet &ds);
    virtual void MxOnNewRecord(zq::dataset::ClientDataSet &ds);
    virtual void MxAfterInsert(zq::dataset::ClientDataSet &ds);
    virtual void MxBeforeEdit(zq::dataset::ClientDataSet &ds);
    virtual void MxBeforePost(zq::dataset::ClientDataSet &ds);
    virtual void MxAfterPost(zq::dataset::ClientDataSet &ds);
    virtual void MxAfterEdit(zq::dataset::ClientDataSet &) {}
    virtual void MxBeforeDelete(zq::dataset::ClientDataSet &ds);
    virtual void MxAfterDelete(zq::dataset::ClientDataSet &ds);
    virtual void MxBeforeCancel(zq::dataset::ClientDataSet &ds);
    virtual void MxAfterCancel(zq::dataset::ClientDataSet &ds);
    virtual void aSaveExecute();
    virtual void aCancelExecute();
    virtual void aPreviewExecute();
    virtual void aPrintExecute();
    virtual void aExitExecute();
    virtual void aNewExecute();
    virtual void aDelExecute();
    virtual void aInsertExecute();
    virtual void aDeleteExecute();
    virtual void aFirstExecute();
    virtual void aPriorExecute();
    virtual void aNextExecute();
    virtual void aLastExecute();
    virtual void aCalendarExecute();
    virtual void aCalculatorExecute();
    virtual void IniRecord();
    // Yes saves, No cancels the edits, Cancel aborts silently (the caller's action stops).
    virtual void SaveQuery();
    virtual void SetButton();
    virtual void SetAuditButton();
    // The container: "Panel1" (title, header and grid together) or "Panel3" (header only).
    virtual void SetModify(const QString &container, bool editable);
    // kind "E": `field` of the current line changed; "D": a line was deleted; "C": an edit of a
    // line was cancelled. The base does nothing.
    virtual void TotalField(const QString &kind, const QString &field);
    // Returns true when the key was handled (and is consumed).
    virtual bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    virtual void SetPrintParam() {}
    // Guard steps the save batch carries after the document's rows (see saveDocument): rules
    // that must hold on the stored result under concurrency. The base has none.
    virtual QList<zq::wire::BatchStep> SaveChecks() { return {}; }
    // Guard steps of an audit step to newFlag (see auditDocument). The base has none.
    virtual QList<zq::wire::BatchStep> AuditChecks(int /*newFlag*/) { return {}; }
    // An edit button of a grid cell (the item picker on aBH, the price picker on DJ).
    virtual void DBGrid1EditButtonClick(const QString &fieldName);

    // ---- the other operations ----
    void MxBeforeApplyUpdates_RefeSequence();
    // "选择单据" / "引入": nothing in the base; windows that take over source documents override.
    virtual void aReferExecute() {}
    virtual void btnReferClick() {}
    // Leaving a master edit (its value already stored in the field): one listed in
    // strLookupOnExitFields with an empty text opens its lookup. Windows whose header fields
    // follow each other when one is left (amount, rate, discount) override and call the base.
    virtual void DBEditExit(const QString &fieldName);
    // The lookup of a header field (its button, a double-click, F4, or leaving it empty when it
    // is listed in strLookupOnExitFields): the supplier or warehouse picker of the window.
    virtual void FieldPicker(const QString & /*fieldName*/) {}
    void aAuditExecute();
    void aUnAuditExecute();
    virtual void aHelpExecute() {}
    void aModifyExecute();
    void Menu_CopyBillClick();
    void Menu_ExportExcelClick();
    void aFormatExecute();
    // A grid cell's colours (the base leaves them).
    virtual void DBGrid1GetCellParams(const zq::widgets::CellContext &, zq::widgets::CellStyle &) {}

    // ---- helpers for concrete windows ----
    // Sets a master field from the window's own code (the master goes into edit when it is not
    // editing). While it runs, settingMaster() is true: reactions meant for what the user types
    // into that field (a lookup by a typed number) stay out.
    void setMasterValue(const QString &fieldName, const QVariant &value);
    bool settingMaster() const { return m_settingMaster; }
    // Runs f as setMasterValue runs its set: for code that sets master fields directly.
    void asMasterSetting(const std::function<void()> &f);
    // The partner of `table` (KH or GYS) with that number into the master's ID, number and name
    // fields; false when there is none. The number reaches SQL as a parameter.
    bool takePartnerByNumber(const QString &table, const QString &idField, const QString &numberField,
                             const QString &nameField, const QString &number);
    const zq::schema::DocumentKind &kind() const { return m_kind; }
    zq::dataset::ClientDataSet *zb() const { return m_zb; }
    zq::dataset::ClientDataSet *mx() const { return m_mx; }
    // The value a line field had before the current edit (FMxOldValues); QVariant() when the
    // field does not exist.
    QVariant MxOldValue(const QString &fieldName) const;
    // Records the current value of a line field as its old value (TotalField after "E").
    void SetMxOldValue(const QString &fieldName, const QVariant &value);
    // The running-total pattern of TotalField: the master's masterField follows the difference
    // between the line's amount from its old values (FMxOldValues) and from its current ones
    // ("E" for a field in amountFields, "C"), or loses the old amount ("D").
    using LineValue = std::function<double(const QString &field)>;
    using LineAmountFn = std::function<double(const LineValue &value)>;
    void AdjustMasterTotal(const QString &kind, const QString &field, const QString &masterField,
                           const QStringList &amountFields, const LineAmountFn &amountOf);
    // Opens the item picker for the current line's aBH with a search text.
    void OpenItemPicker(const QString &text);
    // Looks the line's aBH up in HP (the number as a parameter): found, the line takes HPID,
    // aPM, aGG, aDW and DJ from priceField (empty: DJ left alone) and true is returned; not
    // found, the item picker opens with the typed text.
    bool LookupLineItem(const QString &priceField);
    // The opening of the lines query with the item's display columns ("select D.*, H.BH as
    // aBH, ... from <line table> D left join HP H on H.ID = D.HPID"), for IniRecord overrides;
    // the window adds " where D.ZBID = ? order by D.HH" and the master ID as parameter.
    QString LinesSelect() const;
    // The company's print template (fExportModalFile; a relative name is looked up beside the
    // program). A template that is set but missing is forgotten for the session: "".
    QString PrintTemplateFile() const;
    // Template rows above the output (fExportModalRow) and the page margins (fExcelPageSetup).
    int PrintTemplateRow() const;
    QString PrintPageSetup() const;
    // The audit levels (CompanyInfo) and the rights of FObjectName.
    int AuditLevels() const;
    bool Right(const QString &name) const; // "Insert", "Delete", "Auditing", "UnAudit", "Print"
    bool isViewMode() const { return FOpenMode.compare(QLatin1String("V"), Qt::CaseInsensitive) == 0; }
    // Named so they do not hide the widget's own isEnabled/setEnabled in the view.
    bool actionEnabled(const QString &action) const;
    bool actionVisible(const QString &action) const;
    void setActionEnabled(const QString &action, bool enabled);
    // The item filter the quick-entry list is opened with (" where 1=1 " plus the scope).
    QString ItemFilter() const;

    // The audit level of the current document (uFlag; 0 without one).
    int currentFlag() const;
    // The audit button's caption for a level: "审核" with one level, else "二审" ...
    QString auditCaption(int level) const;
    // The label a message names a master field by (header label, "日期", "单号", display label).
    QString labelOf(const zq::dataset::Field &field) const;

    // ---- the view's side ----
    struct ViewHooks {
        std::function<void()> stateChanged;                   // buttons, captions, status
        std::function<void(const QString &field)> focusField; // a header control or grid column
        std::function<void()> acceptClose;                    // the window closes (退出)
        std::function<void(const QString &field, const QString &text)> openItemPicker;
        std::function<void()> openPricePicker;                // the price picker for the current line's DJ
        std::function<void(const QString &field)> openLookup; // a header field's lookup
        std::function<void()> openFormat;                     // the column layout editor
        std::function<void()> exportExcel;                    // the document to a workbook
        std::function<void()> printDocument;                  // the document's print preview
        std::function<void()> showCalendar;
    };
    void attachView(QWidget *view, ViewHooks hooks);
    QWidget *view() const { return m_view; }
    // The item picker used when no view has its own (the pickers' library registers it).
    using ItemPicker = std::function<bool(ComDjPart &, const QString &field, const QString &text)>;
    static void SetItemPicker(ItemPicker picker);
    using PricePicker = std::function<bool(ComDjPart &)>;
    static void SetPricePicker(PricePicker picker);

protected:
    // Copies master fields into the lines (strZbToMxFields) and checks the line numbers.
    void applyZbToMx();
    // Null numbers to 0 and rounding to the display format, for every numeric field of ds.
    static void roundNumbers(zq::dataset::ClientDataSet &ds);
    // Whether a required field is filled: text not empty, number not 0, date not null.
    static bool isFilled(const zq::dataset::Field &field);
    void snapshotLine(zq::dataset::ClientDataSet &ds);
    void lineRule();
    void stateChanged();
    // Loads the current document again from the server (after a refused audit, a conflict).
    void reloadCurrent();
    // Sets the master and line datasets from the settings (FormShow does it).
    void bindDataSets();
    // The draft state of a new or copied document: "草稿", unsaved, editable.
    void enterDraft();
    void focusField(const QString &fieldName);
    bool levelRight(int level) const;
    void loadRights();
    static zq::session::TSystemFunctionRight *TGlobalRights();
    void moveMaster(const std::function<void(zq::dataset::ClientDataSet &)> &move);
    // The level of the document an audit or un-audit acts on (aborts without a stored one).
    int loadedLevel() const;
    // Sets uFlag (the master's checks run), sends the batch, and takes the stored level as read.
    void changeLevel(int level, const std::function<void(qint64 id, const QString &billNo)> &send);
    // A refused audit or un-audit: a document changed meanwhile is read again.
    [[noreturn]] void auditRefused(const zq::wire::RemoteError &error);

    const zq::schema::DocumentKind &m_kind;
    zq::dataset::ClientDataSet *m_zb = nullptr;
    zq::dataset::ClientDataSet *m_mx = nullptr;

private:
    void installHandlers();
    void uninstallHandlers();
    void doSave();

    QWidget *m_view = nullptr;
    ViewHooks m_hooks;
    std::unique_ptr<zq::dataset::DataSetScope> m_zbScope;
    std::unique_ptr<zq::dataset::DataSetScope> m_mxScope;
    QList<QMetaObject::Connection> m_connections;
    QStringList m_rights;      // "Insert", "Delete", "Auditing", "UnAudit", "Print"
    QStringList m_auditLevels; // the levels the user may audit ("1", "2", ...)
    QString m_zbCommandText, m_mxCommandText;
    QVariantList m_zbParams, m_mxParams;
    bool m_zbReadOnly = false;
    bool m_mxReadOnly = false;
    bool m_cancelDue = false;
    bool m_saving = false;
    bool m_noScrollCheck = false;
    bool m_shown = false;
    bool m_closed = false;
    bool m_settingMaster = false;
};

} // namespace zq::documents
