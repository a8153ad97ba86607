// The server's log window, driven offscreen through its controls' object names.
#include "server/app/frmmains.h"
#include "server/app/scriptedprompt.h"
#include "server/service/dataserver.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using zq::serverapp::ScriptedPrompt;
using zq::service::StatementLog;

namespace
{

// Fixture that builds one TfrmMains over its own StatementLog, a session count read through a
// lambda, and a ScriptedPrompt; window must stay the last member, since members are built in
// declaration order and window uses the others.
class FrmMainsTest : public ::testing::Test
{
protected:
    FrmMainsTest()
        : window(
              log, [this] { return sessions; }, prompt)
    {
    }

    // Looks a control up by object name; a missing one records a failure but still returns null,
    // so callers ASSERT_NE before using it.
    template <typename T> T *child(const char *name)
    {
        T *w = window.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QPlainTextEdit *memo1() { return child<QPlainTextEdit>("Memo1"); }
    // What Memo1 should show: the log with its CR LF line breaks as plain breaks.
    QString expectedMemo() const { return log.text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
    // Memo1 matches the log only once the window has caught up, so tests poll this with qWaitFor.
    bool memoShowsLog() { return memo1()->toPlainText() == expectedMemo(); }

    StatementLog log;
    ScriptedPrompt prompt;
    int sessions = 0;
    TfrmMains window;
};

// A freshly built window is hidden, 600x369, with minimise and system menu but no maximise or
// stay-on-top; Memo2 exists but starts hidden.
TEST_F(FrmMainsTest, ControlsCaptionSizeAndHiddenStart)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Main"));
    EXPECT_EQ(window.size(), QSize(600, 369));
    EXPECT_FALSE(window.isVisible());
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowStaysOnTopHint);

    QPlainTextEdit *m1 = memo1();
    ASSERT_NE(m1, nullptr);
    EXPECT_TRUE(m1->isReadOnly());
    EXPECT_EQ(m1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(m1->isHidden());
    auto *m2 = child<QPlainTextEdit>("Memo2");
    ASSERT_NE(m2, nullptr);
    EXPECT_TRUE(m2->isHidden());
    EXPECT_TRUE(m2->isReadOnly());

    const struct {
        const char *name;
        const char *text;
    } buttons[] = {{"SpeedButton1", "删除"}, {"SpeedButton2", "其他消息"}};
    for (const auto &b : buttons) {
        auto *button = child<QToolButton>(b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.text));
        EXPECT_TRUE(button->autoRaise()) << b.name << " is not flat";
    }
    auto *box = child<QCheckBox>("CheckBox1");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("置顶"));
    EXPECT_FALSE(box->isChecked());
}

TEST_F(FrmMainsTest, TrayIconAndItsMenu)
{
    auto *tray = child<QSystemTrayIcon>("tbiTest");
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->toolTip(), QStringLiteral("智启服务器"));
    EXPECT_LE(tray->toolTip().size(), 63);
    EXPECT_FALSE(tray->icon().isNull());
    // A non-null icon can still fail to render, so a 32x32 pixmap is drawn as well.
    EXPECT_FALSE(tray->icon().pixmap(32, 32).isNull()) << "the icon resource does not render";

    auto *menu = child<QMenu>("PopIcon");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(tray->contextMenu(), menu);
    QStringList visible, present;
    // Only the close-server action may be visible; the export and import actions must exist but
    // stay hidden.
    for (QAction *a : menu->actions()) {
        present << a->text();
        if (a->isVisible())
            visible << a->text();
    }
    EXPECT_EQ(visible, QStringList{QStringLiteral("关闭服务器")});
    EXPECT_TRUE(present.contains(QStringLiteral("数据导出")));
    EXPECT_TRUE(present.contains(QStringLiteral("数据导入")));
}

