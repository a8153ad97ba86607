#include "sessionfixture.h"

#include "client/session/startup/frmlogin.h"
#include "client/session/mainwindow/frmmain.h"
#include "client/session/mainwindow/frmmdiclient.h"
#include "client/session/startup/frmstart.h"
#include "client/session/startup/frmztlogin.h"
#include "client/session/data/sessioninfo.h"

#include "platform/widgets/messageservice.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QPushButton>

using namespace zq::session;


// Renders the start-up dialogs and the main window offscreen with the Chinese font and keeps
// the pictures in /tmp for review (zq-start.png, zq-accounts.png, zq-login.png, zq-main.png).
class ScreenshotTest : public ServerSessionTest {
protected:
    void SetUp() override
    {
        ServerSessionTest::SetUp();
        m_font = QApplication::font();
        if (QFontDatabase::families().contains("WenQuanYi Micro Hei")) {
            QFont f("WenQuanYi Micro Hei");
            f.setPointSize(10);
            QApplication::setFont(f);
        }
    }
    void TearDown() override
    {
        QApplication::setFont(m_font);
        ServerSessionTest::TearDown();
    }
    // The picture is the widget's size and not one flat colour.
    static void expectDrawn(const QImage &img, const QSize &size)
    {
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), size);
        const QRgb first = img.pixel(0, 0);
        bool varied = false;
        for (int y = 0; y < img.height() && !varied; y += 7)
            for (int x = 0; x < img.width() && !varied; x += 7)
                varied = img.pixel(x, y) != first;
        EXPECT_TRUE(varied);
    }
    QFont m_font;
};

TEST_F(ScreenshotTest, StartLoginAndMainWindow)
{
    TfrmStart start;
    start.show();
    const QImage startPicture = start.grab().toImage();
    expectDrawn(startPicture, QSize(400, 300));
    startPicture.save("/tmp/zq-start.png");

    writeServerHost();
    TData data;
    {
        TfrmZTLogin accounts(data);
        ASSERT_TRUE(accounts.load());
        accounts.show();
        QApplication::processEvents();
        accounts.grab().toImage().save("/tmp/zq-accounts.png");
        accounts.okButton()->click();
    }
    {
        TfrmLogin login(data);
        login.show();
        QApplication::processEvents();
        const QImage img = login.grab().toImage();
        expectDrawn(img, login.size());
        img.save("/tmp/zq-login.png");
    }
    auto session = this->login("SYS");
    TfrmMain w(*session);
    w.createNavigator();
    w.setGeometry(0, 0, 1100, 760);
    w.show();
    w.navigator()->selectModule(2);
    QApplication::processEvents();
    const QImage main = w.grab().toImage();
    expectDrawn(main, w.size());
    main.save("/tmp/zq-main.png");
    w.menuBar()->grab().toImage().save("/tmp/zq-menubar.png");
    w.navigator()->selectModule(0);
    QApplication::processEvents();
    w.navigator()->grab().toImage().save("/tmp/zq-navigator-basic.png");
    zq::widgets::MessageService::instance().script({QMessageBox::Yes});
    w.close();
}
