/*
 * Builds and runs the document window: a dialog over the ComDjPart logic whose master dataset zb
 * and lines dataset mx it binds to a title strip, a header panel and a grid. The constructor makes
 * the toolbar, menus, grid and quick entry, and gives ViewHooks to attachView so the logic can ask
 * the view to sync, focus, pick, print or close. The first showEvent runs FormCreate, then binds
 * datasets and builds header and grid. Each user action passes through run, after which syncState
 * copies the Actions table and edit flags onto widgets; done and the destructor share m_closing.
 */
#include "client/documents/frmcomdj.h"

#include "client/data/data.h"
#include "client/data/sessioninfo.h"
#include "client/documents/amountcell.h"
#include "client/documents/documentwindowfactory.h"
#include "client/documents/frmcomhelp.h"
#include "client/documents/frmselectitem.h"
#include "client/documents/frmselectprice.h"
#include "client/documents/itemquickentry.h"
#include "client/masterdata/comeditview.h"
#include "client/masterdata/editorfactory.h"
#include "client/masterdata/frmtablecolumnsedit.h"
#include "client/masterdata/gridcolumns.h"
#include "client/masterdata/tablecolumnlayout.h"
#include "platform/dataset/clientdataset.h"
#include "platform/office/sheetprinter.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/dbedits.h"
#include "platform/widgets/dbradiogroup.h"
#include "platform/widgets/gridexport.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/visualsystem.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionViewItem>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq::documents
{

using namespace zq::widgets;

namespace
{

// A header control draws as an underlined blank of a paper form.
const char *kUnderlined = "border: none; border-bottom: 1px solid #7a8699; background: transparent;";

} // namespace

TfrmComDj::TfrmComDj(const zq::schema::DocumentKind &kind, QWidget *parent) : QDialog(parent), ComDjPart(kind)
{
    setObjectName(QStringLiteral("frmComDj"));
    // Caption may still be empty here; the first showEvent sets the title again from Caption.
    setWindowTitle(Caption.isEmpty() ? QStringLiteral("单据") : Caption);

    // ---- toolbar ----
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(look::kToolbarIconSize, look::kToolbarIconSize));
    m_toolBar->setMovable(false);
    // named adds the action to a bar and gives the button Qt made for it an object name, so
    // buttons can be found by name.
    auto named = [this](QToolBar *bar, QAction *a, const char *name) {
        bar->addAction(a);
        if (QWidget *w = bar->widgetForAction(a))
            w->setObjectName(QLatin1String(name));
    };
    // Each addAction also stores the action in m_actions under its name. syncState uses that name
    // as the key to match entries of Actions.
    QAction *aPrior = addAction("aPrior", QStringLiteral("前单"), icon(StandardAction::Previous),
                                QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { aPriorExecute(); });
    QAction *aNext = addAction("aNext", QStringLiteral("后单"), icon(StandardAction::Next),
                               QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { aNextExecute(); });
    QAction *aNew = addAction("aNew", QStringLiteral("新增(&N)"), icon(StandardAction::New),
                              QKeySequence(Qt::CTRL | Qt::Key_N), [this] { aNewExecute(); });
    QAction *aSave = addAction("aSave", QStringLiteral("保存(&S)"), icon(StandardAction::Save),
                               QKeySequence(Qt::CTRL | Qt::Key_S), [this] { aSaveExecute(); });
    QAction *aCancel = addAction("aCancel", QStringLiteral("取消(&C)"), icon(StandardAction::Cancel), {},
                                 [this] { aCancelExecute(); });
    QAction *aDel = addAction("aDel", QStringLiteral("整单删除(&D)"), icon(StandardAction::Delete),
                              QKeySequence(Qt::CTRL | Qt::Key_D), [this] { aDelExecute(); });
    QAction *aInsert = addAction("aInsert", QStringLiteral("增加项目(&A)"), icon(StandardAction::AddRow),
                                 QKeySequence(Qt::Key_Insert), [this] { aInsertExecute(); });
    QAction *aDelete = addAction("aDelete", QStringLiteral("删除项目(&E)"), icon(StandardAction::RemoveRow),
                                 QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { aDeleteExecute(); });
    QAction *aAudit = addAction("aAudit", QStringLiteral("审核"), icon(StandardAction::Audit), {},
                                [this] { aAuditExecute(); });
    QAction *aUnAudit = addAction("aUnAudit", QStringLiteral("反审"), icon(StandardAction::UnAudit), {},
                                  [this] { aUnAuditExecute(); });
    QAction *aModify = addAction("aModify", QStringLiteral("修改"), icon(StandardAction::Edit), {},
                                 [this] { aModifyExecute(); });
    QAction *aFormat = addAction("aFormat", QStringLiteral("格式"), icon(StandardAction::Settings), {},
                                 [this] { aFormatExecute(); });
    QAction *aPrint = addAction("aPrint", QStringLiteral("打印(&P)"), icon(StandardAction::Print),
                                QKeySequence(Qt::CTRL | Qt::Key_P), [this] { aPrintExecute(); });
    QAction *aPreview = addAction("aPreview", QStringLiteral("退出"), icon(StandardAction::Exit), {},
                                  [this] { aPreviewExecute(); });
    // aExit gets no toolbar button; it is reached through its Escape shortcut, which addAction
    // registers on the dialog.
    addAction("aExit", QStringLiteral("退出"), icon(StandardAction::Exit), QKeySequence(Qt::Key_Escape),
              [this] { aExitExecute(); });
    QAction *aRefer = addAction("aRefer", QStringLiteral("引入"), icon(StandardAction::Import), {},
                                [this] { aReferExecute(); });
    QAction *aFirst = addAction("aFirst", QStringLiteral("第一张单(&F)"), icon(StandardAction::First),
                                QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { aFirstExecute(); });
    QAction *aLast = addAction("aLast", QStringLiteral("最后一张单(&L)"), icon(StandardAction::Last),
                               QKeySequence(Qt::CTRL | Qt::Key_End), [this] { aLastExecute(); });
    addAction("aCalendar", QStringLiteral("万年历(&C)"), QIcon(), {}, [this] { aCalendarExecute(); });
    addAction("aCalculator", QStringLiteral("计算器(&A)"), QIcon(), QKeySequence(Qt::Key_F11),
              [this] { aCalculatorExecute(); });
    addAction("aHelp", QStringLiteral("帮助"), icon(StandardAction::Help), QKeySequence(Qt::Key_F1),
              [this] { aHelpExecute(); });
    // The toolbar's short captions under the pictures.
    aNew->setIconText(QStringLiteral("新增"));
    aSave->setIconText(QStringLiteral("保存"));
    aCancel->setIconText(QStringLiteral("取消"));
    aDel->setIconText(QStringLiteral("删除"));
    aInsert->setIconText(QStringLiteral("增行"));
    aDelete->setIconText(QStringLiteral("删行"));
    aPrint->setIconText(QStringLiteral("打印"));

    named(m_toolBar, aPrior, "btnPrior");
    named(m_toolBar, aNext, "btnNext");
    m_toolBar->addSeparator();
    named(m_toolBar, aNew, "btnNew");
    named(m_toolBar, aSave, "btnSave");
    named(m_toolBar, aCancel, "btnCancel");
    named(m_toolBar, aDel, "btnDel");
    m_toolBar->addSeparator();
    named(m_toolBar, aInsert, "btnInsert");
    named(m_toolBar, aDelete, "btnDelete");
    m_toolBar->addSeparator();
    named(m_toolBar, aAudit, "btnAudit");
    named(m_toolBar, aUnAudit, "btnUnAudit");
    named(m_toolBar, aModify, "btnModify");
    m_toolBar->addSeparator();
    named(m_toolBar, aFormat, "btnFormat");

    // "操作": copy, export, choose source documents.
    m_popupOpt = new QMenu(this);
    m_popupOpt->setObjectName(QStringLiteral("PopupOpt"));
    QAction *copy = m_popupOpt->addAction(icon(StandardAction::Copy), QStringLiteral("复制单据"));
    copy->setObjectName(QStringLiteral("Menu_CopyBill"));
    // Menu entries also go through run, so each is followed by syncState like the toolbar actions.
    connect(copy, &QAction::triggered, this, [this] { run([this] { Menu_CopyBillClick(); }); });
    // Kept in m_actions so syncState can show, hide and enable it from the Actions table.
    m_actions.insert(QStringLiteral("Menu_CopyBill"), copy);
    QAction *excel = m_popupOpt->addAction(icon(StandardAction::Export), QStringLiteral("导出Excel"));
    excel->setObjectName(QStringLiteral("Menu_ExportExcel"));
    connect(excel, &QAction::triggered, this, [this] { run([this] { Menu_ExportExcelClick(); }); });
    m_actions.insert(QStringLiteral("Menu_ExportExcel"), excel);
    // Kept so syncState can hide this separator together with Menu_Ref.
    m_menuRefSeparator = m_popupOpt->addSeparator();
    m_menuRefSeparator->setObjectName(QStringLiteral("Menu_1"));
    QAction *ref = m_popupOpt->addAction(QStringLiteral("选择单据"));
    ref->setObjectName(QStringLiteral("Menu_Ref"));
    // Choosing source documents from the menu triggers aRefer rather than a handler of its own.
    connect(ref, &QAction::triggered, aRefer, &QAction::trigger);
    m_actions.insert(QStringLiteral("Menu_Ref"), ref);
    m_btnRefer = new QToolButton(m_toolBar);
    m_btnRefer->setObjectName(QStringLiteral("btnRefer"));
    m_btnRefer->setIcon(icon(StandardAction::Properties));
    m_btnRefer->setText(QStringLiteral("操作"));
    m_btnRefer->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // A click opens the menu at once, and the button has no action of its own. syncState enables
    // it through the btnRefer entry.
    m_btnRefer->setPopupMode(QToolButton::InstantPopup);
    m_btnRefer->setMenu(m_popupOpt);
    m_toolBar->addWidget(m_btnRefer);
    named(m_toolBar, aPrint, "btnPrint");
    m_toolBar->addSeparator();
    named(m_toolBar, aPreview, "btnPreview");

    // The record navigator at the right end.
    m_navBar = new QToolBar(this);
    m_navBar->setObjectName(QStringLiteral("ToolBar2"));
    m_navBar->setIconSize(QSize(look::kSmallIconSize, look::kSmallIconSize));
    m_navBar->setMovable(false);
    aFirst->setToolTip(QStringLiteral("第一张单"));
    aPrior->setToolTip(QStringLiteral("上一张单"));
    aNext->setToolTip(QStringLiteral("下一张单"));
    aLast->setToolTip(QStringLiteral("最后一张单"));
    m_navBar->addAction(aFirst);
    m_navBar->addAction(aPrior);
    m_navBar->addAction(aNext);
    m_navBar->addAction(aLast);
    m_navBar->setObjectName(QStringLiteral("DBNavigator1"));
    auto *controlBar = new QHBoxLayout;
    controlBar->setContentsMargins(0, 0, 0, 0);
    // The main toolbar takes the spare width, and the navigator keeps its size at the right end.
    controlBar->addWidget(m_toolBar, 1);
    controlBar->addWidget(m_navBar, 0, Qt::AlignRight | Qt::AlignVCenter);

    // ---- title ----
    m_title = new QFrame(this);
    m_title->setObjectName(QStringLiteral("pTitle"));
    m_titleLabel = new QLabel(m_title);
    m_titleLabel->setObjectName(QStringLiteral("Label1"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    QFont big = m_titleLabel->font();
    big.setBold(true);
    // The title is 1.6 times the default point size, bold and underlined.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setUnderline(true);
    m_titleLabel->setFont(big);
    m_titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(look::headingColor().name()));
    m_billDate = new DbDateEdit(m_title);
    m_billDate->setObjectName(QStringLiteral("BillDate"));
    m_billNo = new DbLineEdit(m_title);
    m_billNo->setObjectName(QStringLiteral("DBEditBillNo"));
    m_billNo->setReadOnly(true); // the number is never typed
    // The width is that sample text's width plus 24 pixels, so a number of that length shows whole
    // in the read-only edit.
    m_billNo->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("CS2026120001")) + 24);
    auto *dateLabel = new QLabel(QStringLiteral("日期"), m_title);
    dateLabel->setObjectName(QStringLiteral("lblBillDate"));
    auto *noLabel = new QLabel(QStringLiteral("单号"), m_title);
    noLabel->setObjectName(QStringLiteral("lblBillNo"));
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(dateLabel);
    titleRow->addWidget(m_billDate);
    titleRow->addStretch(1);
    titleRow->addWidget(noLabel);
    titleRow->addWidget(m_billNo);
    auto *titleLayout = new QVBoxLayout(m_title);
    titleLayout->setContentsMargins(look::kWindowMargin, look::kGroupMargin, look::kWindowMargin, 0);
    titleLayout->setSpacing(look::kFormRowSpacing);
    titleLayout->addWidget(m_titleLabel);
    titleLayout->addLayout(titleRow);
    // The title controls are registered under upper-case field names like the header ones, so
    // control and focusField find them. syncState locks the date and leaves the number alone.
    m_controls.insert(QStringLiteral("RQ"), m_billDate);
    m_controls.insert(QStringLiteral("DJBH"), m_billNo);

    // ---- header ----
    m_panel3 = new QFrame(this);
    m_panel3->setObjectName(QStringLiteral("Panel3"));
    m_headerLayout = new QGridLayout(m_panel3);
    m_headerLayout->setContentsMargins(look::kWindowMargin, look::kGroupMargin, look::kWindowMargin,
                                       look::kGroupMargin);
    m_headerLayout->setHorizontalSpacing(look::kSpacing);
    m_headerLayout->setVerticalSpacing(look::kFormRowSpacing);
    // syncState reads StatusText again after every action.
    m_status = new QLabel(StatusText, m_panel3);
    m_status->setObjectName(QStringLiteral("pStatus"));
    QFont bold = m_status->font();
    bold.setBold(true);
    m_status->setFont(bold);
    m_status->setStyleSheet(QStringLiteral("color: red;"));

    // ---- lines ----
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setTitleColor(zq::masterdata::listTitleColor());
    m_grid->setFooterColor(zq::masterdata::listFooterColor());
    m_grid->setEnterMovesToNextColumn(true);
    m_grid->setAppendOnLastRow(true);
    // The dialog filters the grid's keys, so typing in the item number column can open the quick
    // entry.
    m_grid->installEventFilter(this);
    connect(m_grid, &DataGrid::editButtonClicked, this, [this](int column) {
        // The handler receives the field name, not the grid position of the column.
        const QString field = m_grid->columnAt(column).fieldName;
        run([this, field] { DBGrid1EditButtonClick(field); });
    });
    connect(m_grid, &DataGrid::currentColumnChanged, this, [this](int) {
        // Moving to another column hides a quick entry that is shown but does not hold the focus.
        if (m_quickEntry && m_quickEntry->isVisible() && !m_quickEntry->hasFocus())
            m_quickEntry->hide();
    });
    m_grid->setCellStyleHook(
        [this](const CellContext &cell, CellStyle &style) { DBGrid1GetCellParams(cell, style); });
    m_grid->cellPaintHook = [this](QPainter *painter, const QStyleOptionViewItem &option,
                                   const CellContext &cell) {
        // Returns true only when it painted the cell itself, for numeric fields that isAmountField
        // accepts. Every other cell is left to the grid's own painting.
        if (!cell.field || !isAmountField(cell.field->fieldName()) || !cell.field->isNumeric())
            return false;
        const QVariant value =
            m_grid->dataSet() ? m_grid->dataSet()->valueAt(cell.row, cell.field->index()) : QVariant();
        // The text colour follows the selection, so the amount stays readable on the highlight,
        // which is filled first.
        const QColor text = option.state.testFlag(QStyle::State_Selected)
                                ? option.palette.color(QPalette::HighlightedText)
                                : option.palette.color(QPalette::Text);
        if (option.state.testFlag(QStyle::State_Selected))
            painter->fillRect(option.rect, option.palette.highlight());
        paintAmountCell(painter, option.rect.adjusted(0, 0, -1, 0), value.toDouble(), text);
        return true;
    };
    m_gridMenu = new QMenu(this);
    m_gridMenu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *addLine = m_gridMenu->addAction(QStringLiteral("增加明细(&A)"));
    addLine->setObjectName(QStringLiteral("mnuAddLine"));
    connect(addLine, &QAction::triggered, aInsert, &QAction::trigger);
    QAction *removeLine = m_gridMenu->addAction(QStringLiteral("删除明细(&E)"));
    removeLine->setObjectName(QStringLiteral("mnuDeleteLine"));
    connect(removeLine, &QAction::triggered, aDelete, &QAction::trigger);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this, addLine, removeLine](const QPoint &pos) {
                // Both entries reflect the grid's read-only state and the two actions at the
                // moment the menu opens.
                const bool editable = !m_grid->isReadOnly();
                addLine->setEnabled(editable && action(QStringLiteral("aInsert"))->isEnabled());
                removeLine->setEnabled(editable && action(QStringLiteral("aDelete"))->isEnabled());
                m_gridMenu->exec(m_grid->viewport()->mapToGlobal(pos));
            });

    // As a child of the viewport it shares the coordinates that visualRect gives in eventFilter,
    // so it can sit exactly over a cell.
    m_quickEntry = new ItemQuickEntry(m_grid->viewport());
    connect(m_quickEntry, &ItemQuickEntry::itemChosen, this, [this](const QString &number) {
        // The focus returns to the grid before the number is written, and the current column then
        // moves to SL if the grid has that column.
        m_grid->setFocus();
        run([this, number] {
            zq::dataset::ClientDataSet *lines = mx();
            // Nothing is written without a lines dataset or into a read-only one.
            if (!lines || lines->isReadOnly())
                return;
            if (!lines->isEditing())
                lines->edit();
            // The current line is put into edit first if needed, then aBH takes the chosen number.
            lines->fieldByName(QStringLiteral("aBH")).setAsString(number);
            const int sl = m_grid->findColumn(QStringLiteral("SL"));
            if (sl >= 0)
                m_grid->setCurrentColumn(sl);
        });
    });
    connect(m_quickEntry, &ItemQuickEntry::closed, this, [this] { m_grid->setFocus(); });

    auto *panel1 = new QFrame(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    auto *body = new QVBoxLayout(panel1);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_title);
    body->addWidget(m_panel3);
    auto *gridBox = new QVBoxLayout;
    gridBox->setContentsMargins(look::kGroupMargin, look::kGroupMargin, look::kGroupMargin,
                                look::kGroupMargin);
    gridBox->addWidget(m_grid);
    body->addLayout(gridBox, 1);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addLayout(controlBar);
    top->addWidget(panel1, 1);

    // The hooks are how ComDjPart reaches this window. acceptClose maps to reject, which in Qt
    // calls done and so passes through FormCloseQuery.
    ViewHooks hooks;
    hooks.stateChanged = [this] { syncState(); };
    hooks.focusField = [this](const QString &field) { focusField(field); };
    hooks.acceptClose = [this] { reject(); };
    hooks.openFormat = [this] { openFormat(); };
    hooks.openItemPicker = [this](const QString &field, const QString &text) { openItemPicker(field, text); };
    hooks.openPricePicker = [this] { openPricePicker(); };
    hooks.showCalendar = [this] { showCalendar(); };
    hooks.printDocument = [this] { printDocument(); };
    hooks.exportExcel = [this] { exportDocument(); };
    attachView(this, hooks);
}