TEST_F(FrmMainsTest, LogIsShownNewestFirstAlsoWhenAppendedFromAnotherThread)
{
    // One entry is appended here and one from a second thread; true marks the second as not
    // executed, which the log shows with a Not Execute: prefix.
    log.append(QStringLiteral("select * from KH"), false);
    std::thread t([this] { log.append(QStringLiteral("update KH MC='甲'"), true); });
    t.join();
    ASSERT_TRUE(QTest::qWaitFor([this] { return memoShowsLog(); }, 5000))
        << memo1()->toPlainText().toStdString();
    const QString shown = memo1()->toPlainText();
    // Newest first: the later entry must appear above the earlier one.
    EXPECT_LT(shown.indexOf(QStringLiteral("Not Execute: update KH MC='甲'")),
              shown.indexOf(QStringLiteral("select * from KH")));
}

// Clearing while a session thread appends leaves exactly the entries made after the clearing.
TEST_F(FrmMainsTest, ClearWhileAppendingKeepsOnlyLaterEntries)
{
    auto *clear = child<QToolButton>("SpeedButton1");
    ASSERT_NE(clear, nullptr);
    // lastDone is the number of the last before-entry whose append has returned.
    std::atomic_int lastDone{0};
    std::atomic_bool cleared{false};
    constexpr int kAfter = 40;
    std::thread appender([&] {
        int i = 0;
        // Keeps appending until the main thread has clicked clear, then adds exactly kAfter
        // after-entries.
        while (!cleared) {
            log.append(QStringLiteral("before-%1;").arg(++i), false);
            lastDone = i;
        }
        for (int j = 1; j <= kAfter; ++j)
            log.append(QStringLiteral("after-%1;").arg(j), false);
    });
    // Waits until more than 20 appends have completed, so the click lands in the middle of the
    // stream.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastDone > 20; }, 5000));
    const int doneBefore = lastDone; // appended before the click: must be gone
    QTest::mouseClick(clear, Qt::LeftButton);
    const int doneAtClear = lastDone; // anything later was appended after the clearing
    cleared = true;
    appender.join();

    // Newest first: after-40 .. after-1, then an unbroken run of before-k counting down from the
    // last one, none older than the click; cut only by the log's size limit.
    const QString text = log.text();
    // Entries are separated by a blank CR LF line, with the newest first.
    QStringList entries = text.split(QStringLiteral("\r\n\r\n"), Qt::SkipEmptyParts);
    // Once the log reaches kMaxChars its oldest entry can be cut short, so that entry is dropped
    // and the lower-bound check below is skipped.
    const bool atLimit = text.size() >= StatementLog::kMaxChars;
    if (atLimit)
        entries.removeLast(); // may be cut in the middle
    ASSERT_GE(entries.size(), kAfter);
    for (int j = 0; j < kAfter; ++j)
        ASSERT_EQ(entries[j], QStringLiteral("after-%1;").arg(kAfter - j));
    // Walks the before-entries from newest down, starting at lastDone, the final append: e.g. with
    // lastDone 57 they must read before-57, before-56, and so on, each above doneBefore.
    int expected = lastDone;
    for (qsizetype e = kAfter; e < entries.size(); ++e, --expected) {
        ASSERT_EQ(entries[e], QStringLiteral("before-%1;").arg(expected));
        ASSERT_GT(expected, doneBefore) << "an entry from before the clearing survived";
    }
    // before-(doneAtClear + 1) may have finished just before the clearing, unseen; every later
    // one started after it and must be there.
    if (!atLimit) {
        // expected ends one below the oldest surviving entry: if the entries run down to
        // before-31, expected is 30, which must not exceed doneAtClear + 1.
        EXPECT_LE(expected, doneAtClear + 1) << "entries made after the clearing were lost";
    }
    // The window must also catch up with the log after the clearing.
    EXPECT_TRUE(QTest::qWaitFor([this] { return memoShowsLog(); }, 5000));
}

// Each click sets or clears WindowStaysOnTopHint; changing flags hides a shown Qt widget, so
// isVisible checks that the window is shown again.
TEST_F(FrmMainsTest, StayOnTopTogglesTheHintAndKeepsTheWindowShown)
{
    auto *box = child<QCheckBox>("CheckBox1");
    ASSERT_NE(box, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    box->click();
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window.isVisible());
    box->click();
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window.isVisible());
}

