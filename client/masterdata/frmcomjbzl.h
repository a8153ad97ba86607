#pragma once

#include "client/masterdata/frmcomedit.h"
#include "platform/dataset/datasetscope.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/stdbtree.h"
#include "wire/types.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

namespace zq::dataset
{
class ClientDataSet;
class Field;
} // namespace zq::dataset

namespace zq::widgets
{
class DataGrid;
class TstDBTree;
} // namespace zq::widgets

namespace zq::masterdata
{

// What a list command can be: enabled by SetButton, shown or not.
struct ListAction {
    bool visible = true;
    bool enabled = true;
    int tag = 0; // 1 disables the command for good (the window's settings)
};

// A further command of a concrete list (the toolbar after 统计, and the pop-up menu): its
// action name (also the key of its state in Actions), captions, bundled icon and operation.
struct ListCommand {
    QString name;     // "aResetPassword"
    QString menuText; // "重设密码(&W)"
    QString toolText; // "重设密码"
    QString iconName; // a bundled icon ("password")
    std::function<void()> run;
};

// The list window of a code table, the part without display: the settings of the window, the
// shared dataset it shows, and its operations in order (virtual; a concrete list sets its
// settings in FormCreate and overrides the few hooks it needs). ComJbzlView shows it.
class TfrmComJbzl
{
public:
    TfrmComJbzl();
    virtual ~TfrmComJbzl();
    TfrmComJbzl(const TfrmComJbzl &) = delete;
    TfrmComJbzl &operator=(const TfrmComJbzl &) = delete;

    // ---- settings (FormCreate of the concrete list) ----
    QString Caption = QStringLiteral("登记表");
    QString Hint;        // when set, the caption after showing
    QString FTableName;  // table of the SQL-text export
    QString DataSetName; // the shared dataset of the grid ("Dq")
    QString CommandText; // the list's query; empty: the one the dataset has
    QList<zq::widgets::GridColumn> Columns;
    bool UseTree = false; // the category tree on the left (SetTreeParam sets it up)
    zq::dataset::ClientDataSet *FTreeDataSet = nullptr; // the tree's rows
    // A tree over rows of its own: the base SetTreeParam opens TreeProvider (with
    // TreeCommandText, empty: the provider's query) in a dataset the list owns and shows the
    // tree. Its fields and options, when they are not the item categories' (ItemType,
    // ParentCode, TypeName; root node, mutually exclusive expansion).
    QString TreeProvider;
    QString TreeCommandText;
    std::optional<zq::widgets::TDataInfo> TreeFields;
    std::optional<zq::widgets::TTreeOptions> TreeOptions;
    int TreeWidth = 177; // pixels; a deeper tree with longer names asks for more
    // The window's share of the main window's work area: height h - h / d, width w - w / d.
    int HeightDivisor = 3;
    int WidthDivisor = 3;
    QString NewHint; // "A": new rows are appended, else inserted
    // Laid out as a master-data list whatever the caption says (no status tabs or picture band;
    // delete and the SQL-text export shown): lists of other tables, such as the users.
    bool MasterListLayout = false;
    // The list's edit dialog; LoadEditForm creates it as FEditForm unless an override did.
    std::function<std::unique_ptr<TfrmComEdit>()> EditDialog;
    QString ReferenceKind; // kind of the reference check on delete ("CUST", "PUR", "CK"...)
    QString ReferenceKeyField = QStringLiteral("ID");
    QHash<QString, ListAction> Actions; // by action name: aModify, aNew, aDel, aTotal, ...
    QList<ListCommand> Commands;        // further commands of the list (set in FormCreate)

    // ---- state ----
    QString FStatusFilter;
    QString FCommandText;
    bool FSelectMode = false;
    bool FSelected = false;
    std::unique_ptr<TfrmComEdit> FEditForm;
    // Picker results of the partner lists.
    QString FSelectedId, FSelectedName;

