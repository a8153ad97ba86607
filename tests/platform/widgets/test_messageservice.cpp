/*
 * Tests the message service and a few small widgets. A ScriptedMessages object answers question
 * boxes in order, and the service records each request's kind, title, text and default button.
 * Further tests cover the Chinese standard button texts, the reconcile dialog both scripted and
 * real, nested cursor guards, the check list and the page control. The last test shows real,
 * unscripted message boxes and checks where they stand: shownBoxGeometry opens a box and a timer
 * reads its frame and clicks Ok.
 */
#include "platform/dataset/datasettestutil.h"
#include "platform/widgets/checklist.h"
#include "platform/widgets/cursorguard.h"
#include "platform/widgets/messagebox.h"
#include "platform/widgets/messageservice.h"
#include "platform/widgets/pagecontrol.h"
#include "platform/widgets/reconciledialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zq::widgets;

TEST(MessageService, ScriptedAnswersAndRecordedTexts)
{
    // The two answers are used in order by the two question calls; the information box uses none
    // of them.
    ScriptedMessages messages({QMessageBox::No, QMessageBox::Cancel});
    MessageService &m = MessageService::instance();
    m.information(QStringLiteral("已保存"));
    EXPECT_EQ(m.question(QStringLiteral("确定要删除此项资料吗?"), QStringLiteral("资料删除"),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
              QMessageBox::No);
    EXPECT_EQ(m.question(QStringLiteral("是否保存对当前资料的修改?"), QStringLiteral("资料保存"),
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel),
              QMessageBox::Cancel);
    EXPECT_EQ(messages->unexpectedCount(), 0); // the information box took no answer
    // No script left: the default button answers and the request is counted.
    EXPECT_FALSE(m.confirm(QStringLiteral("再来?"), {}, false));
    // The unanswered confirm adds exactly one to the count of requests that found no script.
    EXPECT_EQ(messages->unexpectedCount(), 1);

    struct Expected {
        MessageKind kind;
        QString title;
        QString text;
        Button defaultButton;
    };
    // The recorded defaults show how each call chose one. Information gets Ok. The first question
    // keeps the No it was given. The second question passed no default and is recorded with Yes.
    // The confirm with an empty title and false is recorded as a Question with a title of its own
    // and default No.
    const Expected expected[] = {
        {MessageKind::Information, QStringLiteral("提示"), QStringLiteral("已保存"), QMessageBox::Ok},
        {MessageKind::Question, QStringLiteral("资料删除"), QStringLiteral("确定要删除此项资料吗?"),
         QMessageBox::No},
        {MessageKind::Question, QStringLiteral("资料保存"), QStringLiteral("是否保存对当前资料的修改?"),
         QMessageBox::Yes},
        {MessageKind::Question, QStringLiteral("询问"), QStringLiteral("再来?"), QMessageBox::No},
    };
    // All four requests are recorded, including the confirm that no script answered.
    ASSERT_EQ(m.shown().size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.shown()[i].kind, expected[i].kind);
        EXPECT_EQ(m.shown()[i].title, expected[i].title);
        EXPECT_EQ(m.shown()[i].text, expected[i].text);
        EXPECT_EQ(m.shown()[i].defaultButton, expected[i].defaultButton);
    }
}

TEST(MessageService, ChineseStandardButtons)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // The box is built after the translations are installed. Checking contains rather than
    // equality leaves room for extra characters around the translated word.
    ASSERT_TRUE(installChineseTranslations(*app));
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("x"),
                    QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().contains(QStringLiteral("是")))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().contains(QStringLiteral("否")));
}

