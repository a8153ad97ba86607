#include "client/data/sessioninfo.h"
#include "client/session/startup/frmlogin.h"
#include "client/session/startup/frmseveradress.h"
#include "client/session/startup/frmstart.h"
#include "client/session/startup/frmztlogin.h"
#include "client/support/sessionfixture.h"
#include "platform/widgets/datagrid.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>

using namespace zq::session;

// Pictures of the start-up as a user sees it: the start picture in the middle of a desktop of
// a common size and each start-up dialog where it opens over it. They go to the folder named
// by ZQ_SHOTS_DIR (default: zq-shots in the temporary folder) as startup-*.png, for review.
class StartupShotsTest : public ServerSessionTest
{
protected:
    void SetUp() override
    {
        ServerSessionTest::SetUp();
        // The Chinese font of the review pictures, when installed; the test's font goes back after.
        m_font = QApplication::font();
        if (QFontDatabase::families().contains("WenQuanYi Micro Hei"))
            QApplication::setFont(QFont("WenQuanYi Micro Hei", 10));
        m_shots = qEnvironmentVariable("ZQ_SHOTS_DIR", QDir::tempPath() + "/zq-shots");
        QDir().mkpath(m_shots);
    }
    void TearDown() override
    {
        QApplication::setFont(m_font);
        ServerSessionTest::TearDown();
    }

    // The desktop with the start picture centred and, when given, a dialog at its place
    // relative to the start picture.
    void save(const QString &name, TfrmStart &start, QWidget *dialog)
    {
        QApplication::processEvents();
        for (const QSize screen : {QSize(1366, 768), QSize(1920, 1080)}) {
            QImage canvas(screen, QImage::Format_RGB32);
            canvas.fill(QColor(58, 110, 165));
            QPainter p(&canvas);
            const QPoint startAt((screen.width() - start.width()) / 2,
                                 (screen.height() - start.height()) / 2);
            p.drawPixmap(startAt, start.grab());
            if (dialog)
                p.drawPixmap(startAt + (dialog->frameGeometry().topLeft() - start.frameGeometry().topLeft()),
                             dialog->grab());
            p.end();
            ASSERT_TRUE(canvas.save(QStringLiteral("%1/startup-%2-%3x%4.png")
                                        .arg(m_shots, name)
                                        .arg(screen.width())
                                        .arg(screen.height())));
        }
    }

    // A dialog opened over the start picture stands in its middle.
    static void expectCentredOver(const QWidget &dialog, const QWidget &start)
    {
        const QPoint d = dialog.frameGeometry().center() - start.frameGeometry().center();
        EXPECT_LE(std::abs(d.x()), 2) << dialog.objectName().toStdString();
        EXPECT_LE(std::abs(d.y()), 2) << dialog.objectName().toStdString();
    }

    QFont m_font;
    QString m_shots;
};

TEST_F(StartupShotsTest, StartUpDialogsOverTheStartPicture)
{
    TfrmStart start;
    start.show();
    save("start", start, nullptr);

    TFrmSeverAdress address(&start);
    address.show();
    expectCentredOver(address, start);
    save("address", start, &address);
    address.hide();

    writeServerHost();
    TData data;
    {
        TfrmZTLogin accounts(data, &start);
        ASSERT_TRUE(accounts.load());
        accounts.show();
        QApplication::processEvents();
        expectCentredOver(accounts, start);
        // The grid's columns fill its width: no empty band at the right.
        const auto *grid = accounts.grid();
        EXPECT_EQ(grid->horizontalHeader()->length(), grid->viewport()->width());
        save("accounts", start, &accounts);
        accounts.okButton()->click();
    }
    {
        TfrmLogin login(data, &start);
        ASSERT_TRUE(login.load());
        login.show();
        QApplication::processEvents();
        expectCentredOver(login, start);
        // The buttons stand apart by the standard gap.
        QPushButton *ok = login.okButton();
        QPushButton *cancel = login.findChild<QPushButton *>("btnCancel");
        ASSERT_NE(cancel, nullptr);
        EXPECT_GE(cancel->geometry().left() - ok->geometry().right(), 6);
        save("login", start, &login);
    }
}

// The account list shows where the keyboard is: its frame changes when it takes the focus.
TEST_F(StartupShotsTest, TheFocusedListShowsAFocusMark)
{
    writeServerHost();
    TData data;
    TfrmZTLogin accounts(data);
    ASSERT_TRUE(accounts.load());
    accounts.show();
    accounts.activateWindow();
    QApplication::setActiveWindow(&accounts);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&accounts));
    auto *grid = accounts.grid();
    accounts.okButton()->setFocus();
    QApplication::processEvents();
    const QImage without = grid->grab().toImage();
    grid->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(grid->hasFocus());
    const QImage with = grid->grab().toImage();
    ASSERT_EQ(with.size(), without.size());
    // The left edge, below the header: the frame line.
    const int y = with.height() - 4;
    EXPECT_NE(with.pixel(0, y), without.pixel(0, y));

    // A button with the focus looks different from the same button without it.
    auto *cancel = accounts.findChild<QPushButton *>("btnCancel");
    ASSERT_NE(cancel, nullptr);
    const QImage plain = cancel->grab().toImage();
    cancel->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(cancel->hasFocus());
    EXPECT_NE(cancel->grab().toImage(), plain);
}
