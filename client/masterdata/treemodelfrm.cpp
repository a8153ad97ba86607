/*
 * Builds the tree code-table dialog around a TreeModelPart it owns: a toolbar of named actions,
 * and a splitter holding the tree and a two-page control with the grid list and the detail
 * editors, all bound to the part's data set. Each toolbar command goes through run, which calls
 * runAction with the window title and then refreshes the enabled state of the actions. Button
 * state also follows the data set's stateChanged and scrolled signals. Selecting a tree node
 * reports its key, text and depth to the part, which then moves the row. The part reaches back
 * through its focusField callback, which the destructor clears. The data opens on the first show,
 * and closing asks the part to confirm first.
 */
#include "client/masterdata/treemodelfrm.h"

#include "client/data/sessioninfo.h"
#include "client/masterdata/frmfindpublic.h"
#include "client/masterdata/gridcolumns.h"
#include "client/masterdata/kingfilterdialog.h"
#include "client/masterdata/searchitemtypefrm.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbbuttonedit.h"
#include "platform/widgets/dbcheckbox.h"
#include "platform/widgets/dblineedit.h"
#include "platform/widgets/gridexport.h"
#include "platform/widgets/gridprinter.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/pagecontrol.h"
#include "platform/widgets/stdbtree.h"
#include "platform/widgets/visualsystem.h"

