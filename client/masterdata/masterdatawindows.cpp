#include "client/masterdata/masterdatawindows.h"

#include "client/data/windowregistry.h"
#include "client/masterdata/comjbzlview.h"
#include "client/masterdata/frmaraptype.h"
#include "client/masterdata/frmarapzclb.h"
#include "client/masterdata/frmarapzh.h"
#include "client/masterdata/frmqtkcbdlx.h"

#include <memory>

namespace zq::masterdata
{

void registerMasterDataWindows()
{
    // One line per window class: RegisterWindowClass(name, factory).
    using zq::session::RegisterWindowClass;
    using zq::session::WindowRequest;
    RegisterWindowClass(QStringLiteral("TfrmArapZh"), [](const WindowRequest &r) {
        return new ComJbzlView(std::make_unique<TfrmArapZh>(), r.parent);
    });
    RegisterWindowClass(QStringLiteral("TfrmArapType"), [](const WindowRequest &r) {
        return new ComJbzlView(std::make_unique<TfrmArapType>(), r.parent);
    });
    RegisterWindowClass(QStringLiteral("TfrmArapZcLb"), [](const WindowRequest &r) {
        return new ComJbzlView(std::make_unique<TfrmArapZcLb>(), r.parent);
    });
    RegisterWindowClass(QStringLiteral("TfrmQtkcbdlx"), [](const WindowRequest &r) {
        return new ComJbzlView(std::make_unique<TfrmQtkcbdlx>(), r.parent);
    });
}

} // namespace zq::masterdata
