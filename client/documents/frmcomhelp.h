#pragma once

#include "client/masterdata/frmcomjbzl.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariantList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zq::documents
{

// A filter edit of a picker: its hint names the list column; "%" first means "contains",
// otherwise "begins with".
struct HelpFilter {
    QString objectName; // "Edit1"
    QString label;      // "编  号"
    QString hint;       // "%BH"
    QString text;       // what the user typed
};

// A check box of a picker that restricts to rows whose yes/no column is set.
struct HelpCheck {
    QString objectName; // "cbMaterial"
    QString caption;    // "物料"
    QString field;      // "IsMaterial"
    bool checked = false;
};

// The generic picker, the part without display: a list (the list framework's dataset, query,
// edit dialog and reference-checked delete) with filter edits, which writes the chosen row
// into the caller's target dataset and never saves anything itself. ComHelpView shows it.
class TfrmComHelp : public zq::masterdata::TfrmComJbzl
{
public:
    TfrmComHelp();
    ~TfrmComHelp() override;

    // ---- settings ----
    QString SelectText; // the list query without condition and order ("select * from SRZCLB")
    QString OrderText;  // " order by BH"
    QList<HelpFilter> Filters;
    QList<HelpCheck> Checks;
    QString FindCaption = QStringLiteral("查找");
    QString ShowAllCaption;     // a command that clears every filter ("显示全部货品"); empty: none
    QString TreeCaption;        // over the tree at the left ("货品类别")
    bool AddToDocument = false; // "添加到单据" and "全添到单据"
    // A panel under the list about the current row ("库存列表："); its dataset is the picker's.
    QString DetailCaption;
    QList<zq::widgets::GridColumn> DetailColumns;
    zq::dataset::ClientDataSet *FDetailDataSet = nullptr;

    // ---- the caller's settings ----
    zq::dataset::ClientDataSet *FTargetDataSet = nullptr;
    QString FTargetFields; // "aBH"; ";"-separated
    QString FSourceFields; // "BH"; same order, an empty position: the same name
    QString FSearchText;   // initial text of the first filter edit

    // ---- results ----
    QString FSelectedCode; // BH of the chosen row (FSelectedId, FSelectedName: ID, MC)
    bool canOk() const { return m_canOk; }

    // ---- the operations, in order ----
    void OpenDataSet() override; // SetParam, then OpenData
    virtual void OpenData();
    virtual void SetParam() {}
    virtual void btnDelClick();
    void FormShow() override;
    // The whole condition ("" or " where ..."), GetFilter's conditions and the filter edits'.
    virtual QString SetFilter(QVariantList &params);
    // Enter in a filter edit: "查找".
    virtual void SetFilter_KeyDown();
    // The conditions of the concrete picker besides the filter edits.
    virtual QStringList GetFilter(QVariantList &params);
    virtual void btnOkClick();
    virtual void dsAfterOpen();
    void dsAfterScroll(zq::dataset::ClientDataSet &ds) override;
    virtual void btnNewClick();
    virtual void btnModifyClick();
    void LoadEditForm(const QString &mode) override;
    virtual void DBGrid1DblClick();

    // "添加到单据" (the current row) and "全添到单据" (every listed row).
    virtual void btnAddClick();
    virtual void btnAddAllClick();
    // The commands besides: "显示全部…" clears the filters and checks and reopens.
    void showAll();
    void FormClose() override;
    void GetSearchModalValue() override;

protected:
    // Writes the current list row into the current target row (edit state), by the field lists.
    void writeTarget();
    // Appends one target line for the current list row and posts it.
    void addCurrentToTarget();

private:
    bool m_canOk = false;
    bool m_wasActive = false;
};

// The view of a picker: filter edits and checks with "查找" on top, the list (with the tree at
// its left when the picker has one and the detail panel under it), the buttons under them.
class ComHelpView : public QDialog
{
    Q_OBJECT
public:
    explicit ComHelpView(std::unique_ptr<TfrmComHelp> part, QWidget *parent = nullptr);
    ~ComHelpView() override;

    TfrmComHelp &part() { return *m_part; }
    zq::widgets::DataGrid *grid() const { return m_grid; }
    zq::widgets::DataGrid *detailGrid() const { return m_detail; }
    zq::widgets::TstDBTree *tree() const { return m_tree; }
    QLineEdit *filterEdit(int index) const { return m_edits.value(index); }
    QCheckBox *check(int index) const { return m_checks.value(index); }
    QPushButton *button(const QString &objectName) const;
    void done(int result) override;
    // Brings the controls in line with the part (filter texts, OK state).
    void syncState();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(const std::function<void()> &action);
    void readFilters();
    void placeAtLeftEdge();

    std::unique_ptr<TfrmComHelp> m_part;
    zq::widgets::DataGrid *m_grid = nullptr;
    zq::widgets::DataGrid *m_detail = nullptr;
    zq::widgets::TstDBTree *m_tree = nullptr;
    QWidget *m_treePanel = nullptr;
    QList<QLineEdit *> m_edits;
    QList<QCheckBox *> m_checks;
    bool m_shown = false;
    bool m_closing = false;
};

} // namespace zq::documents