#include <QAction>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq::masterdata
{

using zq::dataset::ClientDataSet;
using zq::widgets::StandardAction;

// The part is moved in before any widget is built, because every action and control below reads
// its settings or its data set.
TTreeModelFrm::TTreeModelFrm(std::unique_ptr<TreeModelPart> part, QWidget *parent)
    : QDialog(parent), m_part(std::move(part))
{
    const TreeModelSettings &s = m_part->settings();
    setObjectName(QStringLiteral("TTreeModelFrm"));
    setWindowTitle(s.caption);
    ClientDataSet *ds = &m_part->dataSet();

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(zq::widgets::look::kToolbarIconSize, zq::widgets::look::kToolbarIconSize));
    using zq::widgets::icon;
    // Insert shows the detail page (index 1) before appending, so the new row is typed where the
    // editors are.
    addAction(QStringLiteral("acInsert"), QStringLiteral("增加"), icon(StandardAction::New),
              QKeySequence(Qt::CTRL | Qt::Key_N), [this] {
                  m_pages->setCurrentIndex(1);
                  m_part->insert();
              });
    // Editing has no operation of its own here: it only shows the detail page.
    addAction(QStringLiteral("acModify"), QStringLiteral("编辑"), icon(StandardAction::Edit), {},
              [this] { m_pages->setCurrentIndex(1); });
    addAction(QStringLiteral("acSave"), QStringLiteral("保存"), icon(StandardAction::Save),
              QKeySequence(Qt::CTRL | Qt::Key_S), [this] { m_part->save(); });
    addAction(QStringLiteral("asCancelDS"), QStringLiteral("取消"), icon(StandardAction::Cancel), {},
              [this] { m_part->cancel(); });
    addAction(QStringLiteral("acDelete"), QStringLiteral("删除"), icon(StandardAction::Delete),
              QKeySequence(Qt::CTRL | Qt::Key_D), [this] { m_part->remove(); });
    m_toolBar->addSeparator();
    addAction(QStringLiteral("acPrior"), QStringLiteral("前条"), icon(StandardAction::Previous),
              QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { m_part->prior(); });
    addAction(QStringLiteral("acNext"), QStringLiteral("后条"), icon(StandardAction::Next),
              QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { m_part->next(); });
    m_toolBar->addSeparator();
    // Print previews the grid with the window title as its heading.
    addAction(QStringLiteral("acPrint"), QStringLiteral("打印"), icon(StandardAction::Print),
              QKeySequence(Qt::CTRL | Qt::Key_P), [this] {
                  zq::widgets::GridPrintOptions options;
                  options.title = windowTitle();
                  zq::widgets::GridPrinter(*m_grid, options).preview(this);
              });
    addAction(QStringLiteral("acSearch"), QStringLiteral("查找"), icon(StandardAction::Find), {},
              [this] { TfrmFindPublic::findInGrid(*m_grid, this); });
    addAction(QStringLiteral("acAll"), QStringLiteral("过滤"), icon(StandardAction::Filter), {},
              [this] { TKingFilterDialog::filterGrid(*m_grid, this); });
    // Export is a menu on its own tool button rather than a toolbar action. Its action is stored
    // in m_actions by hand so that updateButtons can enable it by name like the others.
    auto *popOut = new QMenu(this);
    popOut->setObjectName(QStringLiteral("PopOut"));
    QAction *excel = popOut->addAction(QStringLiteral("导出为Excel"));
    excel->setObjectName(QStringLiteral("pmnExcel"));
    // Runs through run, so errors are reported and the buttons refreshed as for every other
    // command.
    connect(excel, &QAction::triggered, this,
            [this] { run([this] { zq::widgets::exportGrid(*m_grid, this, windowTitle()); }); });
    m_actions.insert(QStringLiteral("pmnExcel"), excel);
    auto *exportButton = new QToolButton(m_toolBar);
    exportButton->setObjectName(QStringLiteral("btnExcel"));
    exportButton->setIcon(icon(StandardAction::Export));
    exportButton->setText(QStringLiteral("数据导出"));
    exportButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    exportButton->setMenu(popOut);
    m_exportButton = exportButton;
    m_toolBar->addWidget(exportButton);
    m_toolBar->addSeparator();
    // Select-and-exit records the chosen row before closing the data set, because the row is read
    // from the open data set. m_closing is set so that a later reject closes straight away.
    addAction(QStringLiteral("aSelectExit"), QStringLiteral("选中退出"), icon(StandardAction::Select), {},
              [this] {
                  m_part->choose();
                  m_part->close();
                  m_closing = true;
                  accept();
              });
    addAction(QStringLiteral("acReturn"), QStringLiteral("返回"), icon(StandardAction::Exit),
              QKeySequence(Qt::Key_Escape), [this] { returnCommand(); });
    // Stays hidden until setSelectMode turns picker mode on.
    m_actions.value(QStringLiteral("aSelectExit"))->setVisible(false);

    m_tree = new zq::widgets::TstDBTree(this);
    m_tree->setObjectName(QStringLiteral("stDBTree1"));
    // The root node and the tracking of node and data changes are always added to whatever options
    // the settings ask for.
    m_tree->setOptions(s.treeOptions | zq::widgets::TTreeOption::RootNode |
                       zq::widgets::TTreeOption::TraceNodeChange | zq::widgets::TTreeOption::TraceDataChange);
    m_tree->setDataInfo(s.tree);
    m_tree->setDataSet(ds);
    connect(m_tree, &zq::widgets::TstDBTree::selectedNodeChanged, this,
            [this](const QString &key) { onNodeChanged(key); });
    // Only a warning is shown here: a row under edit keeps the tree from moving to another node.
    connect(m_tree, &zq::widgets::TstDBTree::selectionRefused, this, [this] {
        zq::widgets::messages().warning(QStringLiteral("数据处于编辑状态，不能移动节点！"), {}, this);
    });

    m_grid = new zq::widgets::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setDataSet(ds);
    m_grid->setColumns(s.columns);
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    m_grid->setTitleColor(listTitleColor());
    // In picker mode a double-click triggers the select action, so it also runs through run.
    // Otherwise it opens the detail page.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_part->selectMode())
            m_actions.value(QStringLiteral("aSelectExit"))->trigger();
        else
            m_pages->setCurrentIndex(1);
    });

    m_pages = new zq::widgets::PageControl(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // The grid sits in a page of its own, so it keeps its name.
    auto *listPage = new QWidget(this);
    auto *listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_grid);
    m_pages->addPage(listPage, QStringLiteral("列表"), QStringLiteral("TabSheet1"));
    m_pages->addPage(buildDetails(), QStringLiteral("详细资料"), QStringLiteral("TabSheet2"));

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_tree);
    split->addWidget(m_pages);
    split->setStretchFactor(1, 1);
    // Starts at 200 and 600 pixels wide; the pages take any extra width because of their stretch
    // factor of 1.
    split->setSizes({200, 600});

    // As in the list windows: the toolbar runs along the top edge, the contents sit inside it.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    auto *body = new QVBoxLayout;
    const int m = zq::widgets::look::kGroupMargin;
    body->setContentsMargins(m, m, m, m);
    body->addWidget(split, 1);
    layout->addLayout(body, 1);

    // Lets the part put focus on a field's editor when it refuses a row. The destructor clears it.
    m_part->focusField = [this](const QString &field) { focusField(field); };
    // Buttons follow the data set itself, not only commands, so an edit begun by typing or a move
    // made in the grid also refreshes them.
    connect(ds, &ClientDataSet::stateChanged, this, [this] { updateButtons(); });
    connect(ds, &ClientDataSet::scrolled, this, [this] { updateButtons(); });

    // Two thirds of the main window's usable area.
    const auto &session = zq::session::sessionInfo();
    // Example: a 1200×900 work area gives 800×600. An unknown area (0) falls back to 1080×720,
    // giving 720×480, which the max calls also keep as the smallest size.
    const int h = session.workHeight > 0 ? session.workHeight : 720;
    const int w = session.workWidth > 0 ? session.workWidth : 1080;
    resize(std::max(w - w / 3, 720), std::max(h - h / 3, 480));
    updateButtons();
}