// Each click on SpeedButton2 flips whether Memo2 is hidden.
TEST_F(FrmMainsTest, OtherMessagesTogglesSecondPane)
{
    auto *button = child<QToolButton>("SpeedButton2");
    auto *memo2 = child<QPlainTextEdit>("Memo2");
    ASSERT_TRUE(button && memo2);
    EXPECT_TRUE(memo2->isHidden());
    button->click();
    EXPECT_FALSE(memo2->isHidden());
    button->click();
    EXPECT_TRUE(memo2->isHidden());
}

// Closing asks only while clients hold sessions; No keeps the server.
TEST_F(FrmMainsTest, CloseWarnsOnlyWithSessions)
{
    // answers are queued into the prompt in order, questions is how many prompts must be shown,
    // and closes is whether the closed signal must fire.
    struct Case {
        const char *name;
        int sessions;
        QList<bool> answers;
        bool viaTrayMenu;
        int questions;
        bool closes;
    };
    const Case cases[] = {
        {"no sessions", 0, {}, false, 0, true},
        {"no sessions, tray menu", 0, {}, true, 0, true},
        {"sessions, answer No", 2, {false}, false, 1, false},
        {"sessions, answer No, tray menu", 1, {false}, true, 1, false},
        {"sessions, answer Yes", 1, {true}, false, 1, true},
        {"sessions, answer Yes, tray menu", 3, {true}, true, 1, true},
    };
    // Each case builds its own log, prompt and window, so prompts and closed signals from one case
    // do not carry into the next.
    for (const Case &c : cases) {
        StatementLog caseLog;
        ScriptedPrompt casePrompt;
        for (bool a : c.answers)
            casePrompt.addAnswer(a);
        TfrmMains w(
            caseLog, [&c] { return c.sessions; }, casePrompt);
        QSignalSpy closed(&w, &TfrmMains::closed);
        if (c.viaTrayMenu) {
            // The tray action is found on popupMenu by object name; triggering it must follow the
            // same ask-only-with-sessions rule as closing the window.
            QAction *close = w.popupMenu()->findChild<QAction *>(QStringLiteral("mnuCloseServer"));
            ASSERT_NE(close, nullptr);
            close->trigger();
        } else {
            w.close();
        }
        EXPECT_EQ(closed.count(), c.closes ? 1 : 0) << c.name;
        ASSERT_EQ(casePrompt.shown().size(), c.questions) << c.name;
        EXPECT_EQ(casePrompt.unscripted(), 0) << c.name;
        if (c.questions) {
            const auto &q = casePrompt.shown().first();
            EXPECT_EQ(q.title, QStringLiteral("COM Server Warning")) << c.name;
            EXPECT_TRUE(q.text.contains(QStringLiteral("Are you sure you want to close this application?")));
            EXPECT_FALSE(q.defaultYes) << c.name << ": No must be preselected";
        }
    }
}

// A picture of the log window for a human eye; Chinese text must render.
TEST_F(FrmMainsTest, ScreenshotOfLogWindow)
{
    // Fills the log with ASCII and Chinese statements, then opens Memo2 before grabbing the
    // window; the image must be 600x369 scaled by the device pixel ratio.
    log.append(QStringLiteral("select * from KH where MC like '%公司%'"), false);
    log.append(QStringLiteral("insert into Cgshzb (ID, DJBH, RQ) values (1, 'CGSH2009030001', #2009-03-03#)"),
               false);
    log.append(QStringLiteral("UPDATE HP WHERE BH='001'"), true);
    log.append(QStringLiteral("update Kh set MC='上海智启贸易有限公司' where ID=7"), false);
    ASSERT_TRUE(QTest::qWaitFor([this] { return memoShowsLog(); }, 5000));
    child<QToolButton>("SpeedButton2")->click();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage image = window.grab().toImage();
    EXPECT_EQ(image.size(), QSize(600, 369) * window.devicePixelRatio());
    EXPECT_TRUE(image.save(QStringLiteral("/tmp/zq-server-log.png")));
}

} // namespace
