#pragma once

#include "client/masterdata/frmcomjbzl.h"

namespace zq::admin
{

// The user list "用户管理": code, name and group of every user of the account set. The
// built-in administrator "SYS" can be neither edited nor deleted here; "重设密码" gives the
// selected user a new password without the old one (the server checks the right to do so).
class TfrmSysUser : public zq::masterdata::TfrmComJbzl
{
public:
    void FormCreate() override;
    void SetButton() override;
    void aModifyExecute() override;
    void aDelExecute() override;
    // "重设密码": the password dialog in reset mode for the current row.
    void aResetPasswordExecute();

private:
    // True (after the refusal) when the current row is "SYS" (any case).
    bool refuseAdministrator(const QString &text);
};

} // namespace zq::admin