TfrmComDj::~TfrmComDj()
{
    // The dialog hides itself while it is destroyed; a header edit losing the focus then must
    // not call back into the half-destroyed window (nor into a concrete window's handlers).
    // Closing below cancels pending edits of the shared datasets: the window's own controls
    // must not hear of it either, their filters may ask the concrete window, which is gone.
    for (QObject *child : findChildren<QObject *>()) {
        // Cuts every connection from a child to this window, and from zb and mx to each child,
        // before anything closes.
        QObject::disconnect(child, nullptr, this, nullptr);
        if (zb())
            QObject::disconnect(zb(), nullptr, child, nullptr);
        if (mx())
            QObject::disconnect(mx(), nullptr, child, nullptr);
    }
    // Detaching the hooks stops the logic from reaching the view through them during the FormClose
    // below.
    attachView(nullptr, {});
    // FormClose runs here only if done has not already run it.
    if (!m_closing)
        ComDjPart::FormClose();
}

void TfrmComDj::applyRequest(const DocumentWindowRequest &request)
{
    // An empty mode opens as M; any other mode is upper-cased, so v behaves as V.
    FOpenMode = request.openMode.isEmpty() ? QStringLiteral("M") : request.openMode.toUpper();
    bSingleBill = request.singleBill;
}

QAction *TfrmComDj::addAction(const char *name, const QString &text, const QIcon &icon,
                              const QKeySequence &shortcut, const std::function<void()> &run)
{
    auto *a = new QAction(icon, text, this);
    a->setObjectName(QLatin1String(name));
    QString shortText = text;
    // The short caption drops the mnemonic. For 保存(&S), removing (& gives 保存S), and the pattern
    // then removes S) at the end, leaving 保存.
    shortText.remove(QStringLiteral("(&")).remove(QRegularExpression(QStringLiteral("[A-Z]\\)$")));
    a->setIconText(shortText);
    a->setShortcut(shortcut);
    // The shortcut works anywhere in this dialog but not in other windows.
    a->setShortcutContext(Qt::WindowShortcut);
    // Added to the dialog itself, so actions without a toolbar button still answer their
    // shortcuts.
    QWidget::addAction(a);
    // Every trigger goes through run rather than calling the handler directly.
    connect(a, &QAction::triggered, this, [this, run] { this->run(run); });
    m_actions.insert(QLatin1String(name), a);
    return a;
}

