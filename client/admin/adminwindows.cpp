#include "client/admin/adminwindows.h"

#include "client/admin/frmpopedom.h"
#include "client/admin/frmsyspassword.h"
#include "client/admin/frmsysuser.h"
#include "client/data/windowregistry.h"
#include "client/masterdata/comjbzlview.h"

namespace zq::admin
{

void registerAdminWindows()
{
    using zq::session::WindowRequest;
    zq::session::RegisterWindowClass(QStringLiteral("TfrmSysUser"), [](const WindowRequest &r) -> QDialog * {
        return new zq::masterdata::ComJbzlView(std::make_unique<TfrmSysUser>(), r.parent);
    });
    zq::session::RegisterWindowClass(
        QStringLiteral("TfrmSysPassword"),
        [](const WindowRequest &r) -> QDialog * { return new TfrmSysPassword(r.parent); });
    zq::session::RegisterWindowClass(QStringLiteral("TfrmPopedom"), [](const WindowRequest &r) -> QDialog * {
        return new TfrmPopedom(r.parent);
    });
}

} // namespace zq::admin
