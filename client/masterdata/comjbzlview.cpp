/*
 * Builds a list window around the TfrmComJbzl part it owns: a toolbar of named actions, a caption
 * band, a grid with an optional category tree, status tabs and two pop-up menus. Every command
 * goes through run, which calls runAction with the window title and then calls syncState unless
 * the window is closing. The constructor calls FormCreate before reading anything from the part,
 * then attaches the view and installs onStateChanged so the part can ask for a resync. showEvent
 * calls FormShow on the first show only, and tree and tab signals reach the part only after that.
 * done calls FormClose once and sets m_closing; the destructor calls FormClose only if done never
 * ran.
 */
#include "client/masterdata/comjbzlview.h"

#include "client/data/sessioninfo.h"
#include "client/masterdata/frmcomjbzl.h"
#include "client/masterdata/gridcolumns.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/stdbtree.h"
#include "platform/widgets/visualsystem.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace zq::masterdata
{

using namespace zq::widgets;

ComJbzlView::ComJbzlView(std::unique_ptr<TfrmComJbzl> part, QWidget *parent)
    : QDialog(parent), m_part(std::move(part))
{
    setObjectName(QStringLiteral("frmComJbzl"));
    // FormCreate must run first, because the title, the extra commands, the columns and the size
    // divisors read below all come from the part.
    runAction(this, [this] { m_part->FormCreate(); });
    setWindowTitle(m_part->Caption);

    // ---- toolbar ----
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(look::kToolbarIconSize, look::kToolbarIconSize));
    m_toolBar->setMovable(false);
    TfrmComJbzl *p = m_part.get();
    // Each addAction call files the action in m_actions under its name. syncState later looks up
    // aFind, aModify, aSelectExit and aExit by name, so those names must stay registered.
    QAction *aModify =
        addAction("aModify", QStringLiteral("打开(&M)"), QStringLiteral("打开"), icon(StandardAction::Open),
                  QKeySequence(Qt::Key_Return), [p] { p->aModifyExecute(); });
    QAction *aNew =
        addAction("aNew", QStringLiteral("增加(&A)"), QStringLiteral("增加"), icon(StandardAction::New),
                  QKeySequence(Qt::Key_Insert), [p] { p->aNewExecute(); });
    QAction *aDel =
        addAction("aDel", QStringLiteral("删除(&D)"), QStringLiteral("删除"), icon(StandardAction::Delete),
                  QKeySequence(Qt::CTRL | Qt::Key_Delete), [p] { p->aDelExecute(); });
    QAction *aTotal =
        addAction("aTotal", QStringLiteral("统计(&T)"), QStringLiteral("统计"),
                  namedIcon(QStringLiteral("chart")), QKeySequence(Qt::Key_F6), [p] { p->aTotalExecute(); });
    QAction *aRefresh =
        addAction("aRefresh", QStringLiteral("刷新(&R)"), QStringLiteral("刷新"),
                  icon(StandardAction::Refresh), QKeySequence(Qt::Key_F5), [p] { p->aRefreshExecute(); });
    QAction *aSearch =
        addAction("aSearch", QStringLiteral("查找"), QStringLiteral("查找"), icon(StandardAction::Find),
                  QKeySequence(Qt::Key_F3), [p] { p->aSearchExecute(); });
    QAction *aAll =
        addAction("aAll", QStringLiteral("过滤"), QStringLiteral("过滤"), icon(StandardAction::Filter),
                  QKeySequence(Qt::CTRL | Qt::Key_A), [p] { p->aAllExecute(); });
    QAction *aPrint =
        addAction("aPrint", QStringLiteral("打印(&P)"), QStringLiteral("打印"), icon(StandardAction::Print),
                  QKeySequence(Qt::CTRL | Qt::Key_P), [p] { p->aPrintExecute(); });
    QAction *aExit =
        addAction("aExit", QStringLiteral("返回"), QStringLiteral("退出"), icon(StandardAction::Exit),
                  QKeySequence(Qt::Key_Escape), [p] { p->aExitExecute(); });
    // aFind gets no toolbar button and only works as a window shortcut. It passes false as
    // FormKeyDown's last argument, while key presses forwarded from the grid pass true.
    QAction *aFind = addAction("aFind", QStringLiteral("查找"), QStringLiteral("查找"), QIcon(),
                               QKeySequence(Qt::CTRL | Qt::Key_F),
                               [p] { p->FormKeyDown(Qt::Key_F, Qt::ControlModifier, false); });
    Q_UNUSED(aFind);
    // This action is built by hand rather than through addAction, so it has no shortcut and is not
    // added to the window. It enters m_actions only at the end of the toolbar block.
    auto *aSelectExit = new QAction(icon(StandardAction::Select), QStringLiteral("选中退出"), this);
    aSelectExit->setObjectName(QStringLiteral("aSelectExit"));
    aSelectExit->setIconText(QStringLiteral("选中退出"));
    connect(aSelectExit, &QAction::triggered, this,
            [this] { run([this] { m_part->btnSelectExitClick(); }); });

    m_popOut = new QMenu(this);
    m_popOut->setObjectName(QStringLiteral("PopOut"));
    m_pmnExcel = m_popOut->addAction(QStringLiteral("导出为Excel"));
    m_pmnExcel->setObjectName(QStringLiteral("pmnExcel"));
    connect(m_pmnExcel, &QAction::triggered, this, [this] { run([this] { m_part->pmnExcelClick(); }); });
    m_pmnText = m_popOut->addAction(QStringLiteral("导出为SQL文本"));
    m_pmnText->setObjectName(QStringLiteral("pmnText"));
    connect(m_pmnText, &QAction::triggered, this, [this] { run([this] { m_part->pmnTextClick(); }); });

    // widgetForAction returns nothing until the action is on the toolbar, so each call must follow
    // its m_toolBar->addAction. The result is null when the toolbar made no QToolButton.
    auto named = [this](QAction *a, const char *name) {
        if (QWidget *w = m_toolBar->widgetForAction(a))
            w->setObjectName(QLatin1String(name));
        return qobject_cast<QToolButton *>(m_toolBar->widgetForAction(a));
    };
    m_toolBar->addAction(aModify);
    m_btnModify = named(aModify, "btnModify");
    m_toolBar->addAction(aNew);
    named(aNew, "btnNew");
    m_toolBar->addAction(aDel);
    named(aDel, "btnDel");
    m_toolBar->addSeparator();
    m_toolBar->addAction(aSearch);
    named(aSearch, "btnSearch");
    m_toolBar->addAction(aAll);
    named(aAll, "btnAll");
    m_toolBar->addAction(aPrint);
    named(aPrint, "btnPrint");
    m_toolBar->addAction(aTotal);
    named(aTotal, "btnTotal");
    QList<QAction *> further;
    // Each extra command of the part gets its own action, a toolbar button and an entry in the
    // pop-up menu. The button is named "btn" plus the command name without its first character, so
    // "aCheck" becomes "btnCheck".
    for (const ListCommand &c : m_part->Commands) {
        // Indexing inserts a default entry when the part has none for this name. That way the loop
        // in syncState, which walks the part's Actions, also reaches this action.
        m_part->Actions[c.name]; // enabled and shown unless the part says otherwise
        // The function is copied into the lambda, so the action does not depend on Commands
        // staying unchanged. An empty function makes the action do nothing.
        const std::function<void()> operation = c.run;
        QAction *a = addAction(c.name.toLatin1().constData(), c.menuText, c.toolText, namedIcon(c.iconName),
                               QKeySequence(), [operation] {
                                   if (operation)
                                       operation();
                               });
        m_toolBar->addAction(a);
        named(a, ("btn" + c.name.mid(1)).toLatin1().constData());
        further << a;
    }
    m_toolBar->addSeparator();
    // The export button is a plain tool button that drops down m_popOut at once. It is not an
    // action, so it has no shortcut and never enters m_actions.
    auto *excel = new QToolButton(m_toolBar);
    excel->setObjectName(QStringLiteral("btnExcel"));
    excel->setIcon(icon(StandardAction::Export));
    excel->setText(QStringLiteral("导出"));
    excel->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    excel->setPopupMode(QToolButton::InstantPopup);
    excel->setMenu(m_popOut);
    m_toolBar->addWidget(excel);
    m_toolBar->addSeparator();
    m_toolBar->addAction(aSelectExit);
    m_btnSelectExit = named(aSelectExit, "btnSelectExit");
    m_toolBar->addAction(aExit);
    m_btnExit = named(aExit, "btnExit");
    m_actions.insert(QStringLiteral("aSelectExit"), aSelectExit);

    // ---- picture band ----
    m_band = new QFrame(this);
    m_band->setObjectName(QStringLiteral("Panel1"));
    m_band->setFixedHeight(44);
    m_band->setStyleSheet(
        QStringLiteral("QFrame#Panel1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                       "stop:0 #e8def4, stop:1 #f8f6fb); border-bottom: 1px solid #d5dde9; }"));
    m_label = new QLabel(m_part->Caption, m_band);
    m_label->setObjectName(QStringLiteral("Label1"));
    QFont bold = m_label->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    m_label->setFont(bold);
    m_label->setStyleSheet(QStringLiteral("color: #800080; background: transparent;"));
    auto *bandLayout = new QHBoxLayout(m_band);
    bandLayout->setContentsMargins(look::kWindowMargin, 0, look::kWindowMargin, 0);
    bandLayout->addWidget(m_label);
    bandLayout->addStretch(1);

    // ---- tree and grid ----
    m_tree = new TstDBTree(this);
    m_tree->setObjectName(QStringLiteral("stDBTree1"));
    m_tree->setFixedWidth(177);
    m_tree->setVisible(false);
    m_tree->setDataInfo({QStringLiteral("ItemType"), QStringLiteral("ParentCode"), QStringLiteral("TypeName"),
                         QStringLiteral("TypeName")});
    m_tree->setOptions(TTreeOptions(TTreeOption::RootNode) | TTreeOption::MutexExpand);
    // Selection changes before the first show are ignored. FilterByTreeNode receives only whether
    // the selected key is empty, not the key itself.
    connect(m_tree, &TstDBTree::selectedNodeChanged, this, [this](const QString &key) {
        if (m_shown)
            run([this, key] { m_part->FilterByTreeNode(key.isEmpty()); });
    });
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    m_grid->setTitleColor(listTitleColor());
    m_grid->setFooterColor(listFooterColor());
    m_grid->setColumns(m_part->Columns);
    // The footer row is shown only when at least one column asks for a footer. With no columns it
    // stays hidden.
    bool footer = false;
    for (const GridColumn &c : m_part->Columns)
        footer = footer || c.footer != FooterKind::None;
    m_grid->setFooterVisible(footer);
    // With this filter installed, the grid's key presses pass through eventFilter before the grid
    // handles them.
    m_grid->installEventFilter(this);
    connect(m_grid, &QAbstractItemView::doubleClicked, this,
            [this] { run([this] { m_part->gridDoubleClick(); }); });
    auto *middle = new QHBoxLayout;
    middle->setSpacing(look::kSpacing);
    middle->addWidget(m_tree);
    middle->addWidget(m_grid, 1);

    // ---- status tabs ----
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabStatus"));
    m_tabs->setShape(QTabBar::RoundedSouth);
    for (const QString &t : {QStringLiteral("全部"), QStringLiteral("草稿"), QStringLiteral("审核")})
        m_tabs->addTab(t);
    // Adding the first tab emits currentChanged with 0 while m_shown is still false, so that
    // signal never reaches the part. Later the tab index (0 全部, 1 草稿, 2 审核) goes to setStatusTab.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (m_shown)
            run([this, tab] { m_part->setStatusTab(tab); });
    });

    // ---- pop-up menu ----
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    // The menu shares the toolbar's action objects, so whatever syncState enables or hides applies
    // in both places. aRefresh has no toolbar button and appears only here.
    m_popup->addActions({aNew, aModify, aDel, aTotal, aRefresh});
    m_popup->addActions(further);
    m_popup->addSeparator();
    m_popup->addActions({aSearch, aAll});
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid reports positions in its viewport's coordinates, while the window's own request
    // further down maps from window coordinates.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popup->exec(m_grid->viewport()->mapToGlobal(pos)); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popup->exec(mapToGlobal(pos)); });

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(m_toolBar);
    top->addWidget(m_band);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(look::kGroupMargin, look::kGroupMargin, look::kGroupMargin, look::kGroupMargin);
    body->addLayout(middle, 1);
    top->addLayout(body, 1);
    top->addWidget(m_tabs);

    // A list takes two thirds of the main window's work area unless it asks for another share.
    const auto &info = zq::session::sessionInfo();
    // A zero or negative work area falls back to 1080×720. With 1080 wide and WidthDivisor 3, the
    // width is 1080 − 360 = 720. A divisor below 2 is raised to 2, which gives half the area, 540.
    const int h = info.workHeight > 0 ? info.workHeight : 720;
    const int w = info.workWidth > 0 ? info.workWidth : 1080;
    resize(w - w / std::max(2, m_part->WidthDivisor), h - h / std::max(2, m_part->HeightDivisor));

    // The part gets the grid and tree before the callback is set. The closing syncState makes the
    // widgets match the part before the window is shown.
    m_part->attachView(this, m_grid, m_tree);
    m_part->onStateChanged = [this] { syncState(); };
    syncState();
}