void TfrmComDj::run(const std::function<void()> &action)
{
    runAction(this, action, windowTitle());
    // syncState follows every action, whether or not it succeeded, unless closing has begun.
    if (!m_closing)
        syncState();
}

QWidget *TfrmComDj::control(const QString &fieldName) const
{
    // Keys are upper-cased on insert and on lookup, so any spelling of a field name matches. An
    // unknown name gives null.
    return m_controls.value(fieldName.toUpper()).data();
}

void TfrmComDj::buildHeader()
{
    zq::session::TData *data = zq::session::TData::instance();
    int row = 0;
    int col = 0;
    // Each header column takes two layout columns, the label at c*2 and the editor at c*2+1, and
    // only editor columns stretch. HeaderColumns below 1 counts as 1.
    const int perRow = std::max(1, HeaderColumns);
    for (int c = 0; c < perRow; ++c)
        m_headerLayout->setColumnStretch(c * 2 + 1, 1);
    for (const HeaderField &f : std::as_const(HeaderFields)) {
        using zq::masterdata::EditorKind;
        const zq::masterdata::Editor plain = zq::masterdata::createPlainEditor(f, m_panel3, 48);
        QWidget *w = plain.widget;
        DbControl *c = plain.control;
        // createPlainEditor builds the kinds it knows. For lookup, button and line kinds it
        // returns no widget, and the switch below builds them.
        if (!w) {
            switch (f.kind) {
            case EditorKind::Lookup: {
                auto *e = new DbLookupCombo(m_panel3);
                // Without data or a known dataset name, the lookup stays unbound. Key and display
                // fields default to ID and MC.
                if (data && !f.lookupDataSet.isEmpty())
                    if (zq::dataset::ClientDataSet *lookup = data->dataSet(f.lookupDataSet)) {
                        // A closed lookup dataset is opened here through runAction.
                        if (!lookup->isActive())
                            runAction(this, [lookup] { lookup->open(); });
                        e->setLookup(lookup, f.lookupKey.isEmpty() ? QStringLiteral("ID") : f.lookupKey,
                                     f.lookupDisplay.isEmpty() ? QStringLiteral("MC") : f.lookupDisplay);
                    }
                if (!f.lookupCopyTo.isEmpty()) {
                    // The chosen row's shown text goes into the master's display column too (the
                    // name beside the key), so checks and the grid see it at once.
                    const QString copyTo = f.lookupCopyTo;
                    connect(e, &DbLookupCombo::keyChosen, this, [this, e, copyTo](const QVariant &) {
                        run([this, e, copyTo] {
                            if (zq::dataset::Field *target = zb() ? zb()->findField(copyTo) : nullptr) {
                                // The master is put into edit first, so the copied text is stored
                                // as a change of the current record.
                                if (!zb()->isEditing())
                                    zb()->edit();
                                target->setAsString(e->currentText());
                            }
                        });
                    });
                }
                w = e;
                c = e;
                break;
            }
            case EditorKind::Button: {
                auto *e = new DbButtonEdit(m_panel3);
                const QString name = f.fieldName;
                // The button runs FieldPicker for the field, and leaving the edit runs DBEditExit.
                // The line edit below does the same through a double-click.
                connect(e, &DbButtonEdit::buttonClicked, this,
                        [this, name] { run([this, name] { FieldPicker(name); }); });
                connect(e, &DbButtonEdit::editingFinished, this,
                        [this, name] { run([this, name] { DBEditExit(name); }); });
                e->lineEdit()->setStyleSheet(QLatin1String(kUnderlined));
                w = e;
                c = e;
                break;
            }
            case EditorKind::Line: {
                auto *e = new DbLineEdit(m_panel3);
                const QString name = f.fieldName;
                connect(e, &DbLineEdit::doubleClicked, this,
                        [this, name] { run([this, name] { FieldPicker(name); }); });
                connect(e, &QLineEdit::editingFinished, this,
                        [this, name] { run([this, name] { DBEditExit(name); }); });
                e->setStyleSheet(QLatin1String(kUnderlined));
                w = e;
                c = e;
                break;
            }
            default: // made above
                break;
            }
        }
        // Every header control is named RzDBEdit_ plus its field name, whichever branch made it.
        w->setObjectName(QStringLiteral("RzDBEdit_") + f.fieldName);
        c->bind(zb(), f.fieldName);
        if (auto *radio = qobject_cast<DbRadioGroup *>(w))
            radio->setItems(f.items);
        if (f.readOnly)
            c->setBindingReadOnly(true);
        if (f.width)
            w->setFixedWidth(*f.width);
        QString caption = f.label;
        if (caption.isEmpty() && zb())
            if (const zq::dataset::Field *field = zb()->findField(f.fieldName))
                caption = field->displayLabel();
        // A wide field never shares a row: a row already begun is closed first. The field then
        // spans perRow*2-1 columns after its label; with 3 per row it takes layout columns 1 to 5.
        if (f.wide && col != 0) {
            ++row;
            col = 0;
        }
        // Check boxes carry their own caption, so they get no separate label.
        if (!caption.isEmpty() && f.kind != zq::masterdata::EditorKind::Check) {
            auto *label = new QLabel(caption, m_panel3);
            label->setObjectName(QStringLiteral("lbl") + f.fieldName);
            label->setBuddy(w);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_headerLayout->addWidget(label, row, col * 2);
        }
        m_headerLayout->addWidget(w, row, col * 2 + 1, 1, f.wide ? perRow * 2 - 1 : 1);
        m_controls.insert(f.fieldName.toUpper(), w);
        // A wide field ends its row; others move right and wrap after perRow. With 2 per row, the
        // third plain field starts row 1 at column 0.
        if (f.wide || ++col >= perRow) {
            ++row;
            col = 0;
        }
    }
    if (col != 0)
        ++row;
    // The concrete window adds its own controls to the same panel and layout.
    CreateHeaderControls(m_panel3, m_headerLayout);
    // The status sits at the right of the header's first row.
    m_headerLayout->addWidget(m_status, 0, perRow * 2, Qt::AlignRight | Qt::AlignTop);
}

