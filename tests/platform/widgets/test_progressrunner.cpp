// A long call behind the progress dialog: the window keeps running, the bar moves with the
// server's reports, and the 取消 button ends the call on both sides.
#include "platform/remote/remoteconnection.h"
#include "platform/widgets/progressrunner.h"
#include "support/bigaccount.h"
#include "support/login.h"
#include "support/serverfixture.h"
#include "wire/protocol.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using zq::remote::RemoteConnection;
using zq::wire::RemoteError;

namespace
{

QProgressDialog *progressDialog(QWidget *parent)
{
    return parent->findChild<QProgressDialog *>(QStringLiteral("progressDialog"));
}

// Looks at the window every few milliseconds while a call runs (the timer only fires when the
// event loop runs) and does what the step says, once it returns true.
class Watcher
{
public:
    explicit Watcher(std::function<bool()> step)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, step = std::move(step)] {
            ++ticks;
            if (!done && step())
                done = true;
        });
        m_timer.start();
    }
    int ticks = 0;
    bool done = false;

private:
    QTimer m_timer;
};

class ProgressRunnerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        zq::test::makeBigAccount(s_dir->path(), 24);
        s_server = std::make_unique<zq::test::TestServer>();
        ASSERT_TRUE(s_server->start({}, s_dir->path())) << s_server->error().toStdString();
    }
    static void TearDownTestSuite()
    {
        s_server.reset();
        s_dir.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_server && s_server->isRunning());
        m_window.resize(800, 600);
        m_window.move(100, 80);
        m_window.show();
        m_conn.connectTo(s_server->host(), s_server->port(), QStringLiteral("datas"));
        ASSERT_EQ(zq::test::bindAndLogin(m_conn), 0);
    }
    static QStringList backupFiles()
    {
        return QDir(s_dir->path() + QStringLiteral("/Backup")).entryList(QDir::Files, QDir::Name);
    }

    QWidget m_window;
    RemoteConnection m_conn;
    static std::unique_ptr<QTemporaryDir> s_dir;
    static std::unique_ptr<zq::test::TestServer> s_server;
};
std::unique_ptr<QTemporaryDir> ProgressRunnerTest::s_dir;
std::unique_ptr<zq::test::TestServer> ProgressRunnerTest::s_server;

TEST_F(ProgressRunnerTest, DialogFollowsTheCallAndTheWindowKeepsRunning)
{
    int highest = 0;
    bool centred = false, modal = false;
    QString title, buttonText;
    Watcher watcher([&] {
        if (QProgressDialog *d = progressDialog(&m_window)) {
            highest = std::max(highest, d->value());
            title = d->windowTitle();
            modal = d->isModal() && d->isVisible();
            const QPoint off = d->frameGeometry().center() - m_window.frameGeometry().center();
            centred = off.manhattanLength() <= 4;
            if (auto *b = d->findChild<QPushButton *>(QStringLiteral("btnCancel")))
                buttonText = b->text();
        }
        return false;
    });
    const QString file = zq::widgets::callWithProgress(&m_window, QStringLiteral("备份帐套"), m_conn,
                                                       QStringLiteral("BackupAccount"))
                             .toString();
    EXPECT_TRUE(QFileInfo::exists(s_dir->path() + QStringLiteral("/Backup/") + file));
    EXPECT_GT(watcher.ticks, 0) << "the event loop ran while the call waited";
    EXPECT_GT(highest, 0) << "the bar moved";
    EXPECT_EQ(title, QStringLiteral("备份帐套"));
    EXPECT_EQ(buttonText, QStringLiteral("取消(&C)"));
    EXPECT_TRUE(modal);
    EXPECT_TRUE(centred);
    EXPECT_EQ(progressDialog(&m_window), nullptr) << "the dialog is gone afterwards";
}

// The 取消 button ends the call with the cancelled refusal and leaves no backup file, whether it
// is pressed as soon as the dialog shows (before the first report) or midway; the connection
// answers the next call.
TEST_F(ProgressRunnerTest, CancelButtonEndsTheCall)
{
    const struct {
        const char *name;
        bool waitForProgress;
    } cases[] = {{"at once", false}, {"midway", true}};
    for (const auto &cs : cases) {
        SCOPED_TRACE(cs.name);
        const QStringList before = backupFiles();
        Watcher watcher([&] {
            QProgressDialog *d = progressDialog(&m_window);
            if (!d || (cs.waitForProgress && d->value() <= 0))
                return false;
            d->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
            return true;
        });
        bool refused = false;
        try {
            zq::widgets::callWithProgress(&m_window, QStringLiteral("备份帐套"), m_conn,
                                          QStringLiteral("BackupAccount"));
        } catch (const RemoteError &e) {
            EXPECT_EQ(e.code(), zq::wire::ErrorCode::Cancelled);
            EXPECT_EQ(e.message(), QStringLiteral("操作已取消"));
            refused = true;
        }
        EXPECT_TRUE(watcher.done);
        EXPECT_TRUE(refused);
        EXPECT_EQ(backupFiles(), before);
        EXPECT_EQ(progressDialog(&m_window), nullptr);
        EXPECT_FALSE(m_conn.call(QStringLiteral("GetServerDate")).toString().isEmpty());
    }
}

// Any task, not only a server call: reports move the bar; the button's cancel ends the task;
// what the task throws passes on once the dialog is closed.
TEST_F(ProgressRunnerTest, LocalTaskEndsOnCancelAndPassesItsFailure)
{
    bool stop = false;
    int cancels = 0;
    Watcher watcher([&] {
        QProgressDialog *d = progressDialog(&m_window);
        if (!d || d->value() < 3)
            return false;
        d->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        return true;
    });
    qint64 reached = 0;
    zq::widgets::runWithProgress(
        &m_window, QStringLiteral("导入"),
        [&](const zq::widgets::ProgressReport &report) {
            for (reached = 0; !stop && reached < 100000; ++reached)
                report(reached, 100000, QStringLiteral("第 %1 行").arg(reached));
        },
        [&] {
            ++cancels;
            stop = true;
        });
    EXPECT_TRUE(watcher.done);
    EXPECT_GE(cancels, 1);
    EXPECT_LT(reached, 100000);

    struct Failure {
    };
    EXPECT_THROW(zq::widgets::runWithProgress(&m_window, QStringLiteral("导入"),
                                              [](const zq::widgets::ProgressReport &report) {
                                                  report(1, 0, {});
                                                  throw Failure{};
                                              },
                                              {}),
                 Failure);
    EXPECT_EQ(progressDialog(&m_window), nullptr);
}

} // namespace
