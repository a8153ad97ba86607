#include "client/session/mainwindow/windowfactory.h"
#include "schema/windowregistry.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

// Every menu entry must open something real. A class is either registered by the window
// modules or listed here as not built yet; the list only shrinks: a class that gets built must
// leave it (the test refuses a listed class that is registered), and nothing may be added to it
// that no menu entry names.

namespace
{

// Window classes the menu names whose windows are not built yet. Remove a line when its window
// is registered; never add one.
// One name a line, however few remain:
// clang-format off
const char *const kNotBuiltYet[] = {
    "TFrmRptRsTx",
    "TFrmRpt_bmhztz",
    "TGzItemFrm",
    "TRs_DDFrm",
    "TRs_JCFrm",
    "TRs_KHFrm",
    "TRs_PxFrm",
    "TRs_SingleFrm",
    "TRs_TXFrm",
    "TfrmGz_MonthWork",
    "TfrmSC_ProduceOrderzbWork",
    "TfrmSC_WtjgzbWork",
    "TfrmSC_bomzbWork",
    "TfrmSC_cgjhzbWork",
    "TfrmSC_scjhzbWork",
    "TfrmSC_wlxqjhzbWork",
};
// clang-format on

// Entries the main window runs itself rather than through a window class.
const char *const kHandledByMainWindow[] = {"Exit_mnu", "HelpBook_mnu"};

QSet<QString> toSet(auto const &names)
{
    QSet<QString> s;
    for (const char *n : names)
        s.insert(QString::fromLatin1(n));
    return s;
}

class WindowClasses : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { zq::session::registerAllWindows(); }
};

} // namespace

TEST_F(WindowClasses, EveryMenuEntryOpensARegisteredOrListedClass)
{
    const QSet<QString> notBuilt = toSet(kNotBuiltYet);
    const QSet<QString> mainWindow = toSet(kHandledByMainWindow);
    QStringList missing;
    for (const zq::schema::MenuEntry &e : zq::schema::menuEntries()) {
        if (e.isParent || mainWindow.contains(e.name))
            continue;
        if (e.windowClass.isEmpty()) {
            missing << e.name + QStringLiteral(" (no class)");
            continue;
        }
        if (!zq::session::IsWindowClassRegistered(e.windowClass) && !notBuilt.contains(e.windowClass))
            missing << e.name + QStringLiteral(" -> ") + e.windowClass;
    }
    EXPECT_TRUE(missing.isEmpty())
        << "menu entries whose class is neither registered nor listed as not built yet: "
        << missing.join(QStringLiteral(", ")).toStdString();
}

TEST_F(WindowClasses, TheNotBuiltListOnlyShrinks)
{
    QSet<QString> named;
    for (const zq::schema::MenuEntry &e : zq::schema::menuEntries())
        named.insert(e.windowClass);
    QStringList stale;
    QSet<QString> seen;
    for (const char *n : kNotBuiltYet) {
        const QString c = QString::fromLatin1(n);
        if (zq::session::IsWindowClassRegistered(c))
            stale << c + QStringLiteral(" is registered now: take it off the list");
        else if (!named.contains(c))
            stale << c + QStringLiteral(" is named by no menu entry");
        if (seen.contains(c))
            stale << c + QStringLiteral(" is listed twice");
        seen.insert(c);
    }
    EXPECT_TRUE(stale.isEmpty()) << stale.join(QStringLiteral("; ")).toStdString();
    for (const char *n : kHandledByMainWindow)
        EXPECT_NE(zq::schema::findMenuEntry(QString::fromLatin1(n)), nullptr) << n;
}

TEST_F(WindowClasses, AMisspeltClassIsCaught)
{
    // The check above must not pass a name just because it looks like a window class.
    const QSet<QString> notBuilt = toSet(kNotBuiltYet);
    for (const char *misspelt : {"TfrmPurlnWork", "TFrmStart", "TfrmStart "}) {
        const QString c = QString::fromLatin1(misspelt);
        EXPECT_FALSE(zq::session::IsWindowClassRegistered(c) || notBuilt.contains(c)) << misspelt;
    }
}
