/*
 * Sets up the generic master-data list for AppUser and adds three behaviours to it. FormCreate
 * sets the table, query, columns, edit dialog and the extra 重设密码 command, then hands over to
 * TfrmComJbzl::FormCreate. SetButton enables that command only while the dataset has a current
 * row. Modify and delete first go through refuseAdministrator, which warns and stops when the
 * current row's code is an administrator code. Reset opens TfrmSysPassword in reset mode for the
 * current row.
 */
#include "client/admin/frmsysuser.h"

#include "client/admin/frmsyspassword.h"
#include "client/admin/frmsysuseredit.h"
#include "client/data/systemfunctionright.h"
#include "client/masterdata/gridcolumns.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/messageservice.h"

namespace zq::admin
{

using zq::masterdata::gridColumn;
using zq::widgets::messages;

void TfrmSysUser::FormCreate()
{
    Caption = QStringLiteral("用户管理");
    FTableName = QStringLiteral("AppUser");
    DataSetName = QStringLiteral("AppUser");
    // The password column stays out of the list: the server never hands out its hashes, and a
    // row sent back must not carry it.
    CommandText = QStringLiteral("select ID, uCode, uName, gName from AppUser order by ID");
    MasterListLayout = true;
    Columns = {gridColumn("uCode", "用户代码", 110), gridColumn("uName", "用户名称", 160),
               gridColumn("gName", "组别", 140)};
    // Each edit gets a new TfrmSysUserEdit from this factory, which the base class owns through
    // the unique_ptr.
    EditDialog = [] { return std::make_unique<TfrmSysUserEdit>(); };
    Commands = {{QStringLiteral("aResetPassword"), QStringLiteral("重设密码(&W)"), QStringLiteral("重设密码"),
                 QStringLiteral("password"), [this] { aResetPasswordExecute(); }}};
    TfrmComJbzl::FormCreate();
}

void TfrmSysUser::SetButton()
{
    // An inactive or empty dataset has no current row, so the reset command is disabled rather
    // than acting on nothing.
    const bool hasRows = dataSet() && dataSet()->isActive() && !dataSet()->isEmpty();
    Actions[QStringLiteral("aResetPassword")].enabled = hasRows;
    TfrmComJbzl::SetButton();
}

bool TfrmSysUser::refuseAdministrator(const QString &text)
{
    // With no current row there is nothing to protect, so the base action goes ahead.
    if (!dataSet() || !dataSet()->isActive() || dataSet()->isEmpty())
        return false;
    // The code is trimmed before the test, so a code padded with spaces is still recognised.
    if (!zq::session::isAdministratorCode(
            dataSet()->fieldByName(QStringLiteral("uCode")).asString().trimmed()))
        return false;
    // The warning is shown over the list view. The caller then skips the base action.
    messages().warning(text, QStringLiteral("用户管理"), view());
    return true;
}

void TfrmSysUser::aModifyExecute()
{
    if (!refuseAdministrator(QStringLiteral("不能修改 'SYS - 管理员' 的资料!")))
        TfrmComJbzl::aModifyExecute();
}

void TfrmSysUser::aDelExecute()
{
    if (!refuseAdministrator(QStringLiteral("不能删除 'SYS - 管理员' 的资料!")))
        TfrmComJbzl::aDelExecute();
}

void TfrmSysUser::aResetPasswordExecute()
{
    // Same guard as SetButton, for calls that do not go through the disabled action.
    if (!dataSet() || !dataSet()->isActive() || dataSet()->isEmpty())
        return;
    const zq::dataset::ClientDataSet &ds = *dataSet();
    TfrmSysPassword dialog(view());
    dialog.setResetUser(ds.fieldByName(QStringLiteral("ID")).asInteger(),
                        ds.fieldByName(QStringLiteral("uCode")).asString(),
                        ds.fieldByName(QStringLiteral("uName")).asString());
    // No reload follows, because the list has no password column that could change.
    dialog.exec();
}

} // namespace zq::admin
