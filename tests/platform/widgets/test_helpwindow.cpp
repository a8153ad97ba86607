/*
 * Tests the help window in four ways. The contents page opens, and every chapter it lists loads
 * from the bundled resources together with each picture and local link it uses. Back and forward
 * retrace the visited pages, and a search lists the pages that hold a query. F1 opens the page
 * tied to the focused window's object name or its "helpPage" property, and falls back to the
 * contents. Each test ends by closing the window it got from showPage or instance.
 */
#include "platform/widgets/helpwindow.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zq::widgets;

TEST(HelpWindow, OpensTheContentsAndEveryChapterLoads)
{
    HelpWindow *help = HelpWindow::showPage();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->browser()->source(), QUrl("qrc:/manual/index.html"));
    EXPECT_EQ(help->browser()->documentTitle(), "用户手册 目录");
    ASSERT_GE(help->contents()->count(), 10);
    for (int i = 0; i < help->contents()->count(); ++i) {
        QListWidgetItem *item = help->contents()->item(i);
        SCOPED_TRACE(item->text().toStdString());
        // The file name kept in the item's UserRole is used twice: to open the page in the
        // browser, and below to read the same page's raw HTML from the resources.
        help->openPage(item->data(Qt::UserRole).toString());
        // A missing page leaves an empty document behind.
        EXPECT_GT(help->browser()->toPlainText().size(), 100);
        EXPECT_FALSE(help->browser()->documentTitle().isEmpty());
        // Every picture and link of the page is bundled too.
        QFile page(":/manual/" + item->data(Qt::UserRole).toString());
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        // Captures a src or href value up to any '#'. Values that contain ':' cannot match at all,
        // so links with a scheme are skipped, and so are bare "#anchor" links, which need at least
        // one character before the '#'. For example, href="tools.html#calendar" yields
        // "tools.html".
        static const QRegularExpression ref(R"((?:src|href)="([^"#:]+)(?:#[^"]*)?")");
        for (auto m = ref.globalMatch(html); m.hasNext();) {
            const QString target = m.next().captured(1);
            // Targets are looked up relative to :/manual/, the same folder the page itself came
            // from.
            EXPECT_TRUE(QFile::exists(":/manual/" + target)) << target.toStdString();
        }
    }
    help->close();
}

TEST(HelpWindow, BackForwardAndSearch)
{
    // Three pages are opened in turn so that back lands on the middle one, and forward from there
    // returns to the last.
    HelpWindow *help = HelpWindow::showPage("index.html");
    help->openPage("login.html");
    help->openPage("tools.html");
    ASSERT_TRUE(help->backButton()->isEnabled());
    help->backButton()->click();
    EXPECT_EQ(help->browser()->source().fileName(), "login.html");
    ASSERT_TRUE(help->forwardButton()->isEnabled());
    help->forwardButton()->click();
    EXPECT_EQ(help->browser()->source().fileName(), "tools.html");

    struct Case {
        const char *query;
        const char *page; // expected among the hits; nullptr: no hit
    };
    // The second query holds two words separated by a space. The blank query and the unknown word
    // must both give no hits.
    const Case cases[] = {
        {"万年历", "tools.html"},
        {"审核 弃审", "documents.html"},
        {"SysConfig.ini", "start.html"},
        {"不存在的词语甲乙丙", nullptr},
        {"   ", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        help->searchEdit()->setText(QString::fromUtf8(c.query));
        QTest::keyClick(help->searchEdit(), Qt::Key_Return);
        QStringList pages;
        for (int i = 0; i < help->results()->count(); ++i)
            pages << help->results()->item(i)->data(Qt::UserRole).toString();
        if (c.page)
            EXPECT_TRUE(pages.contains(QString::fromUtf8(c.page))) << pages.join(',').toStdString();
        else
            EXPECT_TRUE(pages.join("").isEmpty()) << pages.join(',').toStdString();
    }
    help->close();
}

TEST(HelpWindow, F1OpensTheWindowsOwnPageOrTheContents)
{
    // Installs the F1 handling that the key presses below depend on.
    installHelpKey();
    struct Case {
        const char *windowName;
        const char *property; // "helpPage" of the window, may be empty
        const char *page;
    };
    const Case cases[] = {
        {"CalendarExFrm", "", "tools.html"},
        {"frmLogin", "", "login.html"},
        {"SomeNewWindow", "documents.html#audit", "documents.html"},
        {"WindowWithoutPage", "", "index.html"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.windowName);
        // Each case first moves the help window to an unrelated page, so the check below sees the
        // page F1 chose and not one left by the previous case.
        HelpWindow::instance()->openPage("payroll.html");
        QDialog dialog;
        dialog.setObjectName(QString::fromUtf8(c.windowName));
        // An empty property string means the dialog sets none, so the page comes from the object
        // name alone. In the third case the property wins, and the URL's fileName drops its
        // "#audit" fragment before the comparison.
        if (*c.property)
            dialog.setProperty("helpPage", QString::fromUtf8(c.property));
        auto *edit = new QLineEdit(&dialog);
        dialog.show();
        // The key goes to a focused child control, so the handler must reach the dialog from the
        // focused widget.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_F1);
        EXPECT_EQ(HelpWindow::instance()->browser()->source().fileName(), QString::fromUtf8(c.page));
        EXPECT_TRUE(HelpWindow::instance()->isVisible());
    }
    // Every page the F1 table names is bundled, with the place it points at.
    for (const char *name : {"frmMain", "frmMDIClient", "frmLogin", "frmZTLogin", "FrmSeverAdress",
                             "frmStart", "CalendarExFrm", "HelpWindow"}) {
        QWidget w;
        w.setObjectName(QString::fromLatin1(name));
        const QString page = HelpWindow::pageForWindow(&w);
        ASSERT_FALSE(page.isEmpty()) << name;
        // A page may be "file#anchor". Section 0 is the file and section 1 is the anchor, so
        // "documents.html#audit" gives "documents.html" and "audit", and the file must then
        // contain name="audit".
        QFile f(":/manual/" + page.section('#', 0, 0));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QString anchor = page.section('#', 1);
        if (!anchor.isEmpty()) {
            EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains("name=\"" + anchor + "\"")) << name;
        }
    }
    HelpWindow::instance()->close();
}