TEST(ReconcileDialog, ScriptedChoiceIsRecordedAndDialogListsFields)
{
    auto ds = zq::test::goodsDataSet();
    zq::dataset::ReconcileError error;
    error.kind = zq::dataset::UpdateKind::Modify;
    error.message = QStringLiteral("记录已被其他用户修改");
    // One field, MC, with old, new and current values, so the real dialog below has exactly one
    // row.
    error.oldValues = {{QStringLiteral("MC"), QStringLiteral("螺丝")}};
    error.newValues = {{QStringLiteral("MC"), QStringLiteral("螺钉")}};
    error.currentValues = {{QStringLiteral("MC"), QStringLiteral("螺栓")}};
    {
        // The block keeps the scripted messages to the reconcile call inside it.
        ScriptedMessages messages;
        // Reconcile answers are scripted as the integer values of ReconcileAction.
        messages->scriptReconcile({int(zq::dataset::ReconcileAction::Cancel)});
        // Hooks the dataset's reconcile event. The next line calls that event directly with the
        // error and gets back the scripted Cancel.
        useReconcileDialog(*ds);
        EXPECT_EQ(ds->events().onReconcileError(*ds, error), zq::dataset::ReconcileAction::Cancel);
        ASSERT_EQ(messages->shown().size(), 1);
        EXPECT_EQ(messages->last().kind, MessageKind::Reconcile);
        EXPECT_EQ(messages->last().title, QStringLiteral("更新错误"));
        EXPECT_EQ(messages->last().text, error.message);
    }
    // The real dialog: a row per field with the three values, cancel means abort.
    ReconcileDialog dialog(*ds, error);
    auto *table = dialog.findChild<QTableWidget *>(QStringLiteral("tblFields"));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 1);
    // Columns 1, 2 and 3 hold the new, old and current values, in that order.
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("螺钉"));
    EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("螺丝"));
    EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("螺栓"));
    dialog.reject();
    // Rejecting the dialog gives Abort, not Cancel.
    EXPECT_EQ(dialog.action(), zq::dataset::ReconcileAction::Abort);
    // Correct with an edited value writes it back into the error for the dataset.
    ReconcileDialog correct(*ds, error);
    // Each radio button is named "rb" followed by its action's integer value.
    correct.findChild<QRadioButton *>(QStringLiteral("rb%1").arg(int(zq::dataset::ReconcileAction::Correct)))
        ->setChecked(true);
    correct.findChild<QTableWidget *>(QStringLiteral("tblFields"))
        ->item(0, 1)
        ->setText(QStringLiteral("螺杆"));
    correct.accept();
    EXPECT_EQ(correct.action(), zq::dataset::ReconcileAction::Correct);
    // The error object given to the dialog now holds the text edited in column 1.
    EXPECT_EQ(error.newValues.value(QStringLiteral("MC")).toString(), QStringLiteral("螺杆"));
}

