/*
 * Implements a picker dialog: TfrmComHelp queries a list data set with conditions taken from its
 * filter edits and check boxes, and copies the chosen row, or every row, into a target data set;
 * ComHelpView is its Qt window. The view's constructor runs FormCreate first, then builds the
 * filter row, tree, list, optional detail grid and buttons from the part's settings. Values go
 * from view to part through readFilters before each search, and from part to view through
 * syncState, which runs after every command and whenever the part calls onStateChanged. FormShow
 * runs on the first show, and FormClose runs once, from done or, failing that, from the
 * destructor.
 */
#include "client/documents/frmcomhelp.h"

#include "client/data/data.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/cursorguard.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/layouthelpers.h"
#include "platform/widgets/stdbtree.h"
#include "platform/widgets/visualsystem.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zq::documents
{

using zq::dataset::ClientDataSet;
using zq::dataset::Field;

TfrmComHelp::TfrmComHelp()
{
    Caption = QStringLiteral("选择");
}

TfrmComHelp::~TfrmComHelp() = default;

void TfrmComHelp::OpenDataSet()
{
    SetParam();
    OpenData();
}

void TfrmComHelp::OpenData()
{
    // Without a list data set there is nothing to query; FormShow may have found none under
    // DataSetName.
    if (!m_dataSet)
        return;
    zq::widgets::CursorGuard hourglass;
    QVariantList params;
    // With only a contains filter on "%MC" holding "abc", the text is SelectText + " where MC like
    // ?" + OrderText, and params holds "%abc%".
    const QString sql = SelectText + SetFilter(params) + OrderText;
    m_dataSet->close();
    m_dataSet->setCommandText(sql);
    m_dataSet->setParams(params);
    m_dataSet->open();
    // FCommandText keeps the SQL that was last opened.
    FCommandText = sql;
    dsAfterOpen();
    SetButton();
}

void TfrmComHelp::btnDelClick()
{
    aDelExecute();
    // After a delete, Ok stays possible only while the open list still has rows.
    m_canOk = m_dataSet && m_dataSet->isActive() && !m_dataSet->isEmpty();
}

void TfrmComHelp::FormShow()
{
    // A data set set before showing is kept; otherwise it is looked up by DataSetName in the
    // session data, when a session exists.
    if (!m_dataSet && !DataSetName.isEmpty() && zq::session::TData::instance())
        m_dataSet = zq::session::TData::instance()->dataSet(DataSetName);
    // Recorded so that FormClose can reopen a list that was open before the picker.
    m_wasActive = m_dataSet && m_dataSet->isActive();
    // The caller's search text becomes the first filter's text before the base FormShow runs.
    if (!Filters.isEmpty() && !FSearchText.isEmpty())
        Filters.first().text = FSearchText;
    TfrmComJbzl::FormShow();
}

QString TfrmComHelp::SetFilter(QVariantList &params)
{
    // Conditions and parameters from GetFilter come first, so the order of the "?" marks and of
    // params stays the same.
    QStringList where = GetFilter(params);
    for (const HelpFilter &f : Filters) {
        const QString text = f.text.trimmed();
        if (text.isEmpty() || f.hint.isEmpty())
            continue;
        // A hint beginning with '%' matches anywhere: hint "%MC" with text "ab" gives "MC like ?"
        // and "%ab%"; hint "BH" with "01" gives "BH like ?" and "01%". Blank text or an empty hint
        // adds nothing.
        const bool contains = f.hint.startsWith(QLatin1Char('%'));
        const QString column = contains ? f.hint.mid(1) : f.hint;
        // The typed text is a parameter: quotes and the like are just characters to find.
        where << column + QStringLiteral(" like ?");
        params << (contains ? QStringLiteral("%") : QString()) + text + QStringLiteral("%");
    }
    // Each checked box keeps only rows whose field is non-zero.
    for (const HelpCheck &c : Checks)
        if (c.checked)
            where << c.field + QStringLiteral(" <> 0");
    // With no conditions the SQL is SelectText followed directly by OrderText.
    return where.isEmpty() ? QString() : QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
}

void TfrmComHelp::SetFilter_KeyDown()
{
    OpenDataSet();
}

// Hook that adds no conditions; a derived picker returns its own and appends their parameters.
QStringList TfrmComHelp::GetFilter(QVariantList &)
{
    return {};
}

void TfrmComHelp::writeTarget()
{
    ClientDataSet &target = *FTargetDataSet;
    ClientDataSet &list = *m_dataSet;
    // When the target is not already being edited, an empty target gets a new row and otherwise
    // its current row is edited.
    if (!target.isEditing()) {
        if (target.isEmpty())
            target.append();
        else
            target.edit();
    }
    // Fields are mapped by position: targets "HPBH;MC" with sources "BH" copies BH into HPBH and
    // MC into MC, since a missing or blank source means the same name.
    if (!FTargetFields.trimmed().isEmpty()) {
        const QStringList targets = FTargetFields.split(QLatin1Char(';'));
        const QStringList sources = FSourceFields.split(QLatin1Char(';'));
        for (int i = 0; i < targets.size(); ++i) {
            const QString t = targets.at(i).trimmed();
            if (t.isEmpty())
                continue;
            const QString s =
                i < sources.size() && !sources.at(i).trimmed().isEmpty() ? sources.at(i).trimmed() : t;
            const QString value = list.fieldByName(s).asString();
            Field &field = target.fieldByName(t);
            // Only changed values are written, as strings.
            if (field.asString() != value)
                field.setAsString(value);
        }
        return;
    }
    // With no mapping, each data-kind field of the target takes the value of the list field of the
    // same name; fields the list lacks, and non-data fields, stay as they are.
    for (Field *f : target.fields()) {
        if (f->kind() != zq::dataset::FieldKind::Data)
            continue;
        if (const Field *source = list.findField(f->fieldName()))
            f->setValue(source->value());
    }
}

void TfrmComHelp::btnOkClick()
{
    // With no current row, Ok does nothing and the dialog stays open.
    if (!m_dataSet || !m_dataSet->isActive() || m_dataSet->isEmpty())
        return;
    if (FTargetDataSet)
        writeTarget();
    btnSelectExitClick();
}

void TfrmComHelp::dsAfterOpen()
{
    m_canOk = m_dataSet && m_dataSet->isActive() && !m_dataSet->isEmpty();
    // The current row is passed once after each open, so the scroll hook sees the first row.
    if (m_dataSet && m_dataSet->isActive())
        dsAfterScroll(*m_dataSet);
}

// Hook with no action here.
void TfrmComHelp::dsAfterScroll(ClientDataSet &) {}

void TfrmComHelp::btnNewClick()
{
    // Runs only when aNew is enabled, the same test syncState uses for the button.
    if (isEnabled(QStringLiteral("aNew")))
        LoadEditForm(QStringLiteral("A"));
}

void TfrmComHelp::btnModifyClick()
{
    if (isEnabled(QStringLiteral("aModify")))
        LoadEditForm(QStringLiteral("M"));
}

void TfrmComHelp::LoadEditForm(const QString &mode)
{
    TfrmComJbzl::LoadEditForm(mode);
    // Recomputed because the edit form may have changed how many rows the list has.
    m_canOk = m_dataSet && m_dataSet->isActive() && !m_dataSet->isEmpty();
}

void TfrmComHelp::DBGrid1DblClick()
{
    btnOkClick();
}

void TfrmComHelp::addCurrentToTarget()
{
    ClientDataSet &target = *FTargetDataSet;
    // An insert already open is reused; otherwise the target returns to browse mode and gets a new
    // row, so writeTarget fills that row instead of editing the current one.
    if (target.state() != ClientDataSet::State::Insert) {
        target.checkBrowseMode();
        target.append();
    }
    writeTarget();
    // Each call posts one target row.
    target.post();
}

void TfrmComHelp::btnAddClick()
{
    if (!FTargetDataSet || !m_dataSet || !m_dataSet->isActive() || m_dataSet->isEmpty())
        return;
    addCurrentToTarget();
}

void TfrmComHelp::btnAddAllClick()
{
    if (!FTargetDataSet || !m_dataSet || !m_dataSet->isActive() || m_dataSet->isEmpty())
        return;
    zq::widgets::CursorGuard hourglass;
    // The list's position is restored after the loop, when there was one.
    const ClientDataSet::Bookmark here = m_dataSet->bookmark();
    // Every list row becomes its own new target row.
    for (m_dataSet->first(); !m_dataSet->eof(); m_dataSet->next())
        addCurrentToTarget();
    if (here)
        m_dataSet->gotoBookmark(here);
}

void TfrmComHelp::showAll()
{
    for (HelpFilter &f : Filters)
        f.text.clear();
    for (HelpCheck &c : Checks)
        c.checked = false;
    OpenDataSet();
}

void TfrmComHelp::FormClose()
{
    // The pointer is taken before the base FormClose runs and used after it.
    ClientDataSet *ds = m_dataSet;
    TfrmComJbzl::FormClose();
    // The list goes back to the state it had before the picker opened.
    if (ds && m_wasActive && !ds->isActive())
        ds->open();
}

void TfrmComHelp::GetSearchModalValue()
{
    TfrmComJbzl::GetSearchModalValue();
    // When the list has a current row with a BH field, its value becomes FSelectedCode after the
    // base call.
    if (m_dataSet && m_dataSet->isActive() && !m_dataSet->isEmpty())
        if (const Field *bh = m_dataSet->findField(QStringLiteral("BH")))
            FSelectedCode = bh->asString();
}

// ---- the view ----

ComHelpView::ComHelpView(std::unique_ptr<TfrmComHelp> part, QWidget *parent)
    : QDialog(parent), m_part(std::move(part))
{
    using namespace zq::widgets;
    setObjectName(QStringLiteral("frmComHelp"));
    // FormCreate runs first because the code below reads Filters, Checks, Columns, captions and
    // flags that it sets.
    runAction(this, [this] { m_part->FormCreate(); });
    setWindowTitle(m_part->Caption);
    TfrmComHelp &p = *m_part;

    // ---- filters ----
    auto *filters = new QHBoxLayout;
    filters->setSpacing(look::kSpacing);
    // One label and edit per filter, in order: the index in m_edits matches the index in Filters,
    // which readFilters and syncState depend on.
    for (const HelpFilter &f : p.Filters) {
        auto *label = new QLabel(f.label, this);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(f.objectName);
        edit->setToolTip(f.hint);
        edit->setMinimumWidth(90);
        label->setBuddy(edit);
        // The event filter handles Enter and the moving keys in the edit.
        edit->installEventFilter(this);
        filters->addWidget(label);
        filters->addWidget(edit, 1);
        m_edits << edit;
    }
    for (const HelpCheck &c : p.Checks) {
        auto *box = new QCheckBox(c.caption, this);
        box->setObjectName(c.objectName);
        filters->addWidget(box);
        m_checks << box;
    }
    // The search first copies the edits and boxes into the part, then requeries.
    QPushButton *find = actionButton(this, QStringLiteral("btnFind"), p.FindCaption, [this] {
        readFilters();
        m_part->SetFilter_KeyDown();
    });
    find->setIcon(icon(StandardAction::Find));
    filters->addWidget(find);
    // The show-all button exists only when the part gives it a caption; syncState then empties the
    // edits to match the cleared filters.
    if (!p.ShowAllCaption.isEmpty()) {
        QPushButton *all = actionButton(this, QStringLiteral("btnAll"), p.ShowAllCaption, [this] {
            m_part->showAll();
            syncState();
        });
        all->setIcon(icon(StandardAction::Refresh));
        filters->addWidget(all);
    }

    // ---- tree, list and detail ----
    m_tree = new TstDBTree(this);
    m_tree->setObjectName(QStringLiteral("stDBTree1"));
    m_tree->setDataInfo({QStringLiteral("ItemType"), QStringLiteral("ParentCode"), QStringLiteral("TypeName"),
                         QStringLiteral("TypeName")});
    m_tree->setOptions(TTreeOptions(TTreeOption::RootNode));
    connect(m_tree, &TstDBTree::selectedNodeChanged, this, [this](const QString &key) {
        // Node changes before the first show are ignored; the part is told only whether the
        // selected key is empty.
        if (m_shown)
            run([this, key] { m_part->FilterByTreeNode(key.isEmpty()); });
    });
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    m_grid->setColumns(p.Columns);
    m_grid->installEventFilter(this);
    connect(m_grid, &QAbstractItemView::doubleClicked, this,
            [this] { run([this] { m_part->DBGrid1DblClick(); }); });
    auto *right = new QVBoxLayout;
    right->setSpacing(look::kSpacing);
    right->addWidget(m_grid, 3);
    // The detail grid and its caption are built only when the part has a detail data set.
    if (p.FDetailDataSet) {
        auto *caption = new QLabel(p.DetailCaption, this);
        caption->setObjectName(QStringLiteral("lblDetail"));
        m_detail = new DataGrid(this);
        m_detail->setObjectName(QStringLiteral("DBGridDetail"));
        m_detail->setReadOnly(true);
        m_detail->setRowSelect(true);
        m_detail->setDataSet(p.FDetailDataSet);
        m_detail->setColumns(p.DetailColumns);
        m_detail->setFocusPolicy(Qt::NoFocus);
        right->addWidget(caption);
        right->addWidget(m_detail, 1);
    }
    // The tree under its caption ("货品类别" for the items).
    m_treePanel = new QWidget(this);
    m_treePanel->setObjectName(QStringLiteral("pnlTree"));
    auto *treeColumn = new QVBoxLayout(m_treePanel);
    treeColumn->setContentsMargins(0, 0, 0, 0);
    treeColumn->setSpacing(look::kSpacing / 2);
    auto *treeCaption = new QLabel(p.TreeCaption, m_treePanel);
    treeCaption->setObjectName(QStringLiteral("lblTree"));
    treeColumn->addWidget(treeCaption);
    treeColumn->addWidget(m_tree, 1);
    m_tree->setVisible(true);
    // The tree panel stays hidden until syncState shows it according to UseTree.
    m_treePanel->setVisible(false);
    auto *middle = new QHBoxLayout;
    middle->setSpacing(look::kSpacing);
    middle->addWidget(m_treePanel);
    middle->addLayout(right, 1);

    // ---- buttons ----
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(look::kButtonGap);
    // Every button runs its action and then syncState, so enabled states follow the part.
    auto add = [this, buttons](const char *name, const QString &text, StandardAction picture,
                               const std::function<void()> &action) {
        QPushButton *b = actionButton(this, QLatin1String(name), text, [this, action] {
            action();
            syncState();
        });
        b->setIcon(icon(picture));
        b->setMinimumWidth(look::kButtonMinWidth);
        buttons->addWidget(b);
        return b;
    };
    // The part is owned by the view, so this pointer stays valid for as long as the buttons exist.
    TfrmComHelp *raw = m_part.get();
    // After the item dialog the first filter edit has the focus again.
    auto refocus = [this] {
        if (!m_edits.isEmpty())
            m_edits.first()->setFocus();
    };
    add("btnNew", QStringLiteral("增加(&A)"), StandardAction::New, [raw, refocus] {
        raw->btnNewClick();
        refocus();
    });
    add("btnModify", QStringLiteral("修改(&E)"), StandardAction::Edit, [raw, refocus] {
        raw->btnModifyClick();
        refocus();
    });
    add("btnDel", QStringLiteral("删除(&D)"), StandardAction::Delete, [raw] { raw->btnDelClick(); });
    buttons->addStretch(1);
    if (p.AddToDocument) {
        add("btnAdd", QStringLiteral("添加到单据"), StandardAction::AddRow, [raw] { raw->btnAddClick(); });
        add("btnAddAll", QStringLiteral("全添到单据"), StandardAction::AddRow,
            [raw] { raw->btnAddAllClick(); });
    }
    QPushButton *ok =
        add("btnOk", QStringLiteral("选中退出"), StandardAction::Select, [raw] { raw->btnOkClick(); });
    ok->setDefault(true);
    add("btnCancel", QStringLiteral("取消退出"), StandardAction::Cancel, [this] { reject(); });

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(look::kWindowMargin, look::kWindowMargin, look::kWindowMargin,
                            look::kWindowMargin);
    top->setSpacing(look::kSpacing);
    top->addLayout(filters);
    top->addLayout(middle, 1);
    top->addLayout(buttons);
    // Wider when a tree may be shown.
    resize(p.UseTree || !p.TreeProvider.isEmpty() ? 1100 : 760, 600);

    m_part->attachView(this, m_grid, m_tree);
    // Lets the part refresh the view whenever its state changes.
    m_part->onStateChanged = [this] { syncState(); };
}

ComHelpView::~ComHelpView()
{
    // Cleared first so that the part cannot call into a view being destroyed.
    m_part->onStateChanged = nullptr;
    // FormClose runs here only when done has not run it already.
    if (!m_closing)
        m_part->FormClose();
    // The detail grid lets go of the data set before the part is released.
    if (m_detail)
        m_detail->setDataSet(nullptr);
    m_part->attachView(nullptr, nullptr);
}

QPushButton *ComHelpView::button(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

void ComHelpView::run(const std::function<void()> &action)
{
    // Errors are reported under the window title; after closing has started the controls are no
    // longer refreshed.
    zq::widgets::runAction(this, action, windowTitle());
    if (!m_closing)
        syncState();
}

void ComHelpView::readFilters()
{
    // Copies by matching index, only as far as both lists reach.
    for (int i = 0; i < m_edits.size() && i < m_part->Filters.size(); ++i)
        m_part->Filters[i].text = m_edits.at(i)->text();
    for (int i = 0; i < m_checks.size() && i < m_part->Checks.size(); ++i)
        m_part->Checks[i].checked = m_checks.at(i)->isChecked();
}

void ComHelpView::syncState()
{
    TfrmComHelp &p = *m_part;
    for (int i = 0; i < m_edits.size() && i < p.Filters.size(); ++i)
        if (m_edits.at(i)->text() != p.Filters.at(i).text)
            m_edits.at(i)->setText(p.Filters.at(i).text);
    for (int i = 0; i < m_checks.size() && i < p.Checks.size(); ++i)
        m_checks.at(i)->setChecked(p.Checks.at(i).checked);
    if (QPushButton *ok = button(QStringLiteral("btnOk")))
        ok->setEnabled(p.canOk());
    for (const auto &[name, action] :
         {std::pair{"btnNew", "aNew"}, std::pair{"btnModify", "aModify"}, std::pair{"btnDel", "aDel"}})
        if (QPushButton *b = button(QLatin1String(name)))
            b->setEnabled(p.isEnabled(QLatin1String(action)));
    // Adding to the document needs a current row and a target data set.
    for (const char *name : {"btnAdd", "btnAddAll"})
        if (QPushButton *b = button(QLatin1String(name)))
            b->setEnabled(p.canOk() && p.FTargetDataSet);
    m_treePanel->setVisible(p.UseTree);
    m_treePanel->setFixedWidth(p.TreeWidth);
    setWindowTitle(p.Caption);
}

// With the main window's bottom at 900, a screen area from 0 to 1040 and a frame 640 high, bottom
// is 896 and the dialog moves to the area's left edge at y 256.
void ComHelpView::placeAtLeftEdge()
{
    // At the left edge of the screen, its bottom 4 pixels above the main window's bottom.
    QWidget *main = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    int bottom = main ? main->frameGeometry().bottom() - 4 : area.bottom();
    bottom = std::min(bottom, area.bottom());
    // A frame taller than the space is not shrunk; the top is clamped to the area's top.
    const int height = std::min(frameGeometry().height(), bottom - area.top());
    move(area.left(), std::max(area.top(), bottom - height));
}

void ComHelpView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Placement, FormShow, tree expansion and focus happen only on the first show.
    if (m_shown)
        return;
    m_shown = true;
    placeAtLeftEdge();
    run([this] { m_part->FormShow(); });
    if (m_part->UseTree)
        m_tree->expandAll();
    if (!m_edits.isEmpty())
        m_edits.first()->setFocus();
}

void ComHelpView::done(int result)
{
    // m_closing is set before FormClose, so run skips syncState afterwards and the destructor does
    // not run FormClose a second time.
    if (!m_closing) {
        m_closing = true;
        zq::widgets::runAction(
            this, [this] { m_part->FormClose(); }, windowTitle());
    }
    QDialog::done(result);
}

bool ComHelpView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const int k = key->key();
    const auto mods = key->modifiers();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    // Ctrl+Enter moves the focus back and Shift+Enter moves it forward, in edits and in the list
    // alike.
    if (enter && mods == Qt::ControlModifier) {
        focusPreviousChild();
        return true;
    }
    if (enter && mods == Qt::ShiftModifier) {
        focusNextChild();
        return true;
    }
    // Ctrl+Left and Ctrl+Right scroll the list sideways by one step.
    if ((k == Qt::Key_Left || k == Qt::Key_Right) && mods == Qt::ControlModifier) {
        m_grid->horizontalScrollBar()->triggerAction(
            k == Qt::Key_Left ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
        return true;
    }
    if (qobject_cast<QLineEdit *>(watched)) {
        if (enter && mods == Qt::NoModifier) {
            // Enter in a filter edit: "查找".
            run([this] {
                readFilters();
                m_part->SetFilter_KeyDown();
            });
            return true;
        }
        // Moving keys go to the list wherever the focus is.
        if (k == Qt::Key_Home || k == Qt::Key_End || k == Qt::Key_PageUp || k == Qt::Key_PageDown ||
            k == Qt::Key_Up || k == Qt::Key_Down) {
            // The key is resent to the list without modifiers; the list's own event filter sees it
            // too, so FormKeyDown gets it before the grid does.
            QKeyEvent copy(QEvent::KeyPress, k, Qt::NoModifier);
            QApplication::sendEvent(m_grid, &copy);
            return true;
        }
    }
    // Enter in the list works as Ok.
    if (watched == m_grid && enter && mods == Qt::NoModifier) {
        run([this] { m_part->btnOkClick(); });
        return true;
    }
    if (watched == m_grid) {
        bool handled = false;
        // Other keys in the list go to FormKeyDown first; when it reports them handled they go no
        // further.
        run([this, k, mods, &handled] { handled = m_part->FormKeyDown(k, mods, true); });
        if (handled)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zq::documents