// Members are destroyed before the QDialog base deletes its child widgets, so the part and its
// data set go first. The callback is cleared and the tree and grid are unbound here so that
// nothing points at the dead data set.
TTreeModelFrm::~TTreeModelFrm()
{
    m_part->focusField = nullptr;
    m_tree->setDataSet(nullptr);
    m_grid->setDataSet(nullptr);
}

// Creates an action named name, runs its operation through run, and places it on the toolbar. The
// toolbar button is named "btn" plus name, and the action is returned and stored in m_actions
// under name.
QAction *TTreeModelFrm::addAction(const QString &name, const QString &text, const QIcon &icon,
                                  const QKeySequence &key, const std::function<void()> &operation)
{
    auto *a = new QAction(icon, text, this);
    a->setObjectName(name);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        // The shortcut is limited to this window and its children, so it never fires in another
        // open window.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    connect(a, &QAction::triggered, this, [this, operation] { run(operation); });
    m_toolBar->addAction(a);
    if (QWidget *button = m_toolBar->widgetForAction(a))
        button->setObjectName(QStringLiteral("btn") + name);
    // Also added to the dialog, so the shortcut works wherever focus sits in the window, not only
    // on the toolbar.
    QDialog::addAction(a);
    m_actions.insert(name, a);
    return a;
}

// One form row per detail field of the settings, with the kind choosing the control. A check box
// carries its own caption, so its row label is empty. A parent field is read-only text whose
// button opens the picker.
QWidget *TTreeModelFrm::buildDetails()
{
    const TreeModelSettings &s = m_part->settings();
    ClientDataSet *ds = &m_part->dataSet();
    auto *page = new QWidget(this);
    auto *outer = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(zq::widgets::look::kFormRowSpacing);
    for (const TreeDetailField &d : s.details) {
        QWidget *editor = nullptr;
        switch (d.kind) {
        case TreeDetailField::Kind::Code:
        case TreeDetailField::Kind::Text: {
            auto *edit = new zq::widgets::DbLineEdit(page);
            edit->bind(ds, d.field);
            editor = edit;
            form->addRow(d.label + QStringLiteral("："), edit);
            break;
        }
        case TreeDetailField::Kind::Parent: {
            auto *edit = new zq::widgets::DbButtonEdit(page);
            edit->bind(ds, d.field);
            edit->lineEdit()->setReadOnly(true);
            connect(edit, &zq::widgets::DbButtonEdit::buttonClicked, this,
                    [this] { run([this] { pickParent(); }); });
            editor = edit;
            form->addRow(d.label + QStringLiteral("："), edit);
            break;
        }
        case TreeDetailField::Kind::Check: {
            auto *box = new zq::widgets::DbCheckBox(d.label, page);
            box->bind(ds, d.field);
            editor = box;
            form->addRow(QString(), box);
            break;
        }
        }
        editor->setObjectName(QStringLiteral("ed") + d.field);
        editor->setMaximumWidth(320);
        // Keyed in upper case, so editorOf finds the control whatever case the caller uses.
        m_editors.insert(d.field.toUpper(), editor);
    }
    outer->addLayout(form);
    outer->addStretch();
    return page;
}

void TTreeModelFrm::run(const std::function<void()> &operation)
{
    // The buttons are refreshed after every operation, since the operation may have changed the
    // data set's state or row.
    zq::widgets::runAction(this, operation, windowTitle());
    updateButtons();
}

