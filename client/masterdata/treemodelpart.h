#pragma once

#include "platform/dataset/clientdataset.h"
#include "platform/widgets/datagridmodel.h"
#include "platform/widgets/stdbtree.h"
#include "wire/types.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace zq::masterdata
{

// One edit control of a tree window's page "详细资料".
struct TreeDetailField {
    enum class Kind {
        Code,   // the key the user types (enabled while a row is new or edited)
        Text,   // a text edit
        Parent, // a button edit over the parent's name; the button opens the tree picker
        Check,  // a check box
    };
    QString field;
    QString label;
    Kind kind = Kind::Text;
};

// What a concrete tree window is: one row of this table.
struct TreeModelSettings {
    QString caption;             // window caption
    QString objectName;          // the window's menu entry (permission object)
    QString provider;            // the provider of the window's own dataset
    zq::widgets::TDataInfo tree; // key, parent key, node text, sort field
    zq::widgets::TTreeOptions treeOptions;
    QString parentNameField;      // the parent's name shown in the row ("ParentName")
    QString pickerKind;           // kind of the parent picker (TSearchItemTypeFrm)
    QString codeTable;            // table whose key the user types; empty: no duplicate-code check
    QString duplicateCodeMessage; // refusal of a code another row has
    QStringList requiredFields;   // "字段 [label] 不能为空！" when empty, in this order
    QList<zq::widgets::GridColumn> columns;
    QList<TreeDetailField> details;
    QString referenceKind;           // CheckReferenced kind before a delete; empty: none
    QString referenceMessage;        // the refusal of a delete the guard step finds referenced
    bool parentFromSelection = true; // a new row hangs under the selected node
    bool selectRootOnShow = false;   // else the node of the current row is selected when shown
};

// The half of a tree window that has no display: its dataset (the window's own, on the
// settings' provider), its settings and its operations. The view (TTreeModelFrm) runs each
// command through one operation; a concrete window (TItemTypeFrm, TDepartFrm, TPub_ProjectFrm)
// is its settings and a few hook overrides.
//
//   open()     commandText -> the dataset opens (its handlers run the hooks below)
//   insert()   canInsert -> the dataset appends -> afterInsert
//   post       required fields -> checkRecord -> the dataset posts -> the changes are applied;
//              a refused apply: saveFailed (the row is edited again with its old code)
//   remove()   node without children -> checkDelete -> question -> the row is deleted and
//              sent in one batch with the guard steps of deleteGuards
//   nodeClicked(key)   tree source 0: LocateTreeNode; 1: TreeNodeChanged
//   choose()   GetSearchModalValue (picker mode)
class TreeModelPart
{
public:
    explicit TreeModelPart(TreeModelSettings settings);
    virtual ~TreeModelPart();
    TreeModelPart(const TreeModelPart &) = delete;
    TreeModelPart &operator=(const TreeModelPart &) = delete;

    const TreeModelSettings &settings() const { return m_settings; }
    zq::dataset::ClientDataSet &dataSet() { return *m_dataSet; }
    const zq::dataset::ClientDataSet &dataSet() const { return *m_dataSet; }

    // ---- what the tree shows (the view keeps it current) ----
    void setSelectedNode(const QString &key, const QString &text, int level);
    QString selectedKey() const { return m_selectedKey; }
    QString selectedText() const { return m_selectedText; }
    int selectedLevel() const { return m_selectedLevel; } // 0 root, 1 top level, ...
    // Whether a row names the key as its parent.
    bool hasChildren(const QString &key) const;

    // ---- operations ----
    void open();
    void close();
    void nodeClicked(const QString &key);
    void insert();
    void save();
    void cancel();
    // Deletes the selected node's row after the checks and the question.
    void remove();
    void prior();
    void next();
    // The "返回" question: true when the window may close (saving first when asked to).
    bool confirmClose();
    // The parent chosen with the picker.
    void setParent(const QString &key, const QString &text);
    bool isEditing() const;
    bool hasChanges() const;

    // ---- picker mode ----
    void setSelectMode(bool on) { m_selectMode = on; }
    bool selectMode() const { return m_selectMode; }
    void choose();
    bool chosen() const { return m_chosen; }
    QString selectedName() const { return m_selectedName; }
    QString selectedId() const { return m_selectedId; }

    // The view focuses the control of a field when a rule asks for it.
    std::function<void(const QString &field)> focusField;

    // The tree source: 0 the tree shows the window's dataset; 1 another dataset.
    int treeSource() const { return m_treeSource; }
    // The key the row had before the current edit ("" for a new row).
    QString oldKey() const { return m_oldKey; }

protected:
    // Hooks, in slot order.
    virtual void GetSearchModalValue();
    virtual void LocateTreeNode(const QString &key);
    virtual void TreeNodeChanged(const QString &key) { Q_UNUSED(key) }

    // The dataset's command text (empty: the provider's own).
    virtual QString commandText() { return {}; }
    // Refuses a new row (message and Abort) where the tree's selection does not allow one.
    virtual void canInsert() {}
    // Defaults of a new row: ZT false, the selected node as parent.
    virtual void afterInsert(zq::dataset::ClientDataSet &ds);
    // Checks beyond the required fields (the base: the code is not another row's).
    virtual void checkRecord(zq::dataset::ClientDataSet &ds);
    // After a refused save: the row is edited again with its old code.
    virtual void saveFailed(zq::dataset::ClientDataSet &ds);
    // Refuses a delete (message and Abort): the base runs CheckReferenced with the settings' kind.
    virtual void checkDelete(const QVariant &key);
    // Guard steps sent with a delete so that a reference added meanwhile still refuses it.
    virtual QList<zq::wire::BatchStep> deleteGuards(const QVariant &key);

    // Shows a refusal and abandons the action; the focus goes to the field.
    [[noreturn]] void refuse(const QString &message, const QString &field = {});
    QString labelOf(const QString &field) const;
    QString m_oldKey;
    int m_treeSource = 0;
    QString m_selectedName; // picker results
    QString m_selectedId;

private:
    // A pending edit is saved or dropped, as the user answers, before moving to another row.
    void settleEditBeforeMove();
    void installHandlers();
    void beforePost(zq::dataset::ClientDataSet &ds);
    void afterPost(zq::dataset::ClientDataSet &ds);
    void applyDelete(const QVariant &key);

    TreeModelSettings m_settings;
    std::unique_ptr<zq::dataset::ClientDataSet> m_dataSet;
    QString m_selectedKey;
    QString m_selectedText;
    int m_selectedLevel = 0;
    bool m_selectMode = false;
    bool m_chosen = false;
    bool m_applying = false;
    zq::dataset::ClientDataSet::Bookmark m_postedRow = 0; // the row the last apply sent
};

} // namespace zq::masterdata
