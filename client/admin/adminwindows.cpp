#include "client/admin/adminwindows.h"

#include "client/admin/frmztmanager.h"
#include "client/admin/systemsetfrm.h"
#include "client/data/data.h"
#include "client/data/windowregistry.h"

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
}

} // namespace zq::admin
