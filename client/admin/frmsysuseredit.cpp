/*
 * Edits one AppUser row and limits which groups may be given to it. GroupAssignable decides for
 * one group at a time, comparing it with the logged-in user's own group through count queries.
 * FormShow runs it for every group read from AppUserGroup to fill the gName combo, and remembers
 * the first group as the default for new rows. After the base FormShow it disables the combo when
 * the row is an administrator. dsAfterScroll repeats that lock on each row reached, and
 * SetDuplicateValue gives the base class a case-insensitive lookup of the login code.
 */
#include "client/admin/frmsysuseredit.h"

#include "client/data/data.h"
#include "client/data/datahelpers.h"
#include "client/data/sessioninfo.h"
#include "client/data/systemfunctionright.h"
#include "client/masterdata/editfields.h"
#include "platform/dataset/clientdataset.h"
#include "platform/widgets/dbcombobox.h"

namespace zq::admin
{

using zq::dataset::ClientDataSet;
using zq::masterdata::comboField;
using zq::masterdata::editField;

bool GroupAssignable(const QString &candidate)
{
    const zq::session::SessionInfo &s = zq::session::sessionInfo();
    // This is an exact, case-sensitive comparison; only then are all the queries skipped.
    if (s.userCode == QLatin1String("SYS"))
        return true;
    // The own group is read from AppUser by the session's user id, so its value at the time of the
    // check counts.
    const QString own =
        zq::session::QueryValue(QStringLiteral("select gName from AppUser where ID = ?"), {s.userId})
            .toString();
    // Menus of the candidate that the own group lacks.
    const qint64 menus =
        zq::session::QueryValue(
            QStringLiteral("select count(*) from AppGroupMenu where gName = ? and mName not in "
                           "(select mName from AppGroupMenu where gName = ?)"),
            {candidate, own})
            .toLongLong();
    // A single menu of the candidate that the own group lacks refuses the candidate, and the
    // action query is not run.
    if (menus != 0)
        return false;
    // A group's actions: the actions of its menus less the ones it is denied. Count the
    // candidate's actions that are not the own group's.
    const qint64 actions =
        zq::session::QueryValue(
            QStringLiteral(
                "select count(*) from AppAction A inner join AppGroupMenu M on M.mName = A.mName "
                "where M.gName = ? "
                "and not exists (select 1 from AppGroupAction X where X.gName = ? and X.mName = A.mName "
                "and X.aName = A.aName) "
                "and not (exists (select 1 from AppGroupMenu O where O.gName = ? and O.mName = A.mName) "
                "and not exists (select 1 from AppGroupAction Y where Y.gName = ? and Y.mName = A.mName "
                "and Y.aName = A.aName))"),
            {candidate, candidate, own, own})
            .toLongLong();
    // The query counts each action under the candidate's menus that the candidate is not denied
    // and the own group does not hold. The own group holds an action when it has the menu and no
    // denial row for it. Example: the candidate has menu M with actions a and b and denies b; the
    // own group has M and denies a. Action a is counted, so the result is 1 and the candidate is
    // refused.
    return actions == 0;
}

TfrmSysUserEdit::TfrmSysUserEdit()
{
    DesignCaption = QStringLiteral("用户");
    Fields = {editField("uCode", "用户代码"), editField("uName", "用户名称"), comboField("gName", "组别")};
    FAssignIdOnPost = true;
    // A user without a login code could never be told apart at the login: the code is required too.
    FRequiredFields = QStringLiteral("uCode;gName");
}

void TfrmSysUserEdit::FormShow()
{
    QStringList groups;
    ClientDataSet &query = zq::session::AcquireTempDataSet();
    zq::session::FillListFromSql(groups, QStringLiteral("select gName from AppUserGroup"), query);
    query.close(); // back to the pool
    // value(0) gives an empty string when the query returns no groups, so a new row then starts
    // with an empty group.
    m_defaultGroup = groups.value(0);
    QStringList assignable;
    // Each group costs up to three server queries here; for the administrator it costs none.
    for (const QString &g : groups) {
        if (GroupAssignable(g))
            assignable << g;
    }
    if (auto *combo = qobject_cast<zq::widgets::DbComboBox *>(control(QStringLiteral("gName"))))
        combo->setItems(assignable);
    // lockAdministratorGroup does nothing on an inactive dataset, so it runs after the base
    // FormShow rather than before it.
    TfrmComEdit::FormShow();
    lockAdministratorGroup();
}

void TfrmSysUserEdit::dsOnNewRecord(ClientDataSet &ds)
{
    TfrmComEdit::dsOnNewRecord(ds);
    // The default group is written after the base hook has prepared the new row.
    ds.fieldByName(QStringLiteral("gName")).setAsString(m_defaultGroup);
}

void TfrmSysUserEdit::dsAfterScroll(ClientDataSet &)
{
    // The lock is checked again on every row reached, so the combo is enabled again on leaving an
    // administrator row.
    lockAdministratorGroup();
}

void TfrmSysUserEdit::SetDuplicateValue()
{
    // Login codes are unique without regard to case.
    FDuplicateCheck = QStringLiteral("【用户代码】|select ID from AppUser where ucase(uCode) = ucase(?)");
    // The code is trimmed and both sides are upper-cased by the SQL, so " abc" and "ABC" both
    // collide with a stored "abc".
    FDuplicateParams = {FDataSet->fieldByName(QStringLiteral("uCode")).asString().trimmed()};
}

void TfrmSysUserEdit::lockAdministratorGroup()
{
    // Before the dataset is open there is no row to read the code from.
    if (!FDataSet || !FDataSet->isActive())
        return;
    const bool administrator =
        zq::session::isAdministratorCode(FDataSet->fieldByName(QStringLiteral("uCode")).asString().trimmed());
    // Only the enabled state changes; the stored group value stays as it is.
    if (QWidget *combo = control(QStringLiteral("gName")))
        combo->setEnabled(!administrator);
}

} // namespace zq::admin