ComJbzlView::~ComJbzlView()
{
    // The callback is cleared first, so the FormClose below cannot call syncState on a view that
    // is being torn down.
    m_part->onStateChanged = nullptr;
    if (!m_closing)
        m_part->FormClose();
    // After this the part holds no pointers into this window's widgets. The part itself is
    // destroyed with m_part right after this body.
    m_part->attachView(nullptr, nullptr);
}

QAction *ComJbzlView::addAction(const char *name, const QString &menuText, const QString &toolText,
                                const QIcon &icon, const QKeySequence &shortcut,
                                const std::function<void()> &action)
{
    // Each action is added to the window with a window-wide shortcut. Its key therefore works
    // anywhere in the window, even for actions without a toolbar button such as aRefresh and
    // aFind.
    auto *a = new QAction(icon, menuText, this);
    a->setObjectName(QLatin1String(name));
    a->setIconText(toolText);
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WindowShortcut);
    QWidget::addAction(a);
    connect(a, &QAction::triggered, this, [this, action] { run(action); });
    m_actions.insert(QLatin1String(name), a);
    return a;
}

void ComJbzlView::run(const std::function<void()> &action)
{
    // Once done has set m_closing, the resync is skipped, so no widget state is pushed after
    // FormClose.
    runAction(this, action, windowTitle());
    if (!m_closing)
        syncState();
}

