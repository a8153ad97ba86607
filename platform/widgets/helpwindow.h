#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QToolButton;

namespace zq::widgets
{

// The user manual, read inside the client: contents on the left (with a search tab), the page
// on the right, back/forward/contents on a toolbar. The pages are bundled with the program
// (qrc:/manual/...). One window serves the whole program.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    // The program's help window, created on first use.
    static HelpWindow *instance();
    // Opens the manual at a page ("index.html", "documents.html#audit"), brings the window up.
    static HelpWindow *showPage(const QString &page = QStringLiteral("index.html"));
    // The page of a window, from its "helpPage" property or its object name; empty when the
    // manual has none for it.
    static QString pageForWindow(const QWidget *window);

    QTextBrowser *browser() const { return m_browser; }
    QListWidget *contents() const { return m_contents; }
    QListWidget *results() const { return m_results; }
    QLineEdit *searchEdit() const { return m_search; }
    QToolButton *backButton() const { return m_back; }
    QToolButton *forwardButton() const { return m_forward; }
    void openPage(const QString &page);
    // Lists the pages whose text holds every word of the query (case-insensitive); returns
    // how many matched.
    int search(const QString &query);

private:
    HelpWindow();

    QTextBrowser *m_browser;
    QListWidget *m_contents;
    QListWidget *m_results;
    QTabWidget *m_side;
    QLineEdit *m_search;
    QToolButton *m_back;
    QToolButton *m_forward;
};

// Makes F1 in any window of the program open the manual at that window's page (or the
// contents page when the manual has none for it).
void installHelpKey();

} // namespace zq::widgets