void TfrmComDj::buildGrid()
{
    m_grid->setDataSet(mx());
    m_grid->setColumns(Columns);
    bool footer = false;
    // The footer shows if any column has a footer kind other than None.
    for (const GridColumn &c : std::as_const(Columns))
        footer = footer || c.footer != FooterKind::None;
    m_grid->setFooterVisible(footer);
}

void TfrmComDj::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show builds the window; later shows change nothing here.
    if (m_shown)
        return;
    m_shown = true;
    setWindowTitle(Caption);
    m_titleLabel->setText(Caption.trimmed());
    // Two thirds of the work area is too small for a document: it takes h - h/5 by w - w/4.
    const auto &info = zq::session::sessionInfo();
    // The work area is reduced by 50 and 20 pixels, or taken as 700 by 1100 when unknown. A 1030
    // by 1900 area gives h 980 and w 1880, so the window is 1410 by 784. It is never smaller than
    // 760 by 520.
    const int h = info.workHeight > 0 ? info.workHeight - 50 : 700;
    const int w = info.workWidth > 0 ? info.workWidth - 20 : 1100;
    resize(std::max(w - w / 4, 760), std::max(h - h / 5, 520));
    // FormCreate has its own runAction, and its result is not checked; the binding step runs after
    // it.
    runAction(
        this, [this] { FormCreate(); }, windowTitle());
    const ActionResult shown = runAction(
        this,
        [this] {
            // Datasets are bound before controls bind to zb and mx, and the header and grid are
            // built before FormShow. applyTableColumns comes last, so the saved column layout
            // applies to the final grid columns.
            bindDataSets();
            m_billDate->bind(zb(), QStringLiteral("RQ"));
            m_billNo->bind(zb(), QStringLiteral("DJBH"));
            m_billNo->setBindingReadOnly(true);
            buildHeader();
            buildGrid();
            FormShow();
            zq::masterdata::applyTableColumns(*m_grid, FObjectName);
            // The quick entry is loaded only for lines with aBH and outside view mode. eventFilter
            // requires isLoaded, so otherwise typing never opens it.
            if (mx() && mx()->findField(QStringLiteral("aBH")) && !isViewMode())
                m_quickEntry->load(ItemFilter());
        },
        windowTitle());
    // A failed step still syncs the actions, but no control gets the focus.
    if (shown == ActionResult::Failed) {
        // Without its datasets the window cannot show anything.
        syncState();
        return;
    }
    syncState();
    // Outside view mode the date takes the focus, if it is visible and enabled.
    if (m_billDate->isVisible() && m_billDate->isEnabled() && !isViewMode())
        m_billDate->setFocus();
}

