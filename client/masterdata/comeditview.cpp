/*
 * Builds and runs the Qt dialog of a generic master-data edit form: a page control with one grid
 * page per caption, controls made from the part's field list and bound to its dataset, and a side
 * column of navigation, OK and cancel buttons. Every button, picker and Ctrl key goes through run,
 * which calls a part method under runAction and then refreshes the prior and next buttons. The
 * constructor builds and attaches the controls; the first showEvent opens lookup datasets and
 * calls FormShow; done drops changes unless accepted and calls FormClose once, guarded by
 * m_closing, which the destructor also checks.
 */
#include "client/masterdata/comeditview.h"

#include "client/data/data.h"
#include "client/masterdata/editorfactory.h"
#include "client/masterdata/frmcomedit.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/dbbuttonedit.h"
#include "platform/widgets/dbcheckbox.h"
#include "platform/widgets/dbcombobox.h"
#include "platform/widgets/dbdateedit.h"
#include "platform/widgets/dblineedit.h"
#include "platform/widgets/dblookupcombo.h"
#include "platform/widgets/dbmemo.h"
#include "platform/widgets/dbradiogroup.h"
#include "platform/widgets/dbspinbox.h"
#include "platform/widgets/detailpagegrids.h"
#include "platform/widgets/enternavigator.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/pagecontrol.h"
#include "platform/widgets/visualsystem.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zq::masterdata
{

using namespace zq::widgets;

namespace
{

// Editing shortcuts stay with the edit controls; every other Ctrl key is the dialog's.
bool isEditingShortcut(QKeyEvent *event)
{
    // Returning true makes eventFilter leave the key to the focused control instead of sending it
    // to the part.
    for (auto key : {QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo,
                     QKeySequence::Redo, QKeySequence::SelectAll})
        if (event->matches(key))
            return true;
    return false;
}

QPushButton *sideButton(QWidget *parent, const char *name, const QString &text, StandardAction icon)
{
    auto *b = new QPushButton(zq::widgets::icon(icon), text, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumWidth(look::kButtonMinWidth + 8);
    b->setMinimumHeight(look::kButtonHeight);
    // Not auto-default, so Enter on a focused side button does not press it; OK alone is the
    // default button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

ComEditView::ComEditView(TfrmComEdit &part, QWidget *parent)
    : QDialog(parent), m_part(part), m_pages(new PageControl(this))
{
    setObjectName(QStringLiteral("frmComEdit"));
    // Replaced by the part's caption once the first show has succeeded.
    setWindowTitle(part.DesignCaption);

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("RzPanelClient"));
    auto *clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    m_pages->setObjectName(QStringLiteral("RzPageClient"));
    clientLayout->addWidget(m_pages);

    auto *side = new QWidget(this);
    m_side = side;
    side->setObjectName(QStringLiteral("RzPanelLeft"));
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    useInnerSpacing(sideLayout);
    m_prior = sideButton(side, "btnPrior_New", QStringLiteral("前一(&B)"), StandardAction::Previous);
    m_next = sideButton(side, "btnNext_New", QStringLiteral("后一(&N)"), StandardAction::Next);
    m_insert = sideButton(side, "btnInsert_New", QStringLiteral("新增(&A)"), StandardAction::New);
    m_ok = sideButton(side, "btnOk_New", QStringLiteral("确定(&O)"), StandardAction::Ok);
    m_cancel = sideButton(side, "btnCancel_New", QStringLiteral("取消(&C)"), StandardAction::Cancel);
    m_ok->setDefault(true);
    // OK and Cancel follow after a gap; the stretch added last must stay the last item, since
    // addSideButton inserts in front of it.
    for (QPushButton *b : {m_prior, m_next, m_insert})
        sideLayout->addWidget(b);
    sideLayout->addSpacing(look::kSpacing * 2);
    sideLayout->addWidget(m_ok);
    sideLayout->addWidget(m_cancel);
    sideLayout->addStretch(1);
    sideLayout->setObjectName(QStringLiteral("sideLayout"));

    // Prior, next and cancel pass an empty title to runAction; insert and OK pass the window
    // title.
    connect(m_prior, &QPushButton::clicked, this,
            [this] { run([this] { m_part.btnPrior_NewClick(); }, {}); });
    connect(m_next, &QPushButton::clicked, this, [this] { run([this] { m_part.btnNext_NewClick(); }, {}); });
    connect(m_insert, &QPushButton::clicked, this,
            [this] { run([this] { m_part.btnInsert_NewClick(); }, windowTitle()); });
    connect(m_ok, &QPushButton::clicked, this,
            [this] { run([this] { m_part.btnOk_NewClick(); }, windowTitle()); });
    connect(m_cancel, &QPushButton::clicked, this,
            [this] { run([this] { m_part.btnCancel_NewClick(); }, {}); });

    auto *top = new QHBoxLayout(this);
    useWindowMargins(top);
    top->addWidget(client, 1);
    top->addWidget(side);

    buildControls();
    EnterNavigator::install(this);
    // Installed on the whole application, so eventFilter sees key presses of every widget and must
    // check that the widget belongs to this dialog.
    qApp->installEventFilter(this);
}

ComEditView::~ComEditView()
{
    // A dialog destroyed without passing through done still closes the part once.
    if (!m_closing)
        m_part.FormClose();
    // Detached last so the part keeps no pointer to this view or its controls.
    m_part.attachView(nullptr, {});
}

void ComEditView::buildControls()
{
    QList<QWidget *> controls;
    QList<QGridLayout *> grids;
    QList<int> rows, cols;
    // Page 0 is always the fixed basic page; the part's page captions follow as pages 1 and on.
    QStringList captions{QStringLiteral("基本信息")};
    captions += m_part.Pages;
    for (int i = 0; i < captions.size(); ++i) {
        auto *page = new QWidget(m_pages);
        auto *grid = new QGridLayout(page);
        grid->setContentsMargins(look::kGroupMargin, look::kGroupMargin, look::kGroupMargin,
                                 look::kGroupMargin);
        grid->setHorizontalSpacing(look::kSpacing);
        grid->setVerticalSpacing(look::kFormRowSpacing);
        // Columns 0 and 2 hold labels, 1 and 3 editors; only the editor columns grow.
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 1);
        // The same label and field widths on every page, so switching pages does not shift them.
        grid->setColumnMinimumWidth(0, 64);
        grid->setColumnMinimumWidth(1, 160);
        grid->setColumnMinimumWidth(2, 64);
        grid->setColumnMinimumWidth(3, 160);
        m_pages->addPage(page, captions.at(i),
                         i == 0 ? QStringLiteral("TabSheet_JBXX") : QStringLiteral("TabSheet_%1").arg(i));
        grids << grid;
        rows << 0;
        cols << 0;
    }
    zq::dataset::ClientDataSet *ds = m_part.FDataSet;
    for (const EditField &f : m_part.Fields) {
        // Out-of-range pages are clamped: page 5 with three pages lands on page 2, a negative page
        // on page 0.
        const int p = qBound(0, f.page, int(grids.size()) - 1);
        QWidget *page = m_pages->widget(p);
        // A null widget means a kind made here: line, lookup or button edit.
        const zq::masterdata::Editor plain = zq::masterdata::createPlainEditor(f, page, 64);
        QWidget *w = plain.widget;
        DbControl *c = plain.control;
        if (!w) {
            switch (f.kind) {
            case EditorKind::Line: {
                auto *e = new DbLineEdit(page);
                if (f.picker) {
                    const QString name = f.fieldName;
                    connect(e, &DbLineEdit::doubleClicked, this,
                            [this, name] { run([this, name] { m_part.FieldPicker(name); }, {}); });
                }
                w = e;
                c = e;
                break;
            }
            case EditorKind::Lookup: {
                auto *e = new DbLookupCombo(page);
                w = e;
                c = e;
                break;
            }
            case EditorKind::Button: {
                auto *e = new DbButtonEdit(page);
                const QString name = f.fieldName;
                connect(e, &DbButtonEdit::buttonClicked, this,
                        [this, name] { run([this, name] { m_part.FieldPicker(name); }, {}); });
                w = e;
                c = e;
                break;
            }
            default: // made above
                break;
            }
        }
        // The first control is always named RzDBEdit_ID, whatever its field; the others carry
        // their field name.
        w->setObjectName(controls.isEmpty() ? QStringLiteral("RzDBEdit_ID")
                                            : QStringLiteral("RzDBEdit_") + f.fieldName);
        c->bind(ds, f.fieldName);
        if (auto *radio = qobject_cast<DbRadioGroup *>(w))
            radio->setItems(f.items);
        if (f.readOnly)
            c->setBindingReadOnly(true);
        if (f.width)
            w->setFixedWidth(*f.width);
        controls << w;

        QGridLayout *grid = grids[p];
        QString caption = f.label;
        // Without a given label, a non-check field takes its dataset field's display label; check
        // boxes get none from the dataset.
        if (caption.isEmpty() && f.kind != EditorKind::Check && ds)
            if (const zq::dataset::Field *field = ds->findField(f.fieldName))
                caption = field->displayLabel();
        QLabel *label = nullptr;
        if (!caption.isEmpty()) {
            label = new QLabel(caption, page);
            label->setObjectName(QStringLiteral("lbl") + f.fieldName);
            label->setBuddy(w);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        // A wide field never shares a row: if the left half is taken, it starts the next row.
        if (f.wide && cols[p] != 0) {
            ++rows[p];
            cols[p] = 0;
        }
        // Half 0 uses grid columns 0 and 1, half 1 columns 2 and 3; a wide editor spans columns 1
        // to 3.
        const int col = cols[p] * 2;
        if (label)
            grid->addWidget(label, rows[p], col,
                            f.kind == EditorKind::Memo ? Qt::AlignTop | Qt::AlignRight : Qt::Alignment());
        grid->addWidget(w, rows[p], col + 1, 1, f.wide ? 3 : 1);
        // E.g. fields A, B, wide C, D: A and B share row 0, C fills row 1, D starts row 2 on the
        // left.
        if (f.wide || cols[p] == 1) {
            ++rows[p];
            cols[p] = 0;
        } else {
            cols[p] = 1;
        }
    }
    // A stretching row after the last used one keeps each page's fields at the top.
    for (int i = 0; i < grids.size(); ++i)
        grids[i]->setRowStretch(rows[i] + 1, 1);
    // The controls are attached in field order before CreateControls, so the part can already find
    // them by field name.
    m_part.attachView(this, controls);
    if (!m_part.DetailGrids.isEmpty()) {
        zq::session::TData *data = zq::session::TData::instance();
        // The key getter reads the part's dataset at call time, so the detail grids follow its
        // current record; no dataset or field gives an empty value.
        m_details = new DetailPageGrids(
            m_pages, data ? &data->cn() : nullptr, m_part.DetailGrids, [this](const QString &keyField) {
                zq::dataset::ClientDataSet *ds = m_part.FDataSet;
                const zq::dataset::Field *f = ds ? ds->findField(keyField) : nullptr;
                return f ? f->value() : QVariant();
            });
    }
    // The part adds its own controls or side buttons after the standard ones exist.
    m_part.CreateControls(*this);
    if (!m_part.ShowNavigation)
        for (QPushButton *b : {m_prior, m_next, m_insert})
            b->setVisible(false);
}

QWidget *ComEditView::page(int index) const
{
    return m_pages->widget(index);
}

QPushButton *ComEditView::addSideButton(const QString &objectName, const QString &text,
                                        const std::function<void()> &action)
{
    auto *b = new QPushButton(text, m_side);
    b->setObjectName(objectName);
    b->setMinimumWidth(look::kButtonMinWidth + 8);
    b->setMinimumHeight(look::kButtonHeight);
    b->setAutoDefault(false);
    // Inserted before the trailing stretch so new buttons stay with the others at the top; the
    // side layout is the vertical layout made in the constructor.
    auto *layout = static_cast<QVBoxLayout *>(m_side->layout());
    layout->insertWidget(layout->count() - 1, b);
    // The button's text is the title handed to runAction.
    connect(b, &QPushButton::clicked, this, [this, action, text] { run(action, text); });
    return b;
}

void ComEditView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show runs the setup; showing again after a hide does not reopen lookups or
    // call FormShow again.
    if (m_shown)
        return;
    m_shown = true;
    const ActionResult result = runAction(
        this,
        [this] {
            // The lookup lists read their shared datasets now, not while the window is built.
            for (const EditField &f : m_part.Fields) {
                if (f.kind != EditorKind::Lookup || f.lookupDataSet.isEmpty())
                    continue;
                auto *combo = qobject_cast<DbLookupCombo *>(m_part.control(f.fieldName));
                zq::dataset::ClientDataSet &lookup = zq::session::TData::instance()->ds(f.lookupDataSet);
                // A shared lookup dataset is opened once if closed and is left open afterwards.
                if (!lookup.isActive())
                    lookup.open();
                if (combo)
                    combo->setLookup(&lookup, f.lookupKey, f.lookupDisplay);
            }
            m_part.FormShow();
        },
        m_part.DesignCaption);
    // When the setup or FormShow fails, reject is queued to run after showEvent returns rather
    // than closing the dialog during its own show.
    if (result != ActionResult::Done) {
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    setWindowTitle(m_part.caption());
    // New is offered only while the part is appending and navigation is shown.
    m_insert->setVisible(m_part.isAppending() && m_part.ShowNavigation);
    m_pages->setCurrentIndex(0);
    // Prior and next follow every scroll of the dataset, not just the dialog's own buttons.
    if (m_part.FDataSet)
        connect(m_part.FDataSet, &zq::dataset::ClientDataSet::scrolled, this, [this] { updateButtons(); });
    updateButtons();
}

void ComEditView::updateButtons()
{
    m_prior->setEnabled(m_part.canPrior());
    m_next->setEnabled(m_part.canNext());
}

void ComEditView::run(const std::function<void()> &action, const QString &title)
{
    runAction(this, action, title);
    // Once closing has begun the part is closed, so the buttons are left as they are.
    if (!m_closing)
        updateButtons();
}

void ComEditView::done(int result)
{
    // done can be reached more than once; only the first call drops changes and closes the part.
    if (!m_closing) {
        m_closing = true;
        // Cancel, Escape or closing the window drops unsaved changes before FormClose; an accepted
        // dialog closes without dropping.
        if (result != QDialog::Accepted)
            runAction(
                this, [this] { m_part.dropChanges(); }, windowTitle());
        m_part.FormClose();
    }
    QDialog::done(result);
}

bool ComEditView::eventFilter(QObject *watched, QEvent *event)
{
    // While closing, keys pass through untouched.
    if (event->type() != QEvent::KeyPress || m_closing)
        return QDialog::eventFilter(watched, event);
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != this)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // F4 or Alt+Down opens a lookup list and the key goes no further.
    if (auto *combo = qobject_cast<DbLookupCombo *>(w)) {
        if (key->key() == Qt::Key_F4 ||
            (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
            combo->showPopup();
            return true;
        }
    }
    // Only Ctrl with no other modifier counts, so Ctrl+Shift keys and Ctrl pressed alone pass on.
    if (key->modifiers() == Qt::ControlModifier && key->key() != Qt::Key_Control) {
        if (isEditingShortcut(key))
            return false;
        const int k = key->key();
        // The key is consumed even if the part does nothing with it.
        run([this, k] { m_part.FormKeyDown(k, Qt::ControlModifier); }, {});
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

int execEditDialog(TfrmComEdit &part, QWidget *parent)
{
    ComEditView view(part, parent);
    // Returns the dialog's result code, Accepted or Rejected.
    return view.exec();
}

} // namespace zq::masterdata
