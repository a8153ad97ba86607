#include "client/masterdata/masterdatawindows.h"

#include "client/data/windowregistry.h"
#include "client/masterdata/comjbzlview.h"
#include "client/masterdata/frmarea.h"
#include "client/masterdata/frmcjcode.h"
#include "client/masterdata/frmcust.h"
#include "client/masterdata/frmstockcode.h"
#include "client/masterdata/frmvendcust.h"

namespace zq::masterdata
{

namespace
{

// A list window class: its part shown in the list view.
template <class List> void registerList(const char *className)
{
    zq::session::RegisterWindowClass(QLatin1String(className), [](const zq::session::WindowRequest &request) {
        return new ComJbzlView(std::make_unique<List>(), request.parent);
    });
}

} // namespace

void registerMasterDataWindows()
{
    // One line per window class: RegisterWindowClass(name, factory).
    registerList<TfrmArea>("TfrmArea");
    registerList<TfrmCust>("TfrmCust");
    registerList<TfrmVendCust>("TfrmVendCust");
    registerList<TfrmStockCode>("TfrmStockCode");
    registerList<TfrmCjCode>("TfrmCjCode");
}

} // namespace zq::masterdata