void TfrmComDj::syncState()
{
    // Each Actions entry with a matching QAction sets its visibility and, through actionEnabled,
    // its enabled state. Entries without a widget are skipped.
    for (auto it = Actions.cbegin(); it != Actions.cend(); ++it) {
        QAction *a = m_actions.value(it.key());
        if (!a)
            continue;
        a->setVisible(it->visible);
        a->setEnabled(actionEnabled(it.key()));
    }
    if (QAction *audit = m_actions.value(QStringLiteral("aAudit"))) {
        // The audit button's text and icon text both follow the caption the logic keeps in
        // Actions.
        const QString caption = Actions.value(QStringLiteral("aAudit")).caption;
        audit->setText(caption);
        audit->setIconText(caption);
    }
    m_menuRefSeparator->setVisible(actionVisible(QStringLiteral("Menu_Ref")));
    m_btnRefer->setEnabled(actionEnabled(QStringLiteral("btnRefer")));
    m_status->setText(StatusText);
    // The date follows only the panel flag and view mode, while other header controls also need
    // FHeaderEditable. The number is skipped, so its read-only binding stays.
    const bool editable = FPanelEditable && !isViewMode();
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        auto *c = dynamic_cast<DbControl *>(it.value().data());
        if (!c || it.value() == m_billNo)
            continue;
        c->setLocked(it.value() == m_billDate ? !editable : !(editable && FHeaderEditable));
    }
    const bool gridLocked = FGridReadOnly || isViewMode();
    // Edit buttons are rewritten only when the locked state flips. Unlocking restores each
    // column's button from Columns by field name in any case, and a column absent from Columns
    // gets none.
    if (gridLocked != m_gridLocked) {
        // A locked grid shows no pickers' buttons in its cells.
        m_gridLocked = gridLocked;
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            GridColumn column = m_grid->columnAt(c);
            EditButtonStyle button = EditButtonStyle::None;
            for (const GridColumn &own : std::as_const(Columns))
                if (own.fieldName.compare(column.fieldName, Qt::CaseInsensitive) == 0)
                    button = own.editButton;
            const EditButtonStyle wanted = gridLocked ? EditButtonStyle::None : button;
            if (column.editButton != wanted) {
                column.editButton = wanted;
                m_grid->updateColumn(c, column);
            }
        }
    }
    m_grid->setReadOnly(gridLocked);
    m_grid->setRowSelect(isViewMode());
    // A single-bill window has no navigation between documents.
    m_navBar->setEnabled(!bSingleBill);
    // In view mode aPreview is enabled whatever actionEnabled returned above.
    if (isViewMode())
        m_actions.value(QStringLiteral("aPreview"))->setEnabled(true);
}

