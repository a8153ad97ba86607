#pragma once

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasetscope.h"
#include "platform/widgets/detailpagegrids.h"
#include "wire/types.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

namespace zq::dataset
{
class ClientDataSet;
class Field;
} // namespace zq::dataset

namespace zq::masterdata
{

class ComEditView;

// The kind of control an edit dialog shows for a field.
enum class EditorKind { Line, Memo, Combo, Lookup, Date, Check, Spin, Button, Radio };

// One control of an edit dialog: the dialog's "column layout". The view builds the controls in
// this order; the first one is RzDBEdit_ID, the others are named "RzDBEdit_" + field name.
struct EditField {
    QString fieldName = {};
    QString label = {}; // caption in front of the control; empty: the field's display label
    EditorKind kind = EditorKind::Line;
    int page = 0; // 0: "基本信息"; n: the page named by Pages[n - 1]
    bool readOnly = false;
    bool wide = false;             // takes the whole row of the form (memos, long addresses)
    QStringList items = {};        // Combo: the options; Radio: the choices (truth value: true, false)
    QString lookupDataSet = {};    // Lookup: the shared dataset the options come from ("Dq")
    QString lookupKey = {};        // Lookup: its key field ("ID")
    QString lookupDisplay = {};    // Lookup: its shown field ("MC")
    QString checkText = {};        // Check: the text beside the box
    QString lookupCopyTo = {};     // Lookup: the field that takes the shown text when the key changes
    bool picker = false;           // Line: F4/Alt+Down/double-click opens the field's picker
    std::optional<int> width = {}; // fixed width in pixels
};

// The edit dialog of a master-data row, the part without display. It edits the current row of
// a shared dataset (the list's), checks required fields, rounds numbers to their display
// format, refuses duplicate names, gives new rows their ID, walks the rows with previous/next
// and saves with one apply per save. Its operations, in order, are virtual; a concrete dialog
// sets its settings in FormShow and overrides the hooks it needs. ComEditView shows it.
class TfrmComEdit
{
public:
    TfrmComEdit();
    virtual ~TfrmComEdit();
    TfrmComEdit(const TfrmComEdit &) = delete;
    TfrmComEdit &operator=(const TfrmComEdit &) = delete;

    // ---- settings (set by the caller or the concrete dialog's FormShow) ----
    QString DesignCaption = QStringLiteral("frmBaseEdit"); // the dialog's own caption
    QString FEditMode = QStringLiteral("M");               // "A", "I" or "M"
    QString FCaptionText;                                  // caption instead of the generated one
    QString FRequiredFields;                               // "BH;MC;DQID"
    QString FDuplicateCheck;                               // label + "|" + query
    QVariantList FDuplicateParams;                         // parameters of the query
    QString FIdTable;                                      // table for a new-ID default
    bool FAssignIdOnPost = false;
    QList<EditField> Fields;    // the controls, in tab order
    QStringList Pages;          // captions of the pages after "基本信息"
    bool ShowNavigation = true; // 前一, 后一 and 新增 (新增 only while adding)
    // The usual duplicate check as settings: rows of DuplicateTable whose DuplicateField equals
    // the entered value; the message starts with DuplicateLabel ("【地区】").
    QString DuplicateLabel, DuplicateTable, DuplicateField = QStringLiteral("MC");
    // A sequence number for new rows: max + 1 of SequenceField in SequenceTable (1 when empty).
    QString SequenceField, SequenceTable;
    // Read-only grids on the pages after "基本信息" (a row's history kept by other windows),
    // read when their page is turned to; the view builds them.
    QList<zq::widgets::DetailPageGrid> DetailGrids;

    // ---- state ----
    zq::dataset::ClientDataSet *FDataSet = nullptr;
    bool FWasActive = false;
    QVariantList FOldValues;
    bool FSaved = false;
    QString FSavedId, FSavedCode, FSavedName;
    QString FLastId;

