#pragma once

#include "client/masterdata/frmcomedit.h"

#include <QString>

namespace zq::admin
{

// Whether the logged-in user may put a user into the group candidate: the administrator
// ("SYS" exactly) always; anyone else only when the candidate's menus and actions are all
// among those of the user's own group, so nobody hands out more than they hold.
bool GroupAssignable(const QString &candidate);

// The edit dialog of a user: code, name and group (a list of the groups the logged-in user may
// hand out). A new user gets the first group and no password (an empty one logs in).
class TfrmSysUserEdit : public zq::masterdata::TfrmComEdit
{
public:
    TfrmSysUserEdit();
    void FormShow() override;
    void dsOnNewRecord(zq::dataset::ClientDataSet &ds) override;
    void dsAfterScroll(zq::dataset::ClientDataSet &ds) override;
    void SetDuplicateValue() override;

private:
    void lockAdministratorGroup();
    QString m_defaultGroup;
};

} // namespace zq::admin