void TfrmComDj::focusField(const QString &fieldName)
{
    // Header and title controls take precedence. A hidden control gets no focus, and the grid is
    // not tried then; only unknown names are looked up among the grid columns.
    if (QWidget *w = control(fieldName)) {
        if (w->isVisible())
            w->setFocus();
        return;
    }
    const int column = m_grid->findColumn(fieldName);
    if (column >= 0) {
        m_grid->setCurrentColumn(column);
        if (m_grid->isVisible())
            m_grid->setFocus();
    }
}

void TfrmComDj::openFormat()
{
    // Modal editor of the grid's columns, stored under FObjectName.
    zq::masterdata::TfrmTableColumnsEdit editor;
    editor.FCaptionText = QStringLiteral("格式");
    editor.FTableName = FObjectName;
    editor.FGrid = m_grid;
    zq::masterdata::execEditDialog(editor, this);
}

void TfrmComDj::openItemPicker(const QString &field, const QString &text)
{
    // "选择货品" over the lines: the chosen item's number goes into the line's field, and the
    // window's own lookup on that field fills the rest.
    ComHelpView view(std::make_unique<TfrmSelectItem>(), this);
    TfrmComHelp &picker = view.part();
    // The picker copies the chosen item's BH into the given field of the current line.
    picker.FTargetDataSet = mx();
    picker.FTargetFields = field;
    picker.FSourceFields = QStringLiteral("BH");
    picker.FSearchText = text;
    // The checks named cbMaterial and cbProduct start from PickMaterial and PickProduct; other
    // checks keep their own state.
    for (HelpCheck &check : picker.Checks) {
        if (check.objectName == QLatin1String("cbMaterial"))
            check.checked = PickMaterial;
        else if (check.objectName == QLatin1String("cbProduct"))
            check.checked = PickProduct;
    }
    view.exec();
}

