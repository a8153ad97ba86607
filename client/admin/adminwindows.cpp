#include "client/admin/adminwindows.h"

#include "client/admin/frmpopedom.h"
#include "client/admin/frmsyspassword.h"
#include "client/admin/frmsysuser.h"
#include "client/admin/frmztmanager.h"
#include "client/admin/systemsetfrm.h"
#include "client/data/data.h"
#include "client/data/windowregistry.h"
#include "client/masterdata/comjbzlview.h"

namespace zq::admin
{

void registerAdminWindows()
{
    // The account-set manager; its menu modes "Backup" and "Restore" run that command alone,
    // without the list.
    zq::session::RegisterWindowClass(QStringLiteral("TfrmZTManager"),
                                     [](const zq::session::WindowRequest &r) -> QDialog * {
                                         zq::session::TData *data = zq::session::TData::instance();
                                         if (!data)
                                             return nullptr;
                                         if (!r.mode.isEmpty()) {
                                             TfrmZTManager command(*data, r.parent);
                                             command.runCommand(r.mode);
                                             return nullptr;
                                         }
                                         return new TfrmZTManager(*data, r.parent);
                                     });
    zq::session::RegisterWindowClass(QStringLiteral("TSystemSetFrm"),
                                     [](const zq::session::WindowRequest &r) -> QDialog * {
                                         zq::session::TData *data = zq::session::TData::instance();
                                         return data ? CreateSystemSetWindow(*data, r.parent) : nullptr;
                                     });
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
