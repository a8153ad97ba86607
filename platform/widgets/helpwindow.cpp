/*
 * Shows the bundled user manual in a single shared top-level window, with a contents list and a
 * search-results list on one side and a text browser on the other. Pages are loaded from the
 * resource folder by file name, optionally with a fragment. The browser's history drives the back
 * and forward buttons, and its source changes keep the contents list selected. Search reads each
 * chapter's HTML as plain text and lists those containing every word. An application-wide event
 * filter turns F1 into showPage() for the page that pageForWindow() finds by walking up from the
 * focused widget.
 */
#include "platform/widgets/helpwindow.h"

#include "platform/widgets/icons.h"
#include "platform/widgets/visualsystem.h"
#include "resources/resources.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace zq::widgets
{

namespace
{

// The URL prefix for setSource(). pageText() reads the same files through the ":/manual/" resource
// path instead.
const QString kRoot = QStringLiteral("qrc:/manual/");

// Page is a file name under the manual root. Title is the caption shown in the contents and
// results lists.
struct Chapter {
    const char *page;
    const char *title;
};

// The manual's chapters in reading order (the contents page lists the same).
constexpr Chapter kChapters[] = {
    {"index.html", "目录"},           {"start.html", "安装与启动"},
    {"login.html", "登录与帐套选择"}, {"mainwindow.html", "主窗口与业务导航"},
    {"accounts.html", "帐套与用户"},  {"masterdata.html", "基本资料"},
    {"documents.html", "单据与审核"}, {"reports.html", "报表"},
    {"printing.html", "打印与Excel"}, {"payroll.html", "人事与工资"},
    {"tools.html", "工具与帮助"},
};

// Windows whose page the manual has, by object name.
constexpr std::pair<const char *, const char *> kWindowPages[] = {
    {"frmMain", "mainwindow.html"},
    {"frmMDIClient", "mainwindow.html#navigator"},
    {"frmLogin", "login.html"},
    {"frmZTLogin", "login.html#accountset"},
    {"FrmSeverAdress", "start.html#server"},
    {"frmStart", "start.html"},
    {"CalendarExFrm", "tools.html#calendar"},
    {"HelpWindow", "tools.html#help"},
};

// Converts the page's HTML to plain text through QTextDocument, so search matches the visible
// words and not the tags or attributes. An unreadable page yields an empty string, which matches
// no word.
QString pageText(const QString &page)
{
    QFile f(QStringLiteral(":/manual/") + page);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(f.readAll()));
    return doc.toPlainText();
}

// Gives the toolbar buttons one shared look. The contents button is built by hand in the
// constructor only because its icon comes by name, not from a standard action.
QToolButton *toolButton(StandardAction action, const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(icon(action));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(look::kToolbarIconSize, look::kToolbarIconSize));
    b->setAutoRaise(true);
    return b;
}

// Installed on the application, so it sees key presses for every object. Only F1 presses sent to
// widgets are handled.
class HelpKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Any other event or key returns false and is delivered normally.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F1)
            return false;
        // The key goes to the focused control first; its window decides the page.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        QString page = HelpWindow::pageForWindow(widget);
        if (page.isEmpty())
            page = QStringLiteral("index.html");
        // A widget with no page of its own and no page among its parents gets the contents page.
        HelpWindow::showPage(page);
        // Returning true consumes the press, so the focused control never receives F1.
        return true;
    }
};

} // namespace