    // ---- the operations, in order ----
    virtual void SetTreeParam();
    virtual void FormClose();
    virtual void SetButton();
    virtual void LoadEditForm(const QString &mode);
    virtual void FormCreate();
    virtual void dsOnNewRecord(zq::dataset::ClientDataSet &) {}
    virtual void dsAfterScroll(zq::dataset::ClientDataSet &) {}
    virtual void sDataChange(zq::dataset::Field *) {}
    virtual void OpenDataSet();
    virtual void FormShow();
    virtual void aPreviewExecute();
    virtual void aPrintExecute();
    virtual void aPrinterSetupExecute() {}
    virtual void aExitExecute();
    virtual void aNewExecute();
    virtual void aModifyExecute();
    virtual void aDelExecute();
    virtual void aTotalExecute();
    virtual void aRefreshExecute();
    virtual void aSearchExecute();
    virtual void aAllExecute();
    virtual void FormActivate() {}
    virtual void aSetColumnExecute() {}
    virtual void aSetSortExecute() {}
    virtual void FormResize() {}
    // Returns true when the key was handled.
    virtual bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers, bool gridFocused);
    virtual void GetSearchModalValue();
    virtual void FilterByTreeNode(bool /*all*/) {}
    // Statements that go with the current row's delete in the same transaction: rows that
    // belong to it alone (an employee's photo). Called before the row is removed.
    virtual QList<zq::wire::BatchStep> DeleteSteps(const zq::dataset::ClientDataSet &) { return {}; }

    // ---- further commands ----
    void SetSelectMode(bool select) { FSelectMode = select; }
    // A double-click on the grid: chooses the row in picker mode, else opens it.
    void gridDoubleClick();
    // "选中退出": the current row is the choice.
    void btnSelectExitClick();
    // Status tabs: 0 "全部", 1 "草稿", 2 "审核".
    void setStatusTab(int tab);
    int statusTab() const { return m_statusTab; }
    // "导出为Excel": the grid export.
    void pmnExcelClick();
    // "导出为SQL文本" (asks for the file) and its writer.
    void pmnTextClick();
    void exportSqlText(const QString &fileName);
    // The text the statistics box shows.
    QString statisticsText();
    // The dialog of the SQL-text export; tests replace it. Returns the chosen name or "".
    std::function<QString(QWidget *parent, const QString &suggestedName)> chooseTextFile;

    // The integer keys of the selected tree node and of the nodes under it, `levels` deep (-1:
    // all), joined by "," for an "in (...)"; "" when no data node is selected. Keys that are not
    // integers are left out, so the list never carries text into a query.
    QString selectedTreeKeys(int levels = -1) const;

    // Whether the caption makes this a master-data list or a picker.
    bool isMasterList() const;
    // Whether the list is laid out as one (the caption or MasterListLayout).
    bool hasMasterListLayout() const { return MasterListLayout || isMasterList(); }
    zq::dataset::ClientDataSet *dataSet() const { return m_dataSet; }
    ListAction &action(const QString &name) { return Actions[name]; }
    bool isEnabled(const QString &name) const;
    bool isVisible(const QString &name) const;

    // ---- the view's side ----
    void attachView(QDialog *view, zq::widgets::DataGrid *grid, zq::widgets::TstDBTree *tree = nullptr);
    zq::widgets::TstDBTree *tree() const;
    QDialog *view() const { return m_view; }
    zq::widgets::DataGrid *grid() const { return m_grid; }
    // The view's hook to bring its controls in line with the state (buttons, caption).
    std::function<void()> onStateChanged;

protected:
    // The shared dataset the window shows; set by FormShow from DataSetName unless a concrete
    // list set it before.
    zq::dataset::ClientDataSet *m_dataSet = nullptr;
    // Statement of the guard step a delete carries ("" when the list has no reference kind).
    QString deleteGuardSql() const;

private:
    void stateChanged();

    QPointer<QDialog> m_view;
    QPointer<zq::widgets::DataGrid> m_grid;
    QPointer<QWidget> m_tree;
    std::unique_ptr<zq::dataset::DataSetScope> m_scope;
    std::unique_ptr<zq::dataset::ClientDataSet> m_treeData; // the rows of TreeProvider
    QMetaObject::Connection m_dataChange;
    QString m_savedCommandText; // the dataset's own text, given back on close
    QVariantList m_savedParams;
    bool m_textSaved = false;
    int m_statusTab = 0;
    bool m_closed = false;
};

} // namespace zq::masterdata