    // ---- the operations, in order ----
    virtual void FormShow();
    virtual void btnInsert_NewClick();
    virtual void btnOk_NewClick();
    virtual void btnCancel_NewClick();
    // Returns true when the key was handled (and is consumed).
    virtual bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    virtual void FormClose();
    virtual void dsOnNewRecord(zq::dataset::ClientDataSet &ds);
    virtual void dsAfterInsert(zq::dataset::ClientDataSet &ds);
    virtual void dsBeforeEdit(zq::dataset::ClientDataSet &ds);
    virtual void dsBeforePost(zq::dataset::ClientDataSet &ds);
    virtual void dsAfterPost(zq::dataset::ClientDataSet &) {}
    virtual void dsBeforeScroll(zq::dataset::ClientDataSet &) {}
    virtual void dsAfterScroll(zq::dataset::ClientDataSet &) {}
    virtual void dsAfterApplyUpdates(zq::dataset::ClientDataSet &) {}
    virtual void sDataChange(zq::dataset::Field *) {}
    virtual void MyAfterApplyUpdates() {}
    // Checks of a concrete dialog that run before every save ("确定" and "新增"), after the
    // controls' text is in the fields and before the duplicate check; false stops the save
    // (the check has told the user why).
    virtual bool CheckBeforeSave() { return true; }
    // Steps that go with the row's changes in one server batch (rows of other tables that must
    // follow it, such as the users and rights of a renamed group): the save then sends the
    // row and these together or nothing. Called with the row posted; none in the base.
    virtual QList<zq::wire::BatchStep> SaveSteps(const zq::dataset::ClientDataSet &) { return {}; }
    QVariant OldValue(const QString &fieldName) const;
    // Builds FDuplicateCheck; the base builds it from the Duplicate* settings (nothing when unset).
    virtual void SetDuplicateValue();
    // A picker field's F4/Alt+Down/double-click (EditField::picker).
    virtual void FieldPicker(const QString &) {}
    // Controls beyond the field list (a grid, a picture, a button), added once the field
    // controls stand.
    virtual void CreateControls(ComEditView &) {}

    // Previous and next row (the buttons and Ctrl+PageUp/PageDown).
    void btnPrior_NewClick();
    void btnNext_NewClick();
    bool canPrior() const;
    bool canNext() const;
    // The caption FormShow chose.
    QString caption() const { return m_caption; }
    bool isAppending() const { return FEditMode == QLatin1String("A") || FEditMode == QLatin1String("I"); }
    // The duplicate check alone: true (after showing the message) when the name exists.
    bool IsDuplicate();
    // Drops the pending edit and every unsent change (cancel, and any other way of closing).
    void dropChanges();

    // ---- the view's side ----
    void attachView(QDialog *view, QList<QWidget *> controls);
    QDialog *view() const { return m_view; }
    QWidget *control(const QString &fieldName) const; // nullptr if none

protected:
    // Posts and applies the changes (the save of both buttons); aborts silently on refusal.
    void SaveChanges();
    // For MyAfterApplyUpdates of rows whose figures the documents keep (balances): each field
    // takes the value its expression has now in the table's row of the same ID; when any
    // differs from the shown one, the row is edited (ITMP + 1), posted and applied again, so
    // the dialog never shows, nor later sends back, a figure a document changed meanwhile.
    void KeepStoredValues(const QString &table, const QList<std::pair<QString, QString>> &fieldExpressions);
    void startNewRow();
    void focusFirst();
    void moveTo(bool next);
    bool isNewRow() const;

private:
    void installHandlers();
    void captureOldValues(zq::dataset::ClientDataSet &ds);
    void roundNumbers(zq::dataset::ClientDataSet &ds);
    void checkRequired(zq::dataset::ClientDataSet &ds);
    void commitControls();
    void copyLookupText(zq::dataset::Field *field);

    QPointer<QDialog> m_view;
    QList<QPointer<QWidget>> m_controls;
    std::unique_ptr<zq::dataset::DataSetScope> m_scope;
    QMetaObject::Connection m_dataChange;
    QString m_caption;
    bool m_closed = false;
};

} // namespace zq::masterdata