void TTreeModelFrm::updateButtons()
{
    const ClientDataSet &ds = m_part->dataSet();
    const bool editing = ds.isActive() && ds.isEditing();
    const bool rows = ds.isActive() && !ds.isEmpty();
    const auto set = [this](const char *name, bool on) {
        if (QAction *a = m_actions.value(QLatin1String(name)))
            a->setEnabled(on);
    };
    set("acSave", editing);
    set("asCancelDS", editing);
    set("acInsert", !editing && ds.isActive());
    set("acDelete", !editing && rows);
    set("acPrint", !editing);
    set("acSearch", !editing);
    set("acAll", !editing);
    set("pmnExcel", !editing);
    // The export button is a widget, not an action, so it is enabled directly.
    if (m_exportButton)
        m_exportButton->setEnabled(!editing);
    set("acModify", !editing && rows);
    set("acPrior", rows && ds.recNo() > 1);
    set("acNext", rows && ds.recNo() < ds.recordCount());
}

void TTreeModelFrm::onNodeChanged(const QString &key)
{
    // Level counts steps up to the root node: the root is 0, its child 1, a grandchild 2. With no
    // node selected the text is empty and the level is 0.
    QTreeWidgetItem *node = m_tree->selectedNode();
    int level = 0;
    for (QTreeWidgetItem *p = node; p && p != m_tree->rootNode(); p = p->parent())
        ++level;
    // The part is told about the node before nodeClicked runs, so an insert made afterwards takes
    // this node as its parent.
    m_part->setSelectedNode(key, node ? node->text(0) : QString(), level);
    zq::widgets::runAction(
        this, [&] { m_part->nodeClicked(key); }, windowTitle());
}

// Opens a modal picker of the settings' kind. Only an accepted choice writes the key and text into
// the row.
void TTreeModelFrm::pickParent()
{
    TSearchItemTypeFrm picker(this);
    picker.setKind(m_part->settings().pickerKind);
    if (picker.exec() == QDialog::Accepted)
        m_part->setParent(picker.FChosenKey, picker.FChosenText);
}

// Does nothing for an unknown field. Otherwise it shows the detail page first, since every editor
// lives there.
void TTreeModelFrm::focusField(const QString &field)
{
    QWidget *editor = editorOf(field);
    if (!editor)
        return;
    m_pages->setCurrentIndex(1);
    // A button edit takes focus in its inner text field.
    if (auto *button = qobject_cast<zq::widgets::DbButtonEdit *>(editor))
        button->lineEdit()->setFocus();
    else
        editor->setFocus();
}

void TTreeModelFrm::setSelectMode(bool on)
{
    m_part->setSelectMode(on);
    QAction *select = m_actions.value(QStringLiteral("aSelectExit"));
    select->setVisible(on);
    select->setText(QStringLiteral("选中退出"));
    m_actions.value(QStringLiteral("acReturn"))
        ->setText(on ? QStringLiteral("取消退出") : QStringLiteral("返回"));
}

// Only the first show opens the data. Later shows, after a hide, keep the rows and the selection
// as they were.
void TTreeModelFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_opened)
        return;
    m_opened = true;
    m_pages->setCurrentIndex(0);
    zq::widgets::runAction(
        this,
        [this] {
            m_part->open();
            m_tree->expandAll();
            m_tree->setFocus();
            // The root is selected when the settings ask for it or when the current row has no
            // node; otherwise the current row's node is.
            if (m_part->settings().selectRootOnShow || !m_tree->nodeOfCurrentRow())
                m_tree->selectRoot();
            else
                m_tree->setCurrentItem(m_tree->nodeOfCurrentRow());
        },
        windowTitle());
    updateButtons();
}

// If the user declines, the window stays open. Otherwise the part closes, after saving if there
// were changes, and m_closing lets any later reject pass straight through.
void TTreeModelFrm::returnCommand()
{
    if (!m_part->confirmClose())
        return;
    m_part->close();
    m_closing = true;
    QDialog::reject();
}

// Esc and the close button arrive here. They go through run so that a failed save is reported,
// unless the window is already closing.
void TTreeModelFrm::reject()
{
    if (m_closing) {
        QDialog::reject();
        return;
    }
    run([this] { returnCommand(); });
}

} // namespace zq::masterdata
