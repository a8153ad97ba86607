#pragma once

#include "client/data/data.h"
#include "support/serverfixture.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// One real ZqServer (demo account set "001") for a test suite, a fresh settings folder and
// session state per test, and logins over real connections.
class ServerSessionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static zq::test::TestServer *server();
    // A data module connected to the test server, bound to the account set and logged in;
    // fills the session state as the login dialog does.
    std::unique_ptr<zq::session::TData> login(const QString &code, const QString &password = {},
                                              const QString &accountNo = QStringLiteral("001"));
    // Points SysConfig.ini at the test server.
    void writeServerHost();
    // Runs a statement as the administrator (own connection); fails the test when it fails.
    void adminSql(const QString &sql);

    QTemporaryDir m_dir;
};

// A ServerSessionTest logged in as SYS (m_data) for each test.
class SysSessionTest : public ServerSessionTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<zq::session::TData> m_data;
};

// The look of the screenshots for the life of the object: the program's look with the
// screenshots' Chinese font (WenQuanYi Micro Hei, 10 pt, when installed); the application's
// font, style and palette are put back after.
class ScreenshotLook
{
public:
    ScreenshotLook();
    ~ScreenshotLook();
    ScreenshotLook(const ScreenshotLook &) = delete;
    ScreenshotLook &operator=(const ScreenshotLook &) = delete;

private:
    QFont m_font;
    QPalette m_palette;
};

// A picture's file in $ZQ_SHOTS_DIR, else /tmp (the folder is made).
QString screenshotPath(const QString &name);

// A SysSessionTest in the program's look with the screenshots' Chinese font (WenQuanYi Micro
// Hei, 10 pt, when installed); the application's font, style and palette are put back after.
// shotPath names a picture in $ZQ_SHOTS_DIR, else /tmp.
class LookSessionTest : public SysSessionTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    static QString shotPath(const QString &name);

private:
    std::optional<ScreenshotLook> m_look;
};

// Calls act once a modal dialog of type T is active (polled from the event loop while the
// code under test runs its exec()).
template <class T> void whenModal(std::function<void(T *)> act)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}