void TfrmComDj::openPricePicker()
{
    zq::dataset::ClientDataSet *lines = mx();
    // A price needs lines with aBH. The line's item number and current DJ seed the dialog.
    if (!lines || !lines->findField(QStringLiteral("aBH")))
        return;
    TFrmSelectPrice dialog(this);
    dialog.setItem(lines->fieldByName(QStringLiteral("aBH")).asString(),
                   lines->fieldByName(QStringLiteral("DJ")).asString());
    // The chosen price goes into DJ of the line current when it is chosen, which is put into edit
    // if needed.
    dialog.onPriceChosen = [lines](const QString &, const QString &price) {
        if (!lines->isEditing())
            lines->edit();
        lines->fieldByName(QStringLiteral("DJ")).setAsString(price);
    };
    dialog.exec();
}

void TfrmComDj::showCalendar()
{
    // One calendar for the window's life, shown again on each use.
    auto *calendar = findChild<QDialog *>(QStringLiteral("frmCalendar"));
    if (!calendar) {
        calendar = new QDialog(this);
        calendar->setObjectName(QStringLiteral("frmCalendar"));
        calendar->setWindowTitle(QStringLiteral("万年历"));
        auto *widget = new QCalendarWidget(calendar);
        widget->setObjectName(QStringLiteral("Calendar"));
        auto *layout = new QVBoxLayout(calendar);
        layout->addWidget(widget);
    }
    if (auto *widget = calendar->findChild<QCalendarWidget *>())
        widget->setSelectedDate(QDate::currentDate());
    calendar->show();
    calendar->raise();
}

// ---- print and export ------------------------------------------------------------------------

namespace
{

// The text a header control shows; false for controls that show none (check boxes, radios).
bool shownText(const QWidget *w, QString *text, bool *isLabel)
{
    *isLabel = false;
    // A label loses its & mnemonic marker and is marked as a label.
    if (const auto *label = qobject_cast<const QLabel *>(w)) {
        *text = label->text().remove(QLatin1Char('&'));
        *isLabel = true;
        return true;
    }
    // A combo box is tested before the inner-edit fallback below, because an editable combo
    // contains a QLineEdit of its own.
    if (const auto *combo = qobject_cast<const QComboBox *>(w)) {
        *text = combo->currentText();
        return true;
    }
    if (const auto *edit = qobject_cast<const QLineEdit *>(w)) {
        *text = edit->text();
        return true;
    }
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w)) {
        *text = spin->text();
        return true;
    }
    // Check boxes and radio buttons show no text and are left out of the print.
    if (qobject_cast<const QAbstractButton *>(w))
        return false;
    if (const auto *inner = w->findChild<QLineEdit *>()) { // an edit with a button
        *text = inner->text();
        return true;
    }
    return false;
}

} // namespace

QList<zq::office::TCell> TfrmComDj::headerCells() const
{
    using zq::office::TCell;
    QList<TCell> cells;
    // The date and the number first: a printed document names itself.
    cells << TCell{0, -1, QStringLiteral("日期"), true} << TCell{1, -1, m_billDate->text(), false}
          << TCell{2, -1, QStringLiteral("单号"), true} << TCell{3, -1, m_billNo->text(), false};
    // Panel3 by position: the layout row is the top, the layout column the left.
    for (int i = 0; i < m_headerLayout->count(); ++i) {
        QWidget *w = m_headerLayout->itemAt(i)->widget();
        // Hidden widgets and the status label are skipped.
        if (!w || w == m_status || w->isHidden())
            continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        // Spans are read but not used, so a wide field counts only by its first column.
        m_headerLayout->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        TCell cell{column, row, {}, false};
        if (shownText(w, &cell.Text, &cell.IsLabel))
            cells << cell;
    }
    return cells;
}

zq::office::ReportGrid TfrmComDj::reportGrid() const
{
    zq::office::ReportGrid out;
    zq::dataset::ClientDataSet *ds = m_grid->dataSet();
    out.active = ds && ds->isActive();
    if (!out.active)
        return out;
    // All rows are fetched first, so the report holds every line, not only those loaded so far.
    if (!ds->allFetched())
        ds->fetchAll();
    QList<int> shown; // grid columns in their shown order
    const QHeaderView *header = m_grid->horizontalHeader();
    // The header's visual order is turned into logical column indexes, so the report keeps the
    // user's column order, and hidden columns are left out.
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (c >= 0 && c < m_grid->columnCount() && !m_grid->isColumnHidden(c))
            shown << c;
    }
    QList<const zq::dataset::Field *> fields;
    for (int c : std::as_const(shown)) {
        const GridColumn column = m_grid->columnAt(c);
        const zq::dataset::Field *field = ds->findField(column.fieldName);
        fields << field;
        // An empty column title falls back to the field's display label.
        out.columns << zq::office::ReportColumn{
            column.title.isEmpty() && field ? field->displayLabel() : column.title, column.fieldName};
    }
    const DataGridModel *model = m_grid->gridModel();
    for (int r = 0, rows = ds->recordCount(); r < rows; ++r) {
        QVariantList line;
        for (int i = 0; i < shown.size(); ++i) {
            const zq::dataset::Field *field = fields.at(i);
            // Numbers go out as raw values so the sheet keeps them numeric; everything else goes
            // out as the grid displays it.
            if (field && field->isNumeric())
                line << ds->valueAt(r, field->index());
            else
                line << model->data(model->index(r, shown.at(i)), Qt::DisplayRole);
        }
        out.rows << line;
    }
    // Footer texts follow the same shown columns, only when the footer is visible.
    if (m_grid->isFooterVisible())
        for (int c : std::as_const(shown))
            out.footer << m_grid->footerText(c);
    return out;
}