TEST(SmallWidgets, CursorGuardCheckListPageControl)
{
    {
        CursorGuard outer;
        {
            CursorGuard inner;
            // The depth counts the guards still alive, and the wait cursor stays set while any of
            // them exists.
            EXPECT_EQ(CursorGuard::depth(), 2);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        EXPECT_EQ(CursorGuard::depth(), 1);
        try {
            CursorGuard thrown;
            throw std::runtime_error("x");
        } catch (const std::runtime_error &) {
        }
        // The thrown exception unwinds the inner guard, so the depth returns to its value before
        // the try block.
        EXPECT_EQ(CursorGuard::depth(), 1);
    }
    EXPECT_EQ(CursorGuard::depth(), 0);
    // Once the last guard is gone, no override cursor is left at all.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    CheckList list;
    list.setItems({QStringLiteral("一审"), QStringLiteral("二审"), QStringLiteral("三审")});
    // Rows are numbered from 0, so row 2 is the third item. Setting a check by text returns false
    // for a text that is not in the list, and checkedItems keeps list order.
    list.setChecked(2, true);
    EXPECT_TRUE(list.setChecked(QStringLiteral("一审"), true));
    EXPECT_FALSE(list.setChecked(QStringLiteral("四审"), true));
    EXPECT_EQ(list.checkedItems(), (QStringList{QStringLiteral("一审"), QStringLiteral("三审")}));
    list.setAllChecked(false);
    EXPECT_TRUE(list.checkedRows().isEmpty());

    PageControl pages;
    pages.addPage(new QWidget, QStringLiteral("基本信息"), QStringLiteral("TabSheet_JBXX"));
    pages.addPage(new QWidget, QStringLiteral("其它"), QStringLiteral("TabSheet_QT"));
    pages.show();
    // The control is shown first because isVisible is only true for widgets inside a shown window.
    pages.setTabsVisible(false);
    EXPECT_FALSE(pages.tabBar()->isVisible());
    EXPECT_NE(pages.pageByName(QStringLiteral("TabSheet_QT")), nullptr);
    pages.setCurrentIndex(1);
    pages.setPageVisible(1, false);
    // Hiding the current page moves the current index to 0.
    EXPECT_EQ(pages.currentIndex(), 0);
}

// Runs a real (unscripted) box and reports where it stood once it was up.
static QRect shownBoxGeometry(QWidget *parent, MessageKind kind)
{
    MessageService::instance().reset();
    QRect where;
    bool ownPicture = false;
    // The show call below blocks until the box closes, so this 5 ms timer runs inside the box's
    // own event loop and polls for the active modal box.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        timer->stop();
        where = box->frameGeometry();
        // True only when the box is this library's MessageBox and carries a pixmap.
        ownPicture = qobject_cast<MessageBox *>(box) && !box->iconPixmap().isNull();
        // The timer is stopped before the click, so it never clicks twice. Clicking Ok ends the
        // box's loop, which lets show return.
        box->button(QMessageBox::Ok)->click();
    });
    timer->start();
    MessageRequest request;
    request.kind = kind;
    request.text = QStringLiteral("资料已保存，可以继续录入下一张单据。");
    request.parent = parent;
    MessageService::instance().show(request);
    // The timer has no parent, so it is deleted here once show has returned.
    delete timer;
    EXPECT_TRUE(ownPicture);
    return where;
}

TEST(MessageBox, StandsCentredOverTheWindowThatAsked)
{
    // The available area leaves out space the system reserves, such as a taskbar.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char *name;
        QRect window; // the asking window's frame, in screen coordinates
        bool inside;  // wholly on the screen (else: the box is kept on it)
    };
    const Case cases[] = {
        {"main window", QRect(screen.left() + 40, screen.top() + 30, 700, 500), true},
        {"small dialog low right", QRect(screen.right() - 420, screen.bottom() - 300, 360, 240), true},
        {"window half off screen", QRect(screen.right() - 150, screen.top() + 100, 500, 300), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDialog window;
        window.setGeometry(c.window);
        // A child button asks, so the box must find the top-level window and centre over that
        // window's frame.
        auto *asking = new QPushButton(QStringLiteral("保存"), &window); // a control inside asks
        window.show();
        // Processing events lets the window appear before its frame geometry is read.
        QApplication::processEvents();
        const QRect frame = window.frameGeometry();
        const QRect box = shownBoxGeometry(asking, MessageKind::Information);
        ASSERT_TRUE(box.isValid());
        EXPECT_TRUE(screen.contains(box));
        if (c.inside) {
            // A one-pixel tolerance absorbs rounding when the box and window differ in size by an
            // odd number.
            EXPECT_LE(qAbs(box.center().x() - frame.center().x()), 1);
            EXPECT_LE(qAbs(box.center().y() - frame.center().y()), 1);
        } else {
            EXPECT_EQ(box.right(), screen.right());
        }
        // Never the screen's corner.
        EXPECT_NE(box.topLeft(), screen.topLeft());
    }
    // Nobody asked: the middle of the screen.
    const QRect alone = shownBoxGeometry(nullptr, MessageKind::Warning);
    // With no parent the box centres on the available screen area.
    EXPECT_LE(qAbs(alone.center().x() - screen.center().x()), 1);
    EXPECT_LE(qAbs(alone.center().y() - screen.center().y()), 1);
}