void ComJbzlView::syncState()
{
    TfrmComJbzl &p = *m_part;
    // Only names that are both in the part's Actions and in m_actions are touched; other entries
    // of the part are skipped.
    for (auto it = p.Actions.cbegin(); it != p.Actions.cend(); ++it) {
        QAction *a = m_actions.value(it.key());
        if (!a)
            continue;
        a->setVisible(it->visible);
        a->setEnabled(p.isEnabled(it.key()));
    }
    // aFind follows aSearch's enabled state, so the Ctrl+F shortcut is usable exactly when search
    // is.
    m_actions.value(QStringLiteral("aFind"))->setEnabled(p.isEnabled(QStringLiteral("aSearch")));
    const bool master = p.isMasterList();
    // The master-list layout hides the band and the status tabs and shows the SQL-text export.
    // Every other list shows the band and tabs and hides that export.
    m_band->setVisible(!p.hasMasterListLayout());
    m_tabs->setVisible(!p.hasMasterListLayout());
    m_pmnText->setVisible(p.hasMasterListLayout());
    // The button pointer can be null when the toolbar made no button, while the action is always
    // registered and is relabelled either way.
    if (m_btnModify)
        m_btnModify->setText(master ? QStringLiteral("编辑") : QStringLiteral("打开"));
    m_actions.value(QStringLiteral("aModify"))
        ->setIconText(master ? QStringLiteral("编辑") : QStringLiteral("打开"));
    // Select mode shows 选中退出 and relabels the exit action 取消退出.
    m_actions.value(QStringLiteral("aSelectExit"))->setVisible(p.FSelectMode);
    m_actions.value(QStringLiteral("aExit"))
        ->setIconText(p.FSelectMode ? QStringLiteral("取消退出") : QStringLiteral("退出"));
    m_tree->setVisible(p.UseTree);
    m_tree->setFixedWidth(p.TreeWidth);
    m_label->setText(p.Caption);
    setWindowTitle(p.Caption);
}