zq::office::TContainerIterator TfrmComDj::reportWriter() const
{
    zq::office::TContainerIterator writer;
    writer.FTitle = Caption.trimmed();
    writer.FTemplateFile = PrintTemplateFile();
    // Without a template the data starts at row 1; with one, at PrintTemplateRow.
    writer.FStartRow = writer.FTemplateFile.isEmpty() ? 1 : PrintTemplateRow();
    writer.FPageSetup = zq::office::TExcelPageSetup::fromList(PrintPageSetup());
    writer.FHeaderRows = zq::office::TContainerIterator::ArrangeHeader(headerCells());
    writer.FGrid = reportGrid();
    return writer;
}

void TfrmComDj::printDocument()
{
    zq::office::TContainerIterator writer = reportWriter();
    QString error;
    // A failed build shows its error text in a box titled 打印.
    if (!writer.Build(&error)) {
        messages().information(error, QStringLiteral("打印"), this);
        zq::dataset::abortSilently();
    }
    zq::office::SheetPrinter(writer.sheet()).preview(this, Caption.trimmed());
}

void TfrmComDj::exportDocument()
{
    QFileDialog dialog(this, QStringLiteral("导出Excel"));
    dialog.setObjectName(QStringLiteral("exportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Excel文件 (*.xlsx)")});
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    QString start = Caption.trimmed();
    // Characters not allowed in file names become underscores, so A/B:C suggests A_B_C.
    for (const QChar bad : QStringLiteral("\\/:*?\"<>|"))
        start.replace(bad, QLatin1Char('_'));
    dialog.selectFile(start);
    // A cancelled dialog or an empty name ends the export without any message.
    if (!execSaveDialog(dialog) || dialog.selectedFiles().isEmpty() ||
        dialog.selectedFiles().first().isEmpty())
        return;
    // The chosen name passes through exportFileName for the Excel format before it is used.
    const QString fileName = exportFileName(dialog.selectedFiles().first(), ExportFormat::Excel);
    zq::office::TContainerIterator writer = reportWriter();
    QString error;
    if (!writer.Build(&error)) {
        messages().information(error, QStringLiteral("导出Excel"), this);
        zq::dataset::abortSilently();
    }
    // A failed save shows a fixed message about the path or a locked file, not the error text.
    if (!writer.SaveAs(fileName, &error)) {
        messages().information(QStringLiteral("生成文件时发生错误，请确保文件路径正确且没被锁定!"),
                               QStringLiteral("提示"), this);
        zq::dataset::abortSilently();
    }
}

void TfrmComDj::done(int result)
{
    // The close query runs only while not yet closing, and a refusal keeps the window open.
    if (!m_closing) {
        bool mayClose = true;
        runAction(
            this, [this, &mayClose] { mayClose = FormCloseQuery(); }, windowTitle());
        if (!mayClose)
            return;
        // m_closing is set before FormClose, so run skips syncState and the destructor does not
        // call FormClose again.
        m_closing = true;
        // The quick entry is unloaded before FormClose runs.
        if (m_quickEntry)
            m_quickEntry->unload();
        runAction(
            this, [this] { FormClose(); }, windowTitle());
    }
    QDialog::done(result);
}

void TfrmComDj::keyPressEvent(QKeyEvent *event)
{
    bool handled = false;
    const int k = event->key();
    const auto mods = event->modifiers();
    // The logic sees every key first, and only keys it does not take reach QDialog's own handling.
    runAction(this, [this, k, mods, &handled] { handled = FormKeyDown(k, mods); });
    if (handled)
        return;
    QDialog::keyPressEvent(event);
}

bool TfrmComDj::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Typing into the item number cell opens the quick entry with what was typed.
        const GridColumn column =
            m_grid->currentColumn() >= 0 ? m_grid->columnAt(m_grid->currentColumn()) : GridColumn{};
        // Opens only for a printable character that is not Enter, in the aBH column, on an
        // editable grid whose lines have aPM, with a loaded quick entry and no Ctrl or Alt.
        // Anything else goes on to the grid.
        if (!text.isEmpty() && text.at(0).isPrint() && key->key() != Qt::Key_Return &&
            key->key() != Qt::Key_Enter &&
            column.fieldName.compare(QLatin1String("aBH"), Qt::CaseInsensitive) == 0 &&
            !m_grid->isReadOnly() && mx() && mx()->findField(QStringLiteral("aPM")) &&
            m_quickEntry->isLoaded() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const ActionResult started = runAction(
                this,
                [this] {
                    zq::dataset::ClientDataSet &lines = *mx();
                    // The entry goes into a new line unless the current one is new and empty.
                    const bool reuse =
                        !lines.isEmpty() && lines.fieldByName(QStringLiteral("aBH")).asString().isEmpty();
                    // Empty lines always get a new line appended.
                    if (!reuse)
                        lines.append();
                },
                windowTitle());
            // If preparing the line did not finish, the key is swallowed and no entry opens.
            if (started != ActionResult::Done)
                return true;
            const QModelIndex index = m_grid->currentIndex();
            const QRect cell = m_grid->visualRect(index);
            // The entry opens over the current cell with the typed character as its starting text.
            m_quickEntry->start(cell, text);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zq::documents