// Resources are initialised before any qrc page or icon is used. With no parent and the window
// flag, this is a top-level window. Clearing WA_QuitOnClose means closing it never ends the
// program, even when it is the last window open.
HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window)
{
    zq::resources::init();
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("系统帮助"));
    setWindowIcon(iconForWindow(QStringLiteral("HelpBook_mnu")));
    setAttribute(Qt::WA_QuitOnClose, false);

    auto *bar = new QHBoxLayout;
    useInnerSpacing(bar);
    m_back = toolButton(StandardAction::Previous, QStringLiteral("后退"), QStringLiteral("btnBack"), this);
    m_forward = toolButton(StandardAction::Next, QStringLiteral("前进"), QStringLiteral("btnForward"), this);
    auto *home = new QToolButton(this);
    home->setObjectName(QStringLiteral("btnContents"));
    home->setIcon(namedIcon(QStringLiteral("home")));
    home->setText(QStringLiteral("目录"));
    home->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    home->setIconSize(QSize(look::kToolbarIconSize, look::kToolbarIconSize));
    home->setAutoRaise(true);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edtSearch"));
    m_search->setPlaceholderText(QStringLiteral("输入要查找的词，按回车"));
    m_search->setClearButtonEnabled(true);
    auto *find = toolButton(StandardAction::Find, QStringLiteral("搜索"), QStringLiteral("btnSearch"), this);
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addWidget(home);
    bar->addSpacing(look::kSpacing * 2);
    bar->addWidget(new QLabel(QStringLiteral("搜索："), this));
    bar->addWidget(m_search, 1);
    bar->addWidget(find);

    m_contents = new QListWidget(this);
    m_contents->setObjectName(QStringLiteral("lstContents"));
    // Each contents item keeps its page file name in UserRole, which openItem and the
    // sourceChanged handler read back.
    for (const Chapter &c : kChapters) {
        auto *item = new QListWidgetItem(QString::fromUtf8(c.title), m_contents);
        item->setData(Qt::UserRole, QString::fromUtf8(c.page));
    }
    m_results = new QListWidget(this);
    m_results->setObjectName(QStringLiteral("lstResults"));
    m_side = new QTabWidget(this);
    m_side->addTab(m_contents, QStringLiteral("目录"));
    m_side->addTab(m_results, QStringLiteral("搜索结果"));

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setOpenExternalLinks(false);
    // The search path lets relative links and images inside the manual resolve against the
    // resource folder.
    m_browser->setSearchPaths({QStringLiteral(":/manual")});

    auto *split = new QSplitter(this);
    split->addWidget(m_side);
    split->addWidget(m_browser);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 640});

    auto *layout = new QVBoxLayout(this);
    useWindowMargins(layout);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    // Both history buttons start disabled. The browser's backwardAvailable and forwardAvailable
    // signals then keep them in step with its history.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    connect(home, &QToolButton::clicked, this, [this] { openPage(QStringLiteral("index.html")); });
    // Switches to the results tab even when nothing matched, so the "not found" line is what the
    // user sees.
    auto runSearch = [this] {
        search(m_search->text());
        m_side->setCurrentWidget(m_results);
    };
    connect(m_search, &QLineEdit::returnPressed, this, runSearch);
    connect(find, &QToolButton::clicked, this, runSearch);
    // Connected to both clicked and activated, so a single click and Enter or a double click all
    // open the item's page.
    auto openItem = [this](QListWidgetItem *item) {
        if (item)
            openPage(item->data(Qt::UserRole).toString());
    };
    connect(m_contents, &QListWidget::itemActivated, this, openItem);
    connect(m_contents, &QListWidget::itemClicked, this, openItem);
    connect(m_results, &QListWidget::itemActivated, this, openItem);
    connect(m_results, &QListWidget::itemClicked, this, openItem);
    // QUrl::fileName drops the fragment, so showing "documents.html#audit" selects the
    // "documents.html" row. A page that is not a chapter leaves the selection unchanged.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this](const QUrl &url) {
        setWindowTitle(QStringLiteral("系统帮助 - ") + m_browser->documentTitle());
        // The contents list follows the page shown.
        const QString page = url.fileName();
        for (int i = 0; i < m_contents->count(); ++i)
            if (m_contents->item(i)->data(Qt::UserRole).toString() == page)
                m_contents->setCurrentRow(i);
    });

    // Three quarters of the available width, up to 960, and four fifths of the height, up to 680.
    // A 1280×720 area gives 960×576. Without a screen, a fixed 900×640 is used.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        resize(qMin(960, area.width() * 3 / 4), qMin(680, area.height() * 4 / 5));
    } else {
        resize(900, 640);
    }
    // Opening the contents page here means the browser never starts empty and history begins at
    // the contents.
    openPage(QStringLiteral("index.html"));
}

HelpWindow *HelpWindow::instance()
{
    // The QPointer turns null if the window is ever deleted, so the next call builds a fresh one
    // rather than returning a dangling pointer.
    static QPointer<HelpWindow> window;
    if (!window)
        window = new HelpWindow;
    return window;
}

// raise and activateWindow bring an already open window in front of others as well as showing a
// hidden one.
HelpWindow *HelpWindow::showPage(const QString &page)
{
    HelpWindow *w = instance();
    w->openPage(page);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void HelpWindow::openPage(const QString &page)
{
    // The page is relative to the manual root and may carry a fragment. setSource adds it to the
    // browser history and fires sourceChanged.
    m_browser->setSource(QUrl(kRoot + page));
}

// Old results are always cleared first. The query is split on runs of whitespace, so "  tax   rate
// " becomes the two words "tax" and "rate". A blank query leaves the list empty and returns 0.
int HelpWindow::search(const QString &query)
{
    m_results->clear();
    const QStringList words = query.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return 0;
    // Every chapter is read and converted again on each search. Results follow chapter order, and
    // a chapter is listed only if it contains all the words.
    for (const Chapter &c : kChapters) {
        const QString page = QString::fromUtf8(c.page);
        const QString text = pageText(page);
        bool all = true;
        for (const QString &w : words)
            all = all && text.contains(w, Qt::CaseInsensitive);
        if (!all)
            continue;
        auto *item = new QListWidgetItem(QString::fromUtf8(c.title), m_results);
        item->setData(Qt::UserRole, page);
    }
    if (m_results->count() == 0) {
        // The "not found" line carries no flags, so it cannot be selected. The return value is 0,
        // the same as for a blank query.
        auto *none = new QListWidgetItem(QStringLiteral("没有找到“%1”").arg(query.simplified()), m_results);
        none->setFlags(Qt::NoItemFlags);
        return 0;
    }
    return m_results->count();
}

// Walks from the given widget up through its parents. At each level, a non-empty "helpPage"
// property wins over the object-name table. For example, an edit box inside the window named
// frmLogin, with no property set, resolves to "login.html".
QString HelpWindow::pageForWindow(const QWidget *window)
{
    for (const QWidget *w = window; w; w = w->parentWidget()) {
        const QVariant own = w->property("helpPage");
        if (own.isValid() && !own.toString().isEmpty())
            return own.toString();
        for (const auto &[name, page] : kWindowPages)
            if (w->objectName() == QLatin1String(name))
                return QString::fromUtf8(page);
        // The walk ends at the first top-level widget after checking it, so the result is empty
        // when that window has no page.
        if (w->isWindow())
            break; // a dialog without a page does not borrow its owner's
    }
    return {};
}

void installHelpKey()
{
    // The static QPointer keeps repeated calls from installing a second filter. The filter is
    // parented to the application, so it dies with it. Calling this before a QApplication exists
    // does nothing.
    static QPointer<QObject> filter;
    if (!filter && qApp) {
        filter = new HelpKeyFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace zq::widgets