void ComJbzlView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent fires on every show. m_shown limits FormShow to the first one and, from then on,
    // lets tree and tab changes reach the part.
    if (m_shown)
        return;
    m_shown = true;
    run([this] { m_part->FormShow(); });
}

void ComJbzlView::done(int result)
{
    // done can be called more than once. m_closing makes FormClose run only once, and calling
    // runAction directly here skips the resync that run would add.
    if (!m_closing) {
        m_closing = true;
        runAction(
            this, [this] { m_part->FormClose(); }, windowTitle());
    }
    QDialog::done(result);
}

bool ComJbzlView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Plain Left and Right scroll the grid sideways by one step instead of moving the current
        // cell, and the part never sees them.
        if (key->modifiers() == Qt::NoModifier &&
            (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
            m_grid->horizontalScrollBar()->triggerAction(key->key() == Qt::Key_Left
                                                             ? QAbstractSlider::SliderSingleStepSub
                                                             : QAbstractSlider::SliderSingleStepAdd);
            return true;
        }
        // Any other key goes to FormKeyDown through run, which also resyncs after every key.
        // handled starts false, so the grid keeps the key unless FormKeyDown returns true.
        bool handled = false;
        const int k = key->key();
        const auto mods = key->modifiers();
        run([this, k, mods, &handled] { handled = m_part->FormKeyDown(k, mods, true); });
        if (handled)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zq::masterdata
