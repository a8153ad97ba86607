#include "client/admin/frmusergroupedit.h"

#include "client/data/datahelpers.h"
#include "client/masterdata/editfields.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/messageservice.h"

namespace zq::admin
{

using zq::dataset::ClientDataSet;
using zq::masterdata::editField;
using zq::masterdata::lookupField;

namespace
{
const QString kDuplicate = QStringLiteral("【用户组别】不能重复，请重新输入！");
}

TfrmUserGroupEdit::TfrmUserGroupEdit()
{
    DesignCaption = QStringLiteral("用户组别");
    FCaptionText = QStringLiteral("用户组别");
    Fields = {editField("gName", "用户组别"), lookupField("bmid", "所属部门", "Bm", "mc")};
    FRequiredFields = QStringLiteral("gName;bmid");
    DuplicateLabel = QStringLiteral("【用户组别】");
    DuplicateTable = QStringLiteral("AppUserGroup");
    DuplicateField = QStringLiteral("gName");
    ShowNavigation = false; // one group at a time, from the permission window
}

QString TfrmUserGroupEdit::oldName() const
{
    return OldValue(QStringLiteral("gName")).toString().trimmed();
}

QString TfrmUserGroupEdit::newName() const
{
    return FDataSet->fieldByName(QStringLiteral("gName")).asString().trimmed();
}

void TfrmUserGroupEdit::dsBeforePost(ClientDataSet &ds)
{
    TfrmComEdit::dsBeforePost(ds);
    // The department's reference check counts groups by gMemo: keep it the department's number.
    ds.fieldByName(QStringLiteral("gMemo")).setAsString(ds.fieldByName(QStringLiteral("bmid")).asString());
}

bool TfrmUserGroupEdit::CheckBeforeSave()
{
    // A new name must be free as much as a new group's (the check of new rows covers those).
    if (isAppending() || newName() == oldName() || newName().isEmpty())
        return true;
    if (!zq::session::HasRows(QStringLiteral("select gName from AppUserGroup where gName = ?"), {newName()}))
        return true;
    zq::widgets::messages().warning(kDuplicate, {}, view());
    return false;
}

QList<zq::wire::BatchStep> TfrmUserGroupEdit::SaveSteps(const ClientDataSet &)
{
    const QString from = oldName();
    const QString to = newName();
    if (isAppending() || from.isEmpty() || from == to)
        return {};
    // A name another administrator has taken meanwhile is refused by the unique group name.
    zq::wire::BatchStep users;
    users.provider = QStringLiteral("pTmp");
    users.commandText = QStringLiteral("update AppUser set gName = ? where gName = ?");
    users.params = {to, from};
    // Rows left under the new name by a group deleted long ago belong to nobody: the renamed
    // group must not inherit rights it was never given.
    zq::wire::BatchStep orphans;
    orphans.provider = QStringLiteral("pTmp");
    orphans.commandText =
        QStringLiteral("delete from Sys_GroupFuncRight where UserGroupNo = ? and CompanyCode = 'ZQ'");
    orphans.params = {to};
    zq::wire::BatchStep rights;
    rights.provider = QStringLiteral("pTmp");
    rights.commandText = QStringLiteral(
        "update Sys_GroupFuncRight set UserGroupNo = ? where UserGroupNo = ? and CompanyCode = 'ZQ'");
    rights.params = {to, from};
    return {users, orphans, rights};
}

} // namespace zq::admin
