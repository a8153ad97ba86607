/*
 * Implements the server's main window: two read-only log panes under a bar of three controls, a
 * tray icon whose context menu closes the server, and a confirmation on close while sessions are
 * live. The statement log's changed signal arrives queued from session threads. scheduleRefresh
 * folds a burst of changes into one queued refreshLog, which copies the log's text into the upper
 * pane only when it differs. closeEvent either ignores the close, or accepts it, hides the tray
 * icon and emits closed.
 */
#include "server/app/frmmains.h"

#include "server/app/promptservice.h"
#include "server/service/dataserver.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QVBoxLayout>

// Resources of a static library must be registered by hand, outside any namespace.
static void initServerResources()
{
    // Registers the zqserver resource file that holds the icon. It is called from the constructor
    // and also from serverIcon, because serverIcon is static and can run before any window exists.
    Q_INIT_RESOURCE(zqserver);
}

namespace
{

// Makes a named text tool button owned by parent.
QToolButton *flatButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setAutoRaise(true); // flat until hovered
    return b;
}

// A read-only log pane with a permanent vertical scroll bar and no horizontal one.
QPlainTextEdit *memo(const QString &name, QWidget *parent)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setReadOnly(true);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return m;
}

} // namespace

// The window flags give a title bar with a system menu and minimise and close buttons, but no
// maximise button.
TfrmMains::TfrmMains(zq::service::StatementLog &log, SessionCounter sessions,
                     zq::serverapp::PromptService &prompt, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_log(log), m_sessions(std::move(sessions)), m_prompt(prompt)
{
    initServerResources();
    setObjectName(QStringLiteral("frmMains"));
    setWindowTitle(QStringLiteral("Main"));
    setWindowIcon(serverIcon());
    resize(600, 369);

    m_stayOnTop = new QCheckBox(QStringLiteral("置顶"), this);
    m_stayOnTop->setObjectName(QStringLiteral("CheckBox1"));
    m_clear = flatButton(QStringLiteral("SpeedButton1"), QStringLiteral("删除"), this);
    m_other = flatButton(QStringLiteral("SpeedButton2"), QStringLiteral("其他消息"), this);
    m_memo1 = memo(QStringLiteral("Memo1"), this);
    m_memo2 = memo(QStringLiteral("Memo2"), this);
    // The second pane starts hidden; the other-messages button toggles it.
    m_memo2->setVisible(false);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(m_stayOnTop);
    bar->addWidget(m_clear);
    bar->addWidget(m_other);
    bar->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    // Stretch factors 3 and 1 give the upper pane three quarters of the height while both panes
    // show.
    layout->addWidget(m_memo1, 3);
    layout->addWidget(m_memo2, 1);

    connect(m_stayOnTop, &QCheckBox::toggled, this, &TfrmMains::setStayOnTop);
    connect(m_clear, &QToolButton::clicked, this, &TfrmMains::clearLog);
    connect(m_other, &QToolButton::clicked, this, &TfrmMains::toggleOtherMessages);
    // changed() comes from the session threads: queued to this thread, where a burst of
    // changes costs one refresh.
    connect(&m_log, &zq::service::StatementLog::changed, this, &TfrmMains::scheduleRefresh,
            Qt::QueuedConnection);

    // The tray menu. Its only visible action closes this window, which runs closeEvent and with it
    // the session check.
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopIcon"));
    QAction *close = m_popup->addAction(QStringLiteral("关闭服务器"));
    close->setObjectName(QStringLiteral("mnuCloseServer"));
    connect(close, &QAction::triggered, this, &QWidget::close);
    // Present for the menu's layout but never offered.
    for (const auto &[name, text] :
         {std::pair{"mnuExport", "数据导出"}, std::pair{"mnuImport", "数据导入"}}) {
        QAction *a = m_popup->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        a->setVisible(false);
    }

    // The icon stays hidden until showTrayIcon is called.
    m_tray = new QSystemTrayIcon(serverIcon(), this);
    m_tray->setObjectName(QStringLiteral("tbiTest"));
    m_tray->setToolTip(trayHint());
    // Right click opens the menu; left and double clicks do nothing.
    m_tray->setContextMenu(m_popup);

    // Fills the upper pane with whatever the log already holds, since changed reports only later
    // changes.
    refreshLog();
}

QString TfrmMains::applicationTitle()
{
    return QStringLiteral("智启进销存服务器");
}

QString TfrmMains::trayHint()
{
    // left(63) keeps the hint within 63 characters, whatever the text is.
    return QStringLiteral("智启服务器").left(63);
}

QString TfrmMains::closeWarningTitle()
{
    return QStringLiteral("COM Server Warning");
}

QString TfrmMains::closeWarningText()
{
    return QStringLiteral(
        "There are still active COM objects in this application. One or more clients may have references "
        "to these objects, so manually closing this application may cause those client application(s) to "
        "fail.\n\nAre you sure you want to close this application?");
}

QIcon TfrmMains::serverIcon()
{
    initServerResources();
    return QIcon(QStringLiteral(":/zqserver/zqserver.svg"));
}

void TfrmMains::showTrayIcon()
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
}

void TfrmMains::closeEvent(QCloseEvent *event)
{
    // With live sessions the operator must confirm, with No as the default, and a declined prompt
    // leaves the window open and emits nothing. An empty counter or zero sessions closes without
    // asking.
    if (m_sessions && m_sessions() > 0 &&
        !m_prompt.askYesNo(this, closeWarningTitle(), closeWarningText(), /*defaultYes=*/false)) {
        event->ignore();
        return;
    }
    event->accept();
    // The tray icon is hidden before closed is emitted.
    m_tray->hide();
    Q_EMIT closed();
}

void TfrmMains::scheduleRefresh()
{
    // A refresh is already queued and will pick up this change as well.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(this, &TfrmMains::refreshLog, Qt::QueuedConnection);
}

void TfrmMains::refreshLog()
{
    // Cleared at the start, so the next change queues a fresh refresh.
    m_refreshPending = false;
    QString text = m_log.text();
    // Line ends are normalised to LF before the text is compared with the pane's own text.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Setting the text only when it differs avoids resetting the pane when the log is unchanged.
    if (text != m_memo1->toPlainText())
        m_memo1->setPlainText(text);
}

void TfrmMains::clearLog()
{
    m_log.clear();
    // Refreshes at once instead of waiting for a changed signal.
    refreshLog();
}

void TfrmMains::setStayOnTop(bool onTop)
{
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (wasVisible)
        show(); // changing the flags hides a top-level window
}

void TfrmMains::toggleOtherMessages()
{
    // isHidden, not isVisible: the pane toggles also while the window itself is hidden.
    m_memo2->setHidden(!m_memo2->isHidden());
}
