#pragma once

#include "client/masterdata/frmcomedit.h"

namespace zq::admin
{

// "用户组别": a group's name and department. Renaming a group takes its users and its
// permission rows along in the same server batch, so nobody loses a right by a new name.
class TfrmUserGroupEdit : public zq::masterdata::TfrmComEdit
{
public:
    TfrmUserGroupEdit();
    void dsBeforePost(zq::dataset::ClientDataSet &ds) override;
    bool CheckBeforeSave() override;
    QList<zq::wire::BatchStep> SaveSteps(const zq::dataset::ClientDataSet &ds) override;

private:
    // The name the row had before this edit, and the name it has now (both trimmed).
    QString oldName() const;
    QString newName() const;
};

} // namespace zq::admin
