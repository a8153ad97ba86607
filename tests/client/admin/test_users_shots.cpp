// Pictures of the user administration in the program's look: the user list, the permission
// window with its function tree, the password dialog and the group dialog.
#include "client/admin/frmpopedom.h"
#include "client/admin/frmsyspassword.h"
#include "client/admin/frmsysuser.h"
#include "client/masterdata/comeditview.h"
#include "client/masterdata/comjbzlview.h"
#include "client/masterdata/frmcomedit.h"
#include "client/masterdata/frmcomjbzl.h"
#include "client/support/sessionfixture.h"
#include "platform/dataset/clientdataset.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using zq::admin::TfrmPopedom;
using zq::masterdata::ComEditView;
using zq::masterdata::ComJbzlView;

namespace
{

// No members of its own; all setup comes from LookSessionTest.
class UserShotsTest : public LookSessionTest
{
};

} // namespace

// Each block builds one window in its own scope and runs processEvents so layout and painting are
// done before grab, then saves the image under shotPath.
TEST_F(UserShotsTest, UserListPermissionWindowAndDialogs)
{
    {
        // The view takes the user-list part as a unique_ptr.
        ComJbzlView list(std::make_unique<zq::admin::TfrmSysUser>());
        list.resize(720, 420);
        list.show();
        QApplication::processEvents();
        const QImage picture = list.grab().toImage();
        EXPECT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(shotPath(QStringLiteral("zq-users.png"))));
    }
    {
        TfrmPopedom w;
        w.resize(980, 620);
        w.show();
        QApplication::processEvents();
        ASSERT_TRUE(w.part().groups()->locate(QStringLiteral("gName"), QStringLiteral("销售组")));
        const int receipt = w.part().findNode(QStringLiteral("mnuXskd"));
        ASSERT_GE(receipt, 0);
        // Expands each ancestor from the parent to the root so the receipt node is visible when
        // selected and scrolled to.
        for (int p = w.part().Nodes[receipt].parent; p >= 0; p = w.part().Nodes[p].parent)
            w.nodeItem(p)->setExpanded(true);
        w.functionTree()->setCurrentItem(w.nodeItem(receipt));
        w.functionTree()->scrollToItem(w.nodeItem(receipt));
        QApplication::processEvents();
        EXPECT_GT(w.itemTree()->topLevelItemCount(), 0);
        EXPECT_TRUE(w.grab().toImage().save(shotPath(QStringLiteral("zq-popedom.png"))));

        // The dialog is grabbed inside the modal handler, while it is still open, and Cancel then
        // ends the modal loop; this save's result is not checked.
        whenModal<ComEditView>([](ComEditView *dialog) {
            QApplication::processEvents();
            dialog->grab().toImage().save(shotPath(QStringLiteral("zq-usergroup-edit.png")));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnCancel_New")),
                              Qt::LeftButton);
        });
        w.action(QStringLiteral("aModifyGroup"))->trigger();
    }
    {
        zq::admin::TfrmSysPassword dialog;
        dialog.show();
        QApplication::processEvents();
        EXPECT_TRUE(dialog.grab().toImage().save(shotPath(QStringLiteral("zq-password.png"))));
    }
}
