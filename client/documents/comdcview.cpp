/*
 * Builds the document-register window on top of the list view. It adds a 查看 action before 打开 on
 * ToolBar1, F2 and F4 date actions, and a date bar (check box plus two date edits) placed in the
 * top layout. User changes reach the TfrmComDczb part through runPart. syncRegister copies the
 * part's FUseDate, dtpRqa and dtpRqb back into the widgets and moves Return between aModify and
 * aView. m_syncing keeps those write-backs from triggering the handlers again, and the part's
 * onStateChanged is chained so each state change of the part resyncs the bar.
 */
#include "client/documents/comdcview.h"

#include "client/documents/frmcomdczb.h"
#include "platform/widgets/actionrunner.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/icons.h"
#include "platform/widgets/visualsystem.h"

#include <QAction>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

namespace zq::documents
{

using namespace zq::widgets;

ComDcView::ComDcView(std::unique_ptr<TfrmComDczb> part, QWidget *parent)
    : zq::masterdata::ComJbzlView(std::move(part), parent)
{
    setObjectName(QStringLiteral("frmComDczb"));
    // registerPart casts part() to TfrmComDczb, which holds because the constructor only accepts
    // such a part.
    TfrmComDczb &p = registerPart();

    // ---- 查看 beside 打开 ----
    auto *aView = new QAction(icon(StandardAction::PrintPreview), QStringLiteral("查看(&V)"), this);
    aView->setObjectName(QStringLiteral("aView"));
    aView->setIconText(QStringLiteral("查看"));
    aView->setShortcutContext(Qt::WindowShortcut);
    QWidget::addAction(aView);
    connect(aView, &QAction::triggered, this, [this] { runPart([this] { registerPart().aViewExecute(); }); });
    // The action goes just before aNew. Without ToolBar1 it is still reachable through the
    // window's actions and its shortcut.
    if (auto *toolBar = findChild<QToolBar *>(QStringLiteral("ToolBar1"))) {
        toolBar->insertAction(action(QStringLiteral("aNew")), aView);
        if (QWidget *w = toolBar->widgetForAction(aView))
            w->setObjectName(QStringLiteral("btnView"));
    }

    // ---- date actions ----
    auto *aDate = new QAction(QStringLiteral("按日期查看(&C)"), this);
    aDate->setObjectName(QStringLiteral("aDate"));
    aDate->setShortcut(QKeySequence(Qt::Key_F2));
    aDate->setShortcutContext(Qt::WindowShortcut);
    QWidget::addAction(aDate);
    connect(aDate, &QAction::triggered, this, [this] {
        runPart([this] { registerPart().aDateExecute(); });
        // Whatever aDateExecute changed in the part is read back, so the check box and the enabled
        // state of the dates follow it.
        syncRegister();
    });
    auto *aDateSet = new QAction(QStringLiteral("日期设置(&S)"), this);
    aDateSet->setObjectName(QStringLiteral("aDateSet"));
    aDateSet->setShortcut(QKeySequence(Qt::Key_F4));
    aDateSet->setShortcutContext(Qt::WindowShortcut);
    QWidget::addAction(aDateSet);
    connect(aDateSet, &QAction::triggered, this, [this] {
        // F4 does nothing while dates are off. Otherwise focus goes to dtpRqb when dtpRqa has it,
        // and to dtpRqa in every other case.
        if (!m_from->isEnabled())
            return;
        (m_from->hasFocus() ? m_to : m_from)->setFocus();
    });

    // ---- date bar ----
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Panel2"));
    m_useDate = new QCheckBox(QStringLiteral("日期:"), bar);
    m_useDate->setObjectName(QStringLiteral("chkDate"));
    m_useDate->setToolTip(QStringLiteral("是否按选定的日期查看资料 (F2)"));
    auto makeDate = [bar, this](const char *name) {
        auto *d = new QDateEdit(bar);
        d->setObjectName(QLatin1String(name));
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setMinimumWidth(120);
        // The filter lets eventFilter catch Enter in the date edit before the window-wide Return
        // shortcut can act on it.
        d->installEventFilter(this);
        connect(d, &QDateEdit::editingFinished, this, [this] { datesChanged(); });
        // A day chosen in the drop-down reloads as well.
        connect(d->calendarWidget(), &QCalendarWidget::clicked, this, [this] { datesChanged(); });
        return d;
    };
    m_from = makeDate("dtpRqa");
    m_to_label = new QLabel(QStringLiteral("至"), bar);
    m_to_label->setObjectName(QStringLiteral("lblTo"));
    m_to = makeDate("dtpRqb");
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(look::kWindowMargin, look::kGroupMargin / 2, look::kWindowMargin, 0);
    row->setSpacing(look::kSpacing);
    row->addWidget(m_useDate);
    row->addWidget(m_from);
    row->addWidget(m_to_label);
    row->addWidget(m_to);
    row->addStretch(1);
    // Index 2 makes the bar the third item of the top box layout. If the top layout is not a
    // QBoxLayout, the bar is added to no layout.
    if (auto *top = qobject_cast<QBoxLayout *>(layout()))
        top->insertWidget(2, bar); // under the picture band
    connect(m_useDate, &QCheckBox::toggled, this, [this](bool on) {
        // setChecked in syncRegister also emits toggled; the flag stops that from being sent back
        // to the part as a user change.
        if (m_syncing)
            return;
        runPart([this, on] { registerPart().setUseDate(on); });
        syncRegister();
    });

    // The earlier callback is kept and called first, so installing this one does not drop a
    // handler already set on the part.
    auto previous = p.onStateChanged;
    p.onStateChanged = [this, previous] {
        if (previous)
            previous();
        syncRegister();
    };
    syncRegister();
}

TfrmComDczb &ComDcView::registerPart()
{
    return static_cast<TfrmComDczb &>(part());
}

void ComDcView::runPart(const std::function<void()> &action)
{
    runAction(this, action, windowTitle());
}

void ComDcView::syncRegister()
{
    TfrmComDczb &p = registerPart();
    // m_syncing spans only the widget writes, so the handlers ignore the signals these setters
    // emit.
    m_syncing = true;
    m_useDate->setChecked(p.FUseDate);
    m_from->setDate(p.dtpRqa);
    m_to->setDate(p.dtpRqb);
    m_from->setEnabled(p.FUseDate);
    m_to->setEnabled(p.FUseDate);
    m_to_label->setEnabled(p.FUseDate);
    m_syncing = false;
    QAction *aView = action(QStringLiteral("aView"));
    QAction *aModify = action(QStringLiteral("aModify"));
    // aView may not be among the view's named actions, so the child QAction object is searched for
    // by name.
    if (!aView)
        aView = findChild<QAction *>(QStringLiteral("aView"));
    if (aView)
        aView->setEnabled(p.isEnabled(QStringLiteral("aView")));
    // Enter opens while it may, else shows; never while a date has the focus (it reloads there).
    const bool modify = p.enterAction() == QLatin1String("aModify");
    if (aModify)
        aModify->setShortcut(modify ? QKeySequence(Qt::Key_Return) : QKeySequence());
    if (aView)
        aView->setShortcut(modify ? QKeySequence() : QKeySequence(Qt::Key_Return));
}

void ComDcView::datesChanged()
{
    // Ignored while syncRegister itself is setting the dates.
    if (m_syncing)
        return;
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    runPart([this, from, to] { registerPart().setDates(from, to); });
    syncRegister();
}

bool ComDcView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_from || watched == m_to) {
        // ShortcutOverride is accepted as well; otherwise the window's Return shortcut would fire
        // before the date edit received the key press.
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Enter in a date reloads and returns to the grid; "打开" does not take it here.
                event->accept();
                // Only the KeyPress reloads, so one Enter, which arrives as two events, reloads
                // once.
                if (event->type() == QEvent::KeyPress) {
                    datesChanged();
                    grid()->setFocus();
                }
                return true;
            }
        }
        return zq::masterdata::ComJbzlView::eventFilter(watched, event);
    }
    return zq::masterdata::ComJbzlView::eventFilter(watched, event);
}

} // namespace zq::documents
